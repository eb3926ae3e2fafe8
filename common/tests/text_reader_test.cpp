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
