#include "mrs/text_format.h"

#include <clocale>
#include <cstddef>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace mrs {
namespace {

TEST(FormatFloat, DisplayPatterns) {
    struct Row {
        double value;
        const char* pattern;
        const char* text;
    };
    const Row rows[] = {
        {0.25, "0.0", "0.3"},       {-0.25, "0.0", "-0.3"},     {2.675, "0.00", "2.68"},
        {-0.04, "0.0", "0.0"},      {100.0, "0.0", "100.0"},    {0.0, "0.0", "0.0"},
        {9.96, "0.0", "10.0"},      {0.9996, "0.000", "1.000"}, {2.5, "0", "3"},
        {16.0, "0.", "16"},         {7.0, "00", "07"},          {123.0, "00", "123"},
        {7e-9, "0.00e+00", "7.00e-09"}, {9.999e-3, "0.00e+00", "1.00e-02"},
        {0.0, "0.00e+00", "0.00e+00"},  {-1234.5, "0.00e+00", "-1.23e+03"},
        {1e100, "0.00e+00", "1.00e+100"}, {1e-12, "0.0", "0.0"},   {59.95, "0.0", "60.0"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(formatFloat(r.value, r.pattern), r.text) << r.value << " " << r.pattern;
    }
}

TEST(ShortestText, GeneralFormat) {
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {{100.0, "100"}, {0.1, "0.1"},     {-2.5, "-2.5"},    {0.0, "0"},
                        {2.5e-6, "2.5E-6"}, {1e20, "1E20"}, {0.001, "0.001"}, {123.456, "123.456"},
                        {1.0 / 3.0, "0.333333333333333"}};
    for (const Row& r : rows) EXPECT_EQ(shortestText(r.value), r.text) << r.value;
}

TEST(FormatC, LongOutputAndAppend) {
    std::string big = formatC("%400d|", 1);
    EXPECT_EQ(big.size(), 401u);
    std::string out = "x";
    appendC(out, "%8.2f \n", 3.14159);
    EXPECT_EQ(out, "x    3.14 \n");
}

// No conversion writes "nan" or "inf": a value that is not finite is written as 0 with the
// conversion's own width and precision; everything else of the text stays as printf makes it,
// also when a string argument holds "nan" or "inf".
TEST(FormatC, NonFiniteValuesAreWrittenAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatC("%8.2f ", nan), "    0.00 ");
    EXPECT_EQ(formatC("%s %6.1f %d %e", "Nod_Inf.out", inf, 7, -inf),
              "Nod_Inf.out    0.0 7 0.000000e+00");
    EXPECT_EQ(formatC("%*.*f|%5i|%-4s|%3.2e|%%|%ld|%zu|%c|%g|%+.1f", 7, 2, -nan, 12, "ab", nan,
                      5L, static_cast<std::size_t>(3), 'x', inf, 2.25),
              "   0.00|   12|ab  |0.00e+00|%|5|3|x|0|+2.2");
    EXPECT_EQ(formatC("%s=%5.2f", "nanometre", 1.5), "nanometre= 1.50");
    std::string out = "k ";
    appendC(out, "%6.2f   %6.2f", 1.0, -inf);
    EXPECT_EQ(out, "k   1.00     0.00");
    EXPECT_EQ(formatFloat(nan, "0.00"), "0.00");
    EXPECT_EQ(formatFloat(-inf, "0.00e+00"), "0.00e+00");
    EXPECT_EQ(shortestText(inf), "0");
}

// The writers must not depend on the process locale. A locale with a decimal comma shows it.
TEST(FormatC, IndependentOfDecimalCommaLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    const char* chosen = nullptr;
    for (const char* n : names) {
        if (std::setlocale(LC_ALL, n)) {
            chosen = n;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale " << chosen << " should write a decimal comma";
    EXPECT_EQ(formatC("%8.2f %6.2e", 1.5, 2.5), "    1.50 2.50e+00");
    EXPECT_EQ(formatFloat(1.25, "0.0"), "1.3");
    EXPECT_EQ(shortestText(0.5), "0.5");
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace mrs
