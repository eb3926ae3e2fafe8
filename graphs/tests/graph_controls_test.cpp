#include "mrs/graphs/graph_controls.h"

#include <gtest/gtest.h>

namespace mrs::graphs {
namespace {

GraphKind viewOf(AxisLimits v) {
    GraphKind k = resetKind(kFid1T2StarQ);
    k.view = v;
    return k;
}

void expectView(const GraphKind& k, AxisLimits e) {
    EXPECT_FLOAT_EQ(k.view.xmin, e.xmin);
    EXPECT_FLOAT_EQ(k.view.xmax, e.xmax);
    EXPECT_FLOAT_EQ(k.view.ymin, e.ymin);
    EXPECT_FLOAT_EQ(k.view.ymax, e.ymax);
}

TEST(ControlBar, ZoomButtons) {
    struct Row {
        AxisLimits before;
        ZoomButton button;
        AxisLimits after;
    } rows[] = {
        {{0, 200, 0, 1}, ZoomButton::XPlus, {0, 240, 0, 1}},      // xmin 0: only xmax moves
        {{0, 200, 0, 1}, ZoomButton::XMinus, {0, 160, 0, 1}},
        {{10, 110, 0, 1}, ZoomButton::XPlus, {0, 120, 0, 1}},     // a tenth of 100 each side
        {{10, 110, 0, 1}, ZoomButton::XMinus, {20, 100, 0, 1}},
        {{0, 1, -10, 10}, ZoomButton::YPlus, {0, 1, -12, 12}},
        {{0, 1, -10, 10}, ZoomButton::YMinus, {0, 1, -8, 8}},
        {{0, 1, 0, 900000}, ZoomButton::YPlus, {0, 1, 0, 999999}},  // 1.08e6 clamped
        {{-900000, 900000, 0, 1}, ZoomButton::XPlus, {-999999, 999999, 0, 1}},
        {{0, -5, 0, 1}, ZoomButton::XPlus, {0, 1, 0, 1}},           // empty axis -> 0 .. 1
    };
    for (const Row& r : rows) {
        GraphKind k = viewOf(r.before);
        zoomView(k, r.button);
        expectView(k, r.after);
    }
}

TEST(ControlBar, ShiftButtons) {
    struct Row {
        ShiftButton button;
        AxisLimits after;
    } rows[] = {
        {ShiftButton::Up, {0, 200, 100, 1100}},
        {ShiftButton::Down, {0, 200, -100, 900}},
        {ShiftButton::Left, {-20, 180, 0, 1000}},
        {ShiftButton::Right, {20, 220, 0, 1000}},
    };
    for (const Row& r : rows) {
        GraphKind k = viewOf({0, 200, 0, 1000});
        shiftView(k, r.button);
        expectView(k, r.after);
    }
    GraphKind k = viewOf({0, 1, 1.5e6f, 2e6f});  // limits from a file beyond the bounds
    shiftView(k, ShiftButton::Up);  // both clamped to 999999: empty, so 0 .. 1
    expectView(k, {0, 1, 0, 1});
}

TEST(EdgeScroll, OnePercentPerStepStoppingAtTheLimit) {
    GraphKind k = viewOf({0, 200, 0, 1000});
    edgeScroll(k, kLeftOfPlot);
    expectView(k, {-2, 198, 0, 1000});
    edgeScroll(k, kAbovePlot);
    expectView(k, {-2, 198, 10, 1010});
    edgeScroll(k, kInside);
    expectView(k, {-2, 198, 10, 1010});
    // Passing -999999 leaves 1 % of the former width.
    k = viewOf({-999000, -998000, 0, 1});
    int steps = 0;
    while (k.view.xmin > -999999 && steps < 1000) {
        edgeScroll(k, kLeftOfPlot);
        ++steps;
    }
    EXPECT_EQ(steps, 100);  // 999000 + 100 x 10 passes 999999
    EXPECT_FLOAT_EQ(k.view.xmin, -999999);
    EXPECT_NEAR(k.view.xmax - k.view.xmin, 10.0, 0.1);  // 1 % of the former width
    k = viewOf({0, 1, -999990, -998990});
    edgeScroll(k, kBelowPlot);
    expectView(k, {0, 1, -999999, -999999 + 10});
}

TEST(ZoomFrame, CornersBecomeTheLimitsAndSmallFramesChangeNothing) {
    // Plot 100 .. 300 x 50 .. 250 showing 0 .. 20 by 0 .. 1000: 10 pixels per x unit,
    // 5 units of y per pixel.
    GraphKind k = viewOf({0, 20, 0, 1000});
    k.plotLeft = 100;
    k.plotRight = 300;
    k.plotTop = 50;
    k.plotBottom = 250;
    GraphKind small = k;
    EXPECT_FALSE(zoomToFrame(small, 150, 100, 159, 200));  // 9 pixels wide
    EXPECT_FALSE(zoomToFrame(small, 150, 100, 200, 109));
    expectView(small, k.view);
    // Dragged from lower right to upper left: the corners are sorted.
    ASSERT_TRUE(zoomToFrame(k, 250, 200, 150, 100));
    expectView(k, {5, 15, 250, 750});
    EXPECT_EQ(outsideCode(k, 99, 120), kLeftOfPlot);
    EXPECT_EQ(outsideCode(k, 301, 120), kRightOfPlot);
    EXPECT_EQ(outsideCode(k, 99, 40), kAbovePlot);  // a later test wins
    EXPECT_EQ(outsideCode(k, 301, 260), kBelowPlot);
    EXPECT_EQ(outsideCode(k, 100, 250), kInside);
}

TEST(Roll, StepsThroughTheCheckedKindsBothWays) {
    std::array<std::uint8_t, kKindCount> flags{};
    EXPECT_EQ(rollKind(flags, 5, -1), 0);  // nothing checked: kind 0
    EXPECT_EQ(rollKind(flags, 5, 1), 0);
    flags[3] = flags[21] = 1;
    EXPECT_EQ(rollKind(flags, 3, 1), 21);
    EXPECT_EQ(rollKind(flags, 21, 1), 3);   // 0 follows 26
    EXPECT_EQ(rollKind(flags, 3, -1), 21);  // 26 precedes 0
    EXPECT_EQ(rollKind(flags, 10, -1), 3);
    flags = {};
    flags[7] = 1;
    EXPECT_EQ(rollKind(flags, 7, 1), 7);  // round to the starting kind
}

TEST(AxesDialog, MessagesInTheOrderTheyAreTested) {
    struct Row {
        AxesValues typed;
        const char* message;  // nullptr: accepted
    } rows[] = {
        {{0, 200, -10, 10}, nullptr},
        {{5, 5, 0, 1}, kAxesXOrder},
        {{0, 1, 3, 2}, kAxesYOrder},
        {{2, 1, 3, 2}, kAxesBothOrder},
        {{0, 1e6, 0, 1}, kAxesTooLarge},
        {{0, 999999.9, 0, 1}, nullptr},       // integer part 999999
        {{-1e7, -2e7, 0, 1}, kAxesXOrder},     // too large and x wrong: the later message
        {{-1e7, 0, 5, 1}, kAxesYOrder},
    };
    for (const Row& r : rows) {
        const auto m = axesRefusal(r.typed);
        if (r.message == nullptr) {
            EXPECT_FALSE(m.has_value()) << *m;
        } else {
            EXPECT_EQ(m.value_or("accepted"), r.message);
        }
    }
    EXPECT_EQ(axesText(200), "200.0");
    EXPECT_EQ(axesText(-0.05), "-5.0e-2");
    EXPECT_EQ(axesText(0), "0.0e+0");
    EXPECT_DOUBLE_EQ(axesStep(-40), 4.0);
    EXPECT_DOUBLE_EQ(axesStep(0), 1.0);
    EXPECT_DOUBLE_EQ(axesStepAfterRefusal(49.9), 1.0);
    EXPECT_DOUBLE_EQ(axesStepAfterRefusal(-50), 10.0);
}

}  // namespace
}  // namespace mrs::graphs
