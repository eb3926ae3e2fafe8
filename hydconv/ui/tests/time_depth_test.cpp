// The arithmetic of the converter's windows: colour rule, time columns, editor checks,
// automatic scales and window places.
#include <gtest/gtest.h>

#include "mrs/hydconvui/time_depth.h"
#include "mrs/hydconv/result_series.h"

namespace mrs::hyd::view {
namespace {

struct ColourCase {
    double value, lo, hi;
    Rgb expected;
};

// Quarter width g = (hi - lo) / 4 and slope 255 / g, written out per row.
TEST(ScaleColour, FollowsTheFourQuarters) {
    const ColourCase cases[] = {
        {0.0, -0.2, 0.2, {0, 255, 0}},        // start of the third quarter: green, no blue
        {-0.2, -0.2, 0.2, {255, 0, 0}},       // at lo: red
        {-0.3, -0.2, 0.2, {255, 0, 0}},       // below lo
        {0.2, -0.2, 0.2, {0, 0, 255}},        // at hi: blue
        {0.5, -0.2, 0.2, {0, 0, 255}},
        {0.05, 0.0, 0.4, {255, 127, 0}},      // first quarter: green 255 * 0.05 / 0.1 = 127.5
        {0.15, 0.0, 0.4, {127, 255, 0}},      // second: red 255 - 127.5
        {0.25, 0.0, 0.4, {0, 255, 127}},      // third: blue 127.5
        {0.35, 0.0, 0.4, {0, 127, 255}},      // fourth: green 255 - 127.5
        {0.1, 0.0, 0.4, {255, 255, 0}},       // lo + g exactly: the second quarter starts yellow
        {0.3, 0.3, 0.3, {255, 0, 0}},         // an empty scale is red
        {0.1, 0.4, 0.0, {255, 0, 0}},         // so is a reversed one
    };
    for (const ColourCase& c : cases) {
        EXPECT_EQ(scaleColour(c.value, c.lo, c.hi), c.expected)
            << c.value << " on " << c.lo << " .. " << c.hi;
    }
}

TEST(TimeColumns, FieldStepAutomaticStepAndNoEditor) {
    const std::vector<double> daily = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A typed step of 0.3 is used as it is: round(10 / 0.3) + 1 = 34 columns.
    TimeColumns c = timeColumns(daily, 100, true, 0.3);
    EXPECT_DOUBLE_EQ(c.step, 0.3);
    EXPECT_EQ(c.count, 34);
    // 0 asks for the automatic step: 10 / 100 = 0.1, the 1-day spacing is larger, so 0.1,
    // raised to 0.5: 21 columns.
    c = timeColumns(daily, 100, true, 0);
    EXPECT_DOUBLE_EQ(c.step, 0.5);
    EXPECT_EQ(c.count, 21);
    // 10 / 4 = 2.5 is larger than the spacing of 1, which wins.
    c = timeColumns(daily, 4, true, -1);
    EXPECT_DOUBLE_EQ(c.step, 1.0);
    EXPECT_EQ(c.count, 11);
    // Without the editor: N columns of last / N.
    c = timeColumns(daily, 4, false, 0.3);
    EXPECT_DOUBLE_EQ(c.step, 2.5);
    EXPECT_EQ(c.count, 4);
}

// A step kept from a project of hours (0.3) on one of 36320 minutes would make 121068
// columns: raised so that there are at most kMaxTimeColumns, and the note says so.
TEST(TimeColumns, TooSmallAStepIsRaisedToTheColumnBound) {
    TimeColumns c = timeColumns({0, 100, 36320}, 50, true, 0.3);
    EXPECT_TRUE(c.raised);
    EXPECT_EQ(c.count, kMaxTimeColumns);
    EXPECT_DOUBLE_EQ(c.step, 36320.0 / (kMaxTimeColumns - 1));
    EXPECT_DOUBLE_EQ(c.askedStep, 0.3);
    EXPECT_EQ(raisedStepNote(c), "Time step 0.3 raised to 36.36: at most 1000 time columns");
    // One column fewer than the bound, or exactly the bound, is left as asked.
    c = timeColumns({0, 999}, 50, true, 1.0);
    EXPECT_FALSE(c.raised);
    EXPECT_EQ(c.count, 1000);
    EXPECT_EQ(raisedStepNote(c), "");
}

// Cells tile the section: each runs from its time to the next column's and from its node
// down to the next node, the deepest down by the spacing above it, whatever the spacing.
TEST(ViewCells, TileTheSectionWithUnevenNodes) {
    HydrusRun run;
    run.unitFactor = 100;  // cm
    run.nodeCount = 4;
    run.nodeDepth = {0, -10, -35, -40};
    run.printTimes = {0, 1, 2};
    run.thetaByTime = {{0.1, 0.2, 0.3, 0.4}, {0.2, 0.3, 0.4, 0.1}, {0.3, 0.4, 0.1, 0.2}};
    const TimeColumns columns = timeColumns(run.printTimes, run.nodeCount, true, 0.75);
    ASSERT_EQ(columns.count, 4);
    const std::vector<Cell> cells = viewCells(ViewKind::Hydrus, run, ResultSeries{}, Comparison{}, columns);
    ASSERT_EQ(cells.size(), 16u);
    const double bottoms[] = {-0.10, -0.35, -0.40, -0.45};
    for (int j = 0; j < 4; ++j) {
        for (int c = 0; c < 4; ++c) {
            const Cell& cell = cells[static_cast<std::size_t>(4 * j + c)];
            EXPECT_DOUBLE_EQ(cell.time, 0.75 * c);
            EXPECT_DOUBLE_EQ(cell.timeEnd, 0.75 * (c + 1));
            EXPECT_DOUBLE_EQ(cell.depthM, run.nodeDepth[static_cast<std::size_t>(j)] / 100);
            EXPECT_DOUBLE_EQ(cell.depthBottomM, bottoms[j]);
        }
    }
    // Node 2 at 0.75 d: between 0.3 and 0.4.
    EXPECT_DOUBLE_EQ(cells[9].value, 0.3 + 0.1 * 0.75);
}

TEST(CheckRanges, MessagesInTheirOrder) {
    const ViewRanges good{0, 10, 0, -5, 0, 0.4};
    EXPECT_EQ(checkRanges(good), "");
    struct Case {
        ViewRanges r;
        const char* message;
    };
    const Case cases[] = {
        {{-1, -2, 1, 2, -3, 5}, "Min. time must be >= 0"},
        {{0, 0, 1, 2, -3, 5}, "Max. time must be > Min. time"},
        {{0, 10, 0.5, 2, -3, 5}, "Min. depth must be <= 0"},
        {{0, 10, -1, -1, -3, 5}, "Max. depth must be < Min. depth"},
        {{0, 10, 0, -5, -1.5, 5}, "Min. water content must be >= -1"},
        {{0, 10, 0, -5, 1, 5}, "Min. water content must be < 1."},
        {{0, 10, 0, -5, 0.3, 0.3}, "Max. water content must be > Min. water content"},
        {{0, 10, 0, -5, 0.3, 1.2}, "Max. water content must be <= 1."},
    };
    for (const Case& c : cases) EXPECT_EQ(checkRanges(c.r), c.message);
}

TEST(StoredRanges, BrevantHydrusDifferenceInTurn) {
    ConverterSettings s;
    storeRanges(s, ViewKind::Hydrus, {1, 2, 3, 4, 5, 6});
    storeRanges(s, ViewKind::Difference, {7, 8, 9, 10, 11, 12});
    EXPECT_EQ(s.editorRanges[6], 1);
    EXPECT_EQ(s.editorRanges[11], 6);
    EXPECT_EQ(s.editorRanges[12], 7);
    EXPECT_EQ(s.editorRanges[0], 0);  // Brevant untouched
    EXPECT_EQ(storedRanges(s, ViewKind::Difference).waterMax, 12);
}

TEST(AutomaticScale, ExtremesWithinBoundsAndUnchangedWithoutValues) {
    double lo = 0, hi = 0.4;
    automaticScale({-0.5, 0.05, 0.3, 1.5}, 0, 1, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.05);
    EXPECT_DOUBLE_EQ(hi, 0.3);
    lo = -0.2;
    hi = 0.2;
    automaticScale({}, -1, 1, lo, hi);
    EXPECT_DOUBLE_EQ(lo, -0.2);
    EXPECT_DOUBLE_EQ(hi, 0.2);
}

TEST(WindowPlaces, CascadeSideBySideAndAutomaticLayout) {
    // Main window: top 10, right edge 400, height 560.
    int left = 0, top = 0;
    observationWindowPlace(2, true, 10, 400, 560, left, top);
    EXPECT_EQ(left, 440);
    EXPECT_EQ(top, 10 + 70 + 40);
    struct Case {
        int k, left, top;
    };
    const Case side[] = {{0, 400, 10}, {2, 960, 10}, {3, 400, 290}, {5, 960, 290},
                         {6, 400, 570}, {7, 680, 570}};
    for (const Case& c : side) {
        observationWindowPlace(c.k, false, 10, 400, 560, left, top);
        EXPECT_EQ(left, c.left) << c.k;
        EXPECT_EQ(top, c.top) << c.k;
    }
    // sh = 1.1, sw = 1.2: views 432 high and 396 wide.
    const std::array<int, 15> p = automaticLayout(0, 570, 400, 1000, 1.1, 1.2);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(editorPlace(p), (Placement{0, 570, 0, 0}));
    EXPECT_EQ(viewPlace(p, ViewKind::Hydrus), (Placement{400, 1000 - 504, 396, 432}));
    EXPECT_EQ(viewPlace(p, ViewKind::Brevant), (Placement{796, 496, 396, 432}));
    EXPECT_EQ(viewPlace(p, ViewKind::Difference), (Placement{400, 1000 - 936, 396, 432}));
    // Stored as top, left, height, width with the Brevant view first.
    EXPECT_EQ(p[3], 496);
    EXPECT_EQ(p[4], 796);
    EXPECT_EQ(p[5], 432);
    EXPECT_EQ(p[6], 396);
}

}  // namespace
}  // namespace mrs::hyd::view
