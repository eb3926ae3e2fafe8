#include "mrs/graphs/layout_file.h"

#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

#include <filesystem>
#include <fstream>

#include "mrs/text_reader.h"

namespace mrs::graphs {
namespace {

TEST(LayoutFile, EmptyLayoutIsWrittenExactly) {
    GraphLayout l;
    l.windowCount = 0;
    l.controlBarState = 0;
    l.mainWindowRect = {20, 5, 280, 210};
    l.controlBarRect = {310, 5, 70, 435};
    const std::string expected =
        "   0   0   0   1   1   1   1   1   1   0   0   0   1   0   0   0   0   0   0   0   0"
        "   1   1   1   1   1   1\n"
        "   0    0\n"
        "\n"
        "\n"
        "   20    5  280  210\n"
        "  310    5   70  435\n";
    EXPECT_EQ(writeLayoutFile(l), expected);

    GraphModel m;
    const auto bar = readLayoutFile(m.layout, expected);
    ASSERT_TRUE(bar);
    EXPECT_EQ(*bar, 0);
    applyLayout(m, *bar);
    EXPECT_EQ(m.layout.windowCount, 0);
    EXPECT_EQ(m.layout.controlBarRect, (WindowRect{310, 5, 70, 435}));
}

TEST(LayoutFile, RoundTripKeepsKindsFlagsRectanglesAndLimitsToSixDecimals) {
    GraphLayout l;
    l.windowCount = 2;
    l.controlBarState = 2;
    l.rollFlags.fill(0);
    l.rollFlags[26] = 1;
    l.windowSlots[1].kind = 21;
    l.windowSlots[2].kind = 0;
    l.windowSlots[1].autoFlag = true;
    l.windowSlots[1].rect = {5, 35, 309, 351};
    l.windowSlots[2].rect = {-4, 0, 9999, 1};
    l.windowSlots[1].limits[21] = {0.0000004f, 50, -100, 0, 1.25f, -2.5f, 1234.5678f, -0.000001f};
    l.windowSlots[2].limits[26] = {1, 2, 3, 4, 5, 6, 7, 8};
    l.mainWindowRect = {20, 5, 280, 210};
    l.controlBarRect = {310, 5, 70, 435};
    const std::string text = writeLayoutFile(l);
    // 5 header lines, 27 limit lines per window, n + 2 rectangle rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 27 * 2 + 4);
    EXPECT_NE(text.find("\n  21   0\n  1  0\n"), std::string::npos);

    GraphLayout back;
    const auto bar = readLayoutFile(back, text);
    ASSERT_TRUE(bar);
    EXPECT_EQ(*bar, 2);
    EXPECT_EQ(back.windowCount, 2);
    EXPECT_EQ(back.rollFlags, l.rollFlags);
    for (int w = 1; w <= 2; ++w) {
        EXPECT_EQ(back.windowSlots[static_cast<std::size_t>(w)].kind, l.windowSlots[static_cast<std::size_t>(w)].kind);
        EXPECT_EQ(back.windowSlots[static_cast<std::size_t>(w)].autoFlag, l.windowSlots[static_cast<std::size_t>(w)].autoFlag);
        EXPECT_EQ(back.windowSlots[static_cast<std::size_t>(w)].rect, l.windowSlots[static_cast<std::size_t>(w)].rect);
    }
    const StoredLimits& s = back.windowSlots[1].limits[21];
    EXPECT_EQ(s.xmin, 0.0f);  // 0.0000004 written as 0.000000
    EXPECT_EQ(s.xmax, 50.0f);
    EXPECT_EQ(s.memXmin, 1.25f);
    EXPECT_NEAR(s.memYmin, 1234.5678f, 1e-3f);
    EXPECT_EQ(s.memYmax, -0.000001f);
    EXPECT_EQ(back.windowSlots[2].limits[26].memYmax, 8.0f);
    EXPECT_EQ(back.mainWindowRect, l.mainWindowRect);
    EXPECT_EQ(back.controlBarRect, l.controlBarRect);
    back.controlBarState = *bar;  // the state read is returned, the caller applies it
    EXPECT_EQ(writeLayoutFile(back), text);
}

std::string header(const std::string& flag0, int n, const std::string& kinds) {
    std::string t = flag0;
    for (int i = 1; i < 27; ++i) t += " 0";
    return t + "\n " + std::to_string(n) + " 1\n" + kinds + "\n";
}

TEST(LayoutFile, FlagsAndKindsReadAsTheCLibraryDoes) {
    GraphLayout l;
    std::string text = header("5", 2, "abc 12.7") + "-3 0\n";
    ASSERT_TRUE(readLayoutFile(l, text));
    EXPECT_EQ(l.rollFlags[0], 1);  // "5" -> 1
    EXPECT_EQ(l.rollFlags[1], 0);
    EXPECT_EQ(l.windowSlots[1].kind, 0);   // "abc" -> 0
    EXPECT_EQ(l.windowSlots[2].kind, 12);  // "12.7" -> 12
    EXPECT_TRUE(l.windowSlots[1].autoFlag);  // -3 is nonzero
    EXPECT_FALSE(l.windowSlots[2].autoFlag);
}

TEST(LayoutFile, FileEndingEarlyRepeatsTheLastToken) {
    GraphLayout l;
    // One window of kind 4, its auto flag, then the limits stop after two values.
    const std::string text = header("1", 1, "4") + "1\n 10.5 20.25\n";
    ASSERT_TRUE(readLayoutFile(l, text));
    const StoredLimits& s = l.windowSlots[1].limits[0];
    EXPECT_EQ(s.xmin, 10.5f);
    EXPECT_EQ(s.xmax, 20.25f);
    EXPECT_EQ(s.ymin, 20.25f);
    EXPECT_EQ(l.windowSlots[1].limits[26].memYmax, 20.25f);
    EXPECT_EQ(l.windowSlots[1].rect, (WindowRect{20, 20, 20, 20}));  // "20.25" read as integers
    EXPECT_EQ(l.controlBarRect, (WindowRect{20, 20, 20, 20}));
}

TEST(LayoutFile, WindowCountOutsideRangeReadsNoWindow) {
    for (int n : {21, -1}) {
        GraphLayout l;
        l.mainWindowRect = {1, 2, 3, 4};
        const std::string text = header("1", n, "3 3 3") + "1 1 1\n";
        const auto bar = readLayoutFile(l, text);
        ASSERT_TRUE(bar) << n;
        EXPECT_EQ(*bar, 1);
        EXPECT_EQ(l.windowCount, 0) << n;
        EXPECT_EQ(l.mainWindowRect, (WindowRect{1, 2, 3, 4})) << n;
        EXPECT_EQ(l.windowSlots[1].kind, 0) << n;
    }
}

TEST(LayoutFile, KindOutsideTheTableRefusesTheFile) {
    GraphLayout l;
    l.windowCount = 3;
    l.windowSlots[2].kind = 8;
    const GraphLayout before = l;
    std::string error;
    EXPECT_FALSE(readLayoutFile(l, header("1", 2, "4 99") + "1 1\n", &error));
    EXPECT_EQ(error, "graph configuration: window 2 shows kind 99, not one of the kinds 0 to 26");
    EXPECT_EQ(l.windowCount, 3);
    EXPECT_EQ(l.windowSlots[1].kind, before.windowSlots[1].kind);
    EXPECT_EQ(l.windowSlots[2].kind, 8);
    EXPECT_EQ(l.rollFlags, before.rollFlags);
    EXPECT_FALSE(readLayoutFile(l, header("1", 1, "-1") + "1\n", &error));
}

TEST(LayoutFile, LongTokensAreCutAt255Characters) {
    GraphLayout l;
    // 300 characters "0...01": the first 255 zeros read as flag 0, the rest as flag 1.
    std::string t = std::string(299, '0') + "1";
    for (int i = 2; i < 27; ++i) t += " 1";
    t += "\n 0 0\n\n\n";
    ASSERT_TRUE(readLayoutFile(l, t));
    EXPECT_EQ(l.rollFlags[0], 0);
    EXPECT_EQ(l.rollFlags[1], 1);
}

std::string scratch(const std::string& name) { return mrs::testing::scratchPath(name); }

TEST(LayoutFile, SaveLoadAppliesTheLayoutAndBadFilesChangeNothing) {
    GraphModel m;
    applyDefaultConfiguration(m, 1024, 768);
    m.slot(3).limits[24].xmax = 0.5f;
    const std::string path = scratch("qua_invg.kvg");
    ASSERT_TRUE(saveLayout(m.layout, path));

    GraphModel loaded;
    loaded.kind(3).pointCount = 7;  // data of an earlier load: discarded by the reset
    const LayoutLoad out = loadLayout(loaded, path);
    ASSERT_EQ(out.status, LayoutLoad::Status::Applied) << out.message;
    EXPECT_EQ(out.controlBarState, 2);
    EXPECT_EQ(loaded.layout.windowCount, 6);
    EXPECT_EQ(loaded.layout.controlBarState, kBarFromLayout);
    EXPECT_EQ(loaded.slot(4).kind, 21);
    EXPECT_EQ(loaded.slot(3).limits[24].xmax, 0.5f);
    EXPECT_EQ(loaded.slot(6).rect, (WindowRect{5, 35, 309, 351}));
    EXPECT_EQ(loaded.kind(3).pointCount, 41);
    EXPECT_EQ(loaded.layout.currentWindow, 1);

    GraphModel untouched;
    untouched.layout.windowCount = 2;
    untouched.slot(2).kind = 9;
    EXPECT_EQ(loadLayout(untouched, scratch("missing.kvg")).status, LayoutLoad::Status::NotOpened);
    std::ofstream(scratch("bad.kvg")) << writeLayoutFile(m.layout).replace(
        writeLayoutFile(m.layout).find("\n   5   6  24  21   3  22\n"), 26, "\n   5   6  24  99   3  22\n");
    const LayoutLoad bad = loadLayout(untouched, scratch("bad.kvg"));
    EXPECT_EQ(bad.status, LayoutLoad::Status::Refused);
    EXPECT_EQ(bad.message, "graph configuration: window 4 shows kind 99, not one of the kinds 0 to 26");
    EXPECT_EQ(untouched.layout.windowCount, 2);
    EXPECT_EQ(untouched.slot(2).kind, 9);
}

}  // namespace
}  // namespace mrs::graphs
