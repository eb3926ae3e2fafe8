#include "mrs/graphs/graph_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace mrs::graphs {
namespace {

TEST(GraphKinds, ResetAllocatesArraysFromCapacityAndCurveCount) {
    for (int k = 0; k < kKindCount; ++k) {
        const GraphKind g = resetKind(k);
        SCOPED_TRACE(k);
        const auto rows = static_cast<std::size_t>(g.curveCount + 1);
        const auto cap1 = static_cast<std::size_t>(g.capacity + 1);
        EXPECT_EQ(g.x.size(), cap1);
        EXPECT_EQ(g.y.size(), cap1 * rows);
        EXPECT_EQ(g.baselines.size(), rows);
        EXPECT_EQ(g.colours.size(), rows);
        EXPECT_EQ(g.pointCount, g.capacity - (k == kInversionResults ? 4 : 1));
        EXPECT_FLOAT_EQ(g.guideLevel, 0.99f * g.view.ymax);
        EXPECT_EQ(g.memory.xmin, g.view.xmin);
        EXPECT_EQ(g.memory.ymax, g.view.ymax);
        if (g.guideLines) {
            EXPECT_FLOAT_EQ(g.guideLevel, 3960.0f);
        }
    }
}

TEST(GraphKinds, ResetValuesOfTheSpecialKinds) {
    const GraphKind bars = resetKind(kInversionResults);
    EXPECT_TRUE(bars.colourBar);
    EXPECT_EQ(bars.curveCount, 2);
    EXPECT_EQ(bars.capacity, 88);
    EXPECT_EQ(bars.colourMin, 100.0f);
    EXPECT_EQ(bars.colourMax, 600.0f);
    EXPECT_EQ(bars.colours[1], kRed);

    const GraphKind stacked = resetKind(kStackedSignals);
    EXPECT_EQ(stacked.curveCount, 84);
    EXPECT_EQ(stacked.capacity, 522);
    EXPECT_TRUE(stacked.pairedLegend);
    EXPECT_TRUE(stacked.baselineLines);
    EXPECT_EQ(stacked.baselineColour, kBlue);
    EXPECT_EQ(stacked.legends[0], "signals, ");
    EXPECT_EQ(stacked.legends[1], "exp. fits");
    for (int c = 0; c < 84; ++c) {
        EXPECT_EQ(stacked.markers[static_cast<std::size_t>(c)], 0);
        EXPECT_EQ(stacked.lines[static_cast<std::size_t>(c)], 1);
        EXPECT_EQ(stacked.colours[static_cast<std::size_t>(c)], c < 42 ? kBlack : kRed) << c;
    }

    const GraphKind freq = resetKind(kFrequencyQ);
    EXPECT_EQ(freq.markers[2], 0);
    EXPECT_EQ(freq.lines[2], 0);
    EXPECT_EQ(freq.colours[2], kBlue);
    EXPECT_EQ(freq.view.ymin, 1600.0f);
    EXPECT_EQ(freq.view.ymax, 2800.0f);

    const GraphKind xy = resetKind(kFid1XY);
    EXPECT_TRUE(xy.guideLines && xy.lowerGuide && xy.baselineLines);
    EXPECT_EQ(xy.title, "FID1: X,Y(t)");
    EXPECT_EQ(xy.legends[3], "noise Y");
    EXPECT_EQ(xy.colours[3], kGreen);
    const GraphKind amp = resetKind(kFid1Amplitude);
    EXPECT_TRUE(amp.guideLines);
    EXPECT_FALSE(amp.lowerGuide);
}

TEST(GraphKinds, MenuItemsAndDefaultRoll) {
    const std::vector<int> rolled = {3, 4, 5, 6, 7, 8, 12, 21, 22, 23, 24, 25, 26};
    GraphLayout layout;
    for (int k = 0; k < kKindCount; ++k) {
        const bool inRoll = std::find(rolled.begin(), rolled.end(), k) != rolled.end();
        EXPECT_EQ(kindMenuItem(k).defaultRoll, inRoll) << k;
        EXPECT_EQ(layout.rollFlags[static_cast<std::size_t>(k)], inRoll ? 1 : 0) << k;
        EXPECT_EQ(kindMenuItem(k).enabled, k < 16 || k > 18) << k;
    }
    EXPECT_STREQ(kindMenuItem(0).caption, "X,Y  FID1(t) ");
    EXPECT_STREQ(kindMenuItem(26).name, "Grtrz");
}

GraphModel modelWithWindows(int n) {
    GraphModel m;
    m.layout.windowCount = n;
    return m;
}

TEST(KindData, SetKindCurveSharesXAndKeepsRowsApart) {
    GraphModel m = modelWithWindows(1);
    const std::vector<float> x1 = {1, 2, 3}, x2 = {10, 20, 30};
    const std::vector<float> y0 = {5, 6, 7}, y1 = {8, 9, 10};
    ASSERT_TRUE(setKindCurve(m, kFid1AmplitudeQ, 3, 0, x1, y0, 1.5f));
    ASSERT_TRUE(setKindCurve(m, kFid1AmplitudeQ, 3, 1, x2, y1, 2.5f));
    const GraphKind& g = m.kind(kFid1AmplitudeQ);
    EXPECT_EQ(g.pointCount, 3);
    EXPECT_EQ(g.x[0], 10.0f);  // the last call's X serves every curve
    EXPECT_EQ(g.yAt(0, 2), 7.0f);
    EXPECT_EQ(g.yAt(1, 0), 8.0f);
    EXPECT_EQ(g.y[42], 8.0f);  // row stride is the capacity
    EXPECT_EQ(g.baselines[1], 2.5f);

    clearKindData(m, kFid1AmplitudeQ);
    EXPECT_EQ(g.x[0], 0.0f);
    EXPECT_EQ(g.yAt(1, 0), 0.0f);
    EXPECT_EQ(g.baselines[1], 0.0f);
}

TEST(KindData, NothingIsStoredWithoutAWindow) {
    GraphModel m = modelWithWindows(0);
    const std::vector<float> v = {4, 5};
    m.kind(kFid1T2StarQ).x[0] = 9;
    EXPECT_TRUE(setKindCurve(m, kFid1T2StarQ, 2, 0, v, v, 0));
    clearKindData(m, kFid1T2StarQ);
    EXPECT_EQ(m.kind(kFid1T2StarQ).x[0], 9.0f);
    EXPECT_EQ(m.kind(kFid1T2StarQ).pointCount, 41);
}

TEST(KindData, RefusesWhatDoesNotFitTheTable) {
    GraphModel m = modelWithWindows(1);
    const std::vector<float> big(600, 1.0f);
    EXPECT_FALSE(setKindCurve(m, kFid1T2StarQ, 43, 0, big, big, 0));   // capacity 42
    EXPECT_TRUE(setKindCurve(m, kFid1T2StarQ, 42, 0, big, big, 0));
    EXPECT_FALSE(setKindCurve(m, kFid1T2StarQ, 5, 1, big, big, 0));    // one curve only
    EXPECT_FALSE(setKindCurve(m, kFid1T2StarQ, -1, 0, big, big, 0));
    EXPECT_FALSE(setKindCurve(m, 27, 5, 0, big, big, 0));
    EXPECT_FALSE(setKindCurve(m, kFid1T2StarQ, 10, 0, std::span(big).first(9), big, 0));
    EXPECT_FALSE(setKindCurve(m, kStackedSignals, 523, 0, big, big, 0));
    EXPECT_FALSE(setKindCurveCount(m, kStackedSignals, 85));
    EXPECT_TRUE(setKindCurveCount(m, kStackedSignals, 84));
    EXPECT_EQ(m.kind(kFid1T2StarQ).pointCount, 42);
}

TEST(WindowLimits, EachWindowKeepsItsOwnLimits) {
    GraphModel m = modelWithWindows(2);
    m.kind(kFid1T2StarQ).view = {1, 2, 3, 4};
    m.kind(kFid1T2StarQ).memory = {5, 6, 7, 8};
    storeWindowLimits(m, 1);
    m.kind(kFid1T2StarQ).view = {10, 20, 30, 40};
    storeKindLimits(m, 2, kFid1T2StarQ);
    EXPECT_EQ(m.slot(2).limits[kFid1PhaseQ].xmin, 0.0f);  // other kinds not stored

    restoreWindowLimits(m, 1);
    EXPECT_EQ(m.kind(kFid1T2StarQ).view.ymax, 4.0f);
    EXPECT_EQ(m.kind(kFid1T2StarQ).memory.xmin, 5.0f);
    EXPECT_EQ(m.kind(kFid1T2StarQ).memory.ymax, 8.0f);
    const StoredLimits& s2 = m.slot(2).limits[kFid1T2StarQ];
    EXPECT_EQ(s2.xmin, 10.0f);
    EXPECT_EQ(s2.ymax, 40.0f);
    EXPECT_EQ(s2.memXmax, 6.0f);

    m.slot(2).kind = 7;
    m.slot(2).autoFlag = true;
    m.slot(2).rect = {1, 2, 3, 4};
    moveWindowState(m, 2, 1);
    EXPECT_EQ(m.slot(1).kind, 7);
    EXPECT_TRUE(m.slot(1).autoFlag);
    EXPECT_EQ(m.slot(1).rect, (WindowRect{1, 2, 3, 4}));
    EXPECT_EQ(m.slot(1).limits[kFid1T2StarQ].xmin, 10.0f);

    restoreWindowLimits(m, 21);  // no such slot: nothing happens
    storeWindowLimits(m, 0);
}

TEST(DefaultConfiguration, TilesSixWindowsOnA1024By768Screen) {
    const auto r = defaultWindowRects(1024, 768);
    const WindowRect expected[6] = {{623, 386, 309, 351}, {623, 35, 309, 351},
                                    {314, 386, 309, 351}, {314, 35, 309, 351},
                                    {5, 386, 309, 351},   {5, 35, 309, 351}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r[static_cast<std::size_t>(i)], expected[i]) << i + 1;

    GraphModel m;
    m.layout.rollFlags.fill(0);
    m.kind(3).view.xmin = 77;  // loaded or zoomed state that the reset discards
    applyDefaultConfiguration(m, 1024, 768);
    EXPECT_EQ(m.layout.windowCount, 6);
    EXPECT_EQ(m.layout.controlBarState, kBarFromLayout);
    EXPECT_EQ(m.layout.rollFlags, m.layout.defaultRollFlags);
    const int kinds[6] = {5, 6, 24, 21, 3, 22};
    for (int w = 1; w <= 6; ++w) {
        EXPECT_EQ(m.slot(w).kind, kinds[w - 1]);
        EXPECT_TRUE(m.slot(w).autoFlag);
        EXPECT_EQ(m.slot(w).rect, expected[w - 1]);
        EXPECT_EQ(m.slot(w).limits[3].xmax, 10000.0f);
    }
    EXPECT_EQ(m.kind(3).view.xmin, 0.0f);
    EXPECT_EQ(m.layout.currentWindow, 1);
    EXPECT_EQ(m.layout.currentKind, 5);
}

TEST(ApplyLayout, WindowCountOutsideRangeCreatesNothing) {
    for (int n : {-1, 21, 1000}) {
        GraphModel m;
        m.layout.windowCount = n;
        applyLayout(m, 2);
        EXPECT_EQ(m.layout.windowCount, 0) << n;
        EXPECT_EQ(m.layout.controlBarState, kBarClosed) << n;
    }
}

TEST(ApplyLayout, ResetsKindsAndRestoresTheSlots) {
    GraphModel m;
    m.layout.windowCount = 2;
    m.slot(1).kind = 4;
    m.slot(2).kind = 20;
    m.slot(1).limits[4].xmax = 123;
    m.slot(2).limits[4].xmax = 456;
    m.kind(4).pointCount = 3;
    applyLayout(m, 1);
    EXPECT_EQ(m.layout.controlBarState, kBarFromLayout);
    EXPECT_EQ(m.kind(4).pointCount, 41);  // reset
    EXPECT_EQ(m.kind(4).view.xmax, 123.0f);  // window 1 is focused last
    EXPECT_EQ(m.layout.currentWindow, 1);
    EXPECT_EQ(m.layout.currentKind, 4);
}

}  // namespace
}  // namespace mrs::graphs
