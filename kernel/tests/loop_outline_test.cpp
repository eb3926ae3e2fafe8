#include "mrs/kernel/loop_outline.h"

#include <cmath>

#include <gtest/gtest.h>

namespace mrs::kernel {
namespace {

LoopSpec loop(int type, double size, double azimuth, double separation = 0) {
    LoopSpec l;
    l.v = {double(type), size, azimuth, 1, 0, 0, separation};
    return l;
}

TEST(BuildOutline, CircleIgnoresTheAzimuth) {
    LoopOutline a, b;
    BuildOutline(a, 0, loop(1, 100, 0));
    BuildOutline(b, 0, loop(1, 100, 73));
    EXPECT_EQ(a.points[0], 31);
    EXPECT_EQ(a.east, b.east);
    EXPECT_EQ(a.north, b.north);
    EXPECT_NEAR(a.east[0], 50.0, 1e-12);
    EXPECT_NEAR(a.north[30], 0.0, 1e-6);
}

TEST(BuildOutline, SquareCornersOnTheAxes) {
    LoopOutline o;
    BuildOutline(o, 0, loop(2, 100, 0));
    const double h = 100 * std::sqrt(2.0) / 2;
    EXPECT_EQ(o.points[0], 5);
    EXPECT_NEAR(o.east[0], -h, 1e-9);  // west
    EXPECT_NEAR(o.north[1], h, 1e-9);  // north
    EXPECT_NEAR(o.east[2], h, 1e-9);   // east
    EXPECT_NEAR(o.north[3], -h, 1e-9); // south
}

TEST(BuildOutline, EightLobesFollowTheAzimuth) {
    LoopOutline o;
    BuildOutline(o, 0, loop(3, 40, 0, 10));
    EXPECT_EQ(o.points[0], 33);
    // One lobe north of the centre, the other south (each at least half the gap away).
    for (int i = 0; i <= 15; ++i) EXPECT_GE(o.north[i], 5.0 - 1e-9) << i;
    for (int i = 17; i <= 32; ++i) EXPECT_LE(o.north[i], -5.0 + 1e-9) << i;
    BuildOutline(o, 0, loop(3, 40, 90, 10));
    for (int i = 0; i <= 15; ++i) EXPECT_GE(o.east[i], 5.0 - 1e-9) << i;
    for (int i = 17; i <= 32; ++i) EXPECT_LE(o.east[i], -5.0 + 1e-9) << i;
    // Eight square: the lobes' outer corners north and south at azimuth 0.
    BuildOutline(o, 0, loop(4, 20, 0, 4));
    const double h = 20 * std::sqrt(2.0) / 2;
    EXPECT_EQ(o.points[0], 10);
    EXPECT_NEAR(o.east[2], 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(o.north[2]), 2 * h + 2, 1e-9);
}

TEST(BuildOutline, ShiftsMoveTheDrawingAndSlotsAreSeparate) {
    LoopSpec shifted = loop(2, 10, 0);
    shifted[LoopSpec::ShiftNorth] = 100;
    shifted[LoopSpec::ShiftEast] = -5;
    LoopOutline o;
    BuildOutline(o, 1, shifted);
    EXPECT_EQ(o.points[1], 5);
    EXPECT_EQ(o.points[0], 0);
    EXPECT_NEAR(o.north[50 + 1], 100 + 10 * std::sqrt(2.0) / 2, 1e-9);
    EXPECT_NEAR(o.east[50 + 1], -5, 1e-9);
}

TEST(OutlineDots, RowsOfDotsAndEqualAxes) {
    struct Row {
        int type;
        std::size_t dots;
    };
    for (Row r : {Row{1, 30 * 50 + 1}, Row{2, 4 * 400 + 1}, Row{3, 32 * 50 + 1}, Row{4, 9 * 150 + 1}}) {
        LoopOutline o;
        BuildOutline(o, 0, loop(r.type, 50, 0, 2));
        EXPECT_EQ(outlineDots(o, 0, r.type).size(), r.dots) << r.type;
    }
    LoopOutline o;
    BuildOutline(o, 0, loop(1, 100, 0));
    AxisRange range = outlineAxisRange(outlineDots(o, 0, 1));
    EXPECT_NEAR(range.minimum, -54.0, 1e-9);
    EXPECT_NEAR(range.maximum, 54.0, 1e-9);
}

TEST(OutlineDots, TypesOutsideOneToFourDrawNothingOverAnEarlierOutline) {
    // A job loaded with such a type still holds the outline of the loop drawn before it.
    LoopOutline o;
    BuildOutline(o, 0, loop(1, 100, 0));
    ASSERT_EQ(o.points[0], 31);
    for (int type : {0, 5, 7, -1, -3}) {
        EXPECT_TRUE(outlineDots(o, 0, type).empty()) << type;
        EXPECT_EQ(outlinePointCount(type), 0) << type;
    }
    LoopOutline rebuilt = o;
    BuildOutline(rebuilt, 0, loop(7, 100, 0));
    EXPECT_EQ(rebuilt.points[0], 0);
    EXPECT_TRUE(outlineDots(rebuilt, 0, 7).empty());
}

TEST(LoopDialog, ChecksInOrderAndKeepsWhatPassed) {
    struct Row {
        LoopDialogForm form;
        const char* message;
    };
    const Row rows[] = {
        {{"", "100", "0", "1", "0"}, "Select Tx loop"},
        {{"circular", "100", "0", "1", "0"}, "Select Tx loop"},
        {{"square (type 2)", "0.05", "0", "1", "0"}, "Tx size is wrong (0.1m < size < 500m)"},
        {{"square (type 2)", "100", "400", "1", "0"}, "Tx azimuth is wrong (-360\u00b0 < azimuth < 360\u00b0)"},
        {{"square (type 2)", "100", "0", "0", "0"}, "Tx number of turns is wrong (1 < turns < 50000)"},
        {{"eight (type 3)", "100", "0", "1", "-1000.5"},
         "Tx: separation between the parts of 8 is wrong (-1000m < separation < 1000m)"},
        {{"eight (type 3)", "abc", "0", "1", "0"}, "'abc' is not a valid floating point value"},
        {{"eight square (type 4)", "500", "-360", "50000", "1000"}, ""},
        {{"circular (type 1)", "0.1", "360", "1", "-1000"}, ""},
    };
    for (const Row& r : rows) {
        LoopSpec working, receiver;
        receiver[LoopSpec::Type] = 2;
        EXPECT_EQ(validateLoopDialog(r.form, working, receiver), r.message) << r.form.CBTx;
        EXPECT_EQ(receiver[LoopSpec::Type], *r.message ? 2.0 : 0.0);
    }
    LoopSpec working, receiver;
    EXPECT_NE(validateLoopDialog({"square (type 2)", "120", "10", "0", "0"}, working, receiver), "");
    EXPECT_EQ(working[LoopSpec::Type], 2.0);
    EXPECT_EQ(working[LoopSpec::Size], 120.0);
    EXPECT_EQ(working[LoopSpec::Azimuth], 10.0);
    EXPECT_EQ(working[LoopSpec::Turns], 0.0);  // the failing value is not stored
}

TEST(LoopDialog, ShowsTheLoop) {
    LoopDialogForm f = showLoop(loop(3, 80.5, -45, 10));
    EXPECT_EQ(f.CBTx, "eight (type 3)");
    EXPECT_EQ(f.ETxSize, "80.5");
    EXPECT_EQ(f.ETxDirect, "-45");
    EXPECT_EQ(f.ETxLSepar, "10");
    EXPECT_EQ(showLoop(loop(0, 1, 0)).CBTx, "");
}

}  // namespace
}  // namespace mrs::kernel
