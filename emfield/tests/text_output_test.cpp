// The fixed-width number formats of the table and diagnostic files.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "text_output.h"

using namespace emfield;

TEST(NumberFormats, FractionMantissaThirteenWide) {
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {
        {12.5, " 0.125000E+02"},         {-12.5, "-0.125000E+02"},
        {0.0, " 0.000000E+00"},          {1.0, " 0.100000E+01"},
        {9.9999996, " 0.100000E+02"},    {1.2566361e-6, " 0.125664E-05"},
        {-7.5e-27, "-0.750000E-26"},     {123456789.0, " 0.123457E+09"},
        {1e-100, " 0.100000E-99"}, {1e-101, " 0.100000-100"},        {3e120, " 0.300000+121"},
    };
    for (const Row& row : rows) {
        std::string s;
        appendFractionE(s, row.value, 13, 6);
        EXPECT_EQ(s, row.text) << row.value;
    }
}

TEST(NumberFormats, OneDigitBeforeThePoint) {
    struct Row {
        double value;
        int width, digits;
        const char* text;
    };
    const Row rows[] = {
        {10.0, 13, 5, "  1.00000E+01"},
        {-2.5e-7, 13, 5, " -2.50000E-07"},
        {0.0, 13, 5, "  0.00000E+00"},
        {1.23456789e-5, 16, 7, "   1.2345679E-05"},
        {-987654.321, 16, 7, "  -9.8765432E+05"},
    };
    for (const Row& row : rows) {
        std::string s;
        appendScientificE(s, row.value, row.width, row.digits);
        EXPECT_EQ(s, row.text) << row.value;
    }
}

// Numbers in files never take the user's decimal comma.
TEST(NumberFormats, IndependentOfTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
    std::string s;
    appendFractionE(s, 12.5, 13, 6);
    appendScientificE(s, 12.5, 13, 5);
    appendShortest(s, 0.25f);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(s, " 0.125000E+02  1.25000E+010.25");
}
