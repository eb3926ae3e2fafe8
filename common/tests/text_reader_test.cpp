#include "mrs/text_reader.h"

#include <climits>

#include <gtest/gtest.h>

namespace mrs {
namespace {

TEST(Conversions, FollowTheCLibrary) {
    struct Row {
        const char* token;
        double real;
        long integer;
    };
    const Row rows[] = {
        {"12.7", 12.7, 12},     {"-3", -3.0, -3},      {"abc", 0.0, 0},
        {"1e9", 1e9, 1},        {"+4.5", 4.5, 4},      {"7x", 7.0, 7},
        {"", 0.0, 0},           {"0.25E+2", 25.0, 0},  {".5", 0.5, 0},
        {"99999999999999999999999", 1e23, LONG_MAX},
    };
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(toDouble(r.token), r.real) << r.token;
        EXPECT_EQ(toLong(r.token), r.integer) << r.token;
    }
}

// A token that is not a finite number is no number: 0, and refused where a number must be.
TEST(Conversions, NonFiniteTokensAreNotNumbers) {
    for (const char* token : {"nan", "NaN", "-nan", "nan(0x1)", "inf", "-Infinity", "INF",
                              "1e400", "-1e400", "1e99999", "infx"}) {
        EXPECT_EQ(toDouble(token), 0.0) << token;
        EXPECT_FALSE(isNumber(token)) << token;
        EXPECT_TRUE(isNonFiniteToken(token)) << token;
    }
    // Large and tiny finite numbers stay numbers (an underflow is a finite value).
    for (const char* token : {"1e308", "-1.7e308", "1e-400", "0", "abc"}) {
        EXPECT_FALSE(isNonFiniteToken(token)) << token;
    }
    EXPECT_TRUE(isNumber("1e-400"));
    EXPECT_DOUBLE_EQ(toDouble("1e308"), 1e308);
    EXPECT_EQ(nonFiniteText("a.mod", 4, "nan"), "a.mod, line 4: 'nan' is not a finite number");
    EXPECT_EQ(nonFiniteText("", 0, "inf"), "'inf' is not a finite number");
}

TEST(TokenReader, CountsNonFiniteValuesWithTheirLine) {
    TokenReader reader("1 2\r\n\n  nan 3\ninf\n");
    double v[5];
    for (double& x : v) ASSERT_TRUE(reader.nextDouble(x));
    EXPECT_EQ(v[0] + v[1] + v[2] + v[3] + v[4], 6.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(reader.nonFiniteCount(), 2u);
    EXPECT_EQ(reader.firstNonFiniteLine(), 3u);
    EXPECT_EQ(reader.nonFiniteProblem("f.txt"), "f.txt, line 3: 'nan' is not a finite number");
    EXPECT_EQ(reader.nonFiniteWarning("f.txt"),
              "f.txt, line 3: 'nan' is not a finite number, read as 0 (and 1 more)");
    TokenReader clean("1 2");
    double x;
    while (clean.nextDouble(x)) {
    }
    EXPECT_EQ(clean.nonFiniteWarning("f.txt"), "");
}

TEST(Conversions, TruncationSaturates) {
    EXPECT_EQ(truncToInt(-0.9), 0);
    EXPECT_EQ(truncToInt(-1.9), -1);
    EXPECT_EQ(truncToInt(1e9), 1000000000);
    EXPECT_EQ(truncToInt(1e30), INT_MAX);
    EXPECT_EQ(truncToInt(-1e30), INT_MIN);
    EXPECT_EQ(truncToInt(0.0 / 0.0 * 0.0 + std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(TokenReader, MixesTokensAndLinesAcrossLineEnds) {
    TokenReader r("c:\\old path\r\nsecond line\n 1.5  2\r\n\t-3 x\r\n");
    std::string line;
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, "c:\\old path");
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, "second line");
    double a = 0, b = 0, c = 0, d = 1;
    EXPECT_TRUE(r.nextDouble(a));
    EXPECT_TRUE(r.nextDouble(b));
    EXPECT_TRUE(r.nextDouble(c));
    EXPECT_TRUE(r.nextDouble(d));
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, -3.0);
    EXPECT_EQ(d, 0.0);  // "x" reads as 0
    EXPECT_FALSE(r.nextDouble(a));
    EXPECT_TRUE(r.atEnd());
}

TEST(TokenReader, LineAfterTokenTakesTheRestOfThatLine) {
    TokenReader r("5 rest of it\nnext");
    long n = 0;
    ASSERT_TRUE(r.nextLong(n));
    EXPECT_EQ(n, 5);
    std::string line;
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, " rest of it");
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(r.readLine(line));
}

TEST(TokenReader, OverlongTokenIsReported) {
    TokenReader r("1.0 123456789012345678901234567890 2.0");
    r.setMaxTokenLength(19);
    double v;
    EXPECT_TRUE(r.nextDouble(v));
    EXPECT_FALSE(r.failed());
    EXPECT_TRUE(r.nextDouble(v));
    EXPECT_TRUE(r.failed());
    EXPECT_NE(r.error().find("19 characters"), std::string::npos);
}

TEST(SplitTokens, StopsAtCapacity) {
    std::string out[3];
    EXPECT_EQ(splitTokens("  a b\tc d e\r", out, 3), 3u);
    EXPECT_EQ(out[2], "c");
    EXPECT_EQ(splitTokens(" \r", out, 3), 0u);
}

}  // namespace
}  // namespace mrs

TEST(SplitLines, DropsLineEndsOfEitherSystemAndKeepsEmptyLines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(mrs::splitLines(""), V{});
    EXPECT_EQ(mrs::splitLines("a\r\nb\n\nc"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(mrs::splitLines("a\n"), V{"a"});
    EXPECT_EQ(mrs::splitLines("\r\n"), V{""});
}
