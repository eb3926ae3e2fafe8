#include "mrs/edit_number.h"

#include <gtest/gtest.h>

namespace mrs {
namespace {

TEST(EditNumber, AcceptsDecimalTextWithSurroundingSpaces) {
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"2000", 2000.0}, {" 60.0 ", 60.0}, {"-5", -5.0},   {"+4.5", 4.5},
        {".5", 0.5},      {"5.", 5.0},      {"1e6", 1e6},   {"1.E+03", 1000.0},
        {"0.05", 0.05},   {"-0", 0.0},
    };
    for (const Row& r : rows) {
        std::optional<double> v = editTextToFloat(r.text);
        ASSERT_TRUE(v.has_value()) << r.text;
        EXPECT_EQ(*v, r.value) << r.text;
    }
}

TEST(EditNumber, RefusesEverythingElse) {
    const char* rows[] = {"",   "   ",  "abc", "1,5", "12a", "1 2",  "inf",  "nan",
                          "0x10", "1e", "1e+", ".",   "--1", "1e999", "\t5", "5\n"};
    for (const char* text : rows) EXPECT_FALSE(editTextToFloat(text).has_value()) << text;
}

TEST(EditNumber, MessageQuotesTheTextAsTyped) {
    EXPECT_EQ(notAValidFloatMessage(" 12a"), "' 12a' is not a valid floating point value");
    EXPECT_EQ(notAValidFloatMessage(""), "'' is not a valid floating point value");
}

}  // namespace
}  // namespace mrs
