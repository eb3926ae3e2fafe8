#include "mrs/graphs/graph_pictures.h"

#include <gtest/gtest.h>

#include "recording_canvas.h"

namespace mrs::graphs {
namespace {

using test::Op;
using test::RecordingCanvas;

GraphModel layoutOf(std::initializer_list<WindowRect> rects) {
    GraphModel m;
    m.layout.windowCount = static_cast<int>(rects.size());
    int i = 1;
    for (const WindowRect& r : rects) m.slot(i++).rect = r;
    m.layout.currentWindow = 1;
    return m;
}

TEST(PrintArea, MarginsAreSevenPercentOfThePage) {
    // 0.07 x 4800 + 0.5 = 336.5 and 0.07 x 6600 + 0.5 = 462.5, truncated to 336 and 462.
    const PrintArea a = printArea(4800, 6600);
    EXPECT_DOUBLE_EQ(a.mx, 336.5);
    EXPECT_DOUBLE_EQ(a.my, 462.5);
    EXPECT_EQ(a.left, 336);
    EXPECT_EQ(a.top, 462);
    EXPECT_EQ(a.width, 4800 - 672);
    EXPECT_EQ(a.height, 6600 - 924);
}

TEST(PrintHeader, TitleReportColumnsAndTheAreaLeftBelow) {
    RecordingCanvas c;  // 10 units per character: "ml" = 20, "mm" = 20, "mmmmm" = 50
    const PrintArea area = printArea(4800, 6600);
    std::vector<std::string> report;
    for (int k = 0; k < 12; ++k) report.push_back("line" + std::to_string(k));
    const PrintArea below = drawPrintHeader(c, area, 4800, report);

    const auto texts = c.texts();
    ASSERT_GE(texts.size(), 1u + 3 + 12);
    const Op& title = texts[0];
    EXPECT_EQ(title.text, kHeaderTitle);
    EXPECT_EQ(title.font, kBlue);
    EXPECT_EQ(title.fontHeight, 80);
    EXPECT_EQ(title.x1, 336 + (4128 - 410) / 2);  // 41 characters
    EXPECT_EQ(title.y1, 462);
    // Lines 0 to 2 in height 55 from y = 462 + 50 + 0.5, 20 apart, at x = 336 + 20.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(texts[1 + k].text, report[k]);
        EXPECT_EQ(texts[1 + k].fontHeight, 55);
        EXPECT_EQ(texts[1 + k].font, kBlack);
        EXPECT_EQ(texts[1 + k].x1, 356);
        EXPECT_EQ(texts[1 + k].y1, 512 + 20 * k);
    }
    // Lines 3 .. 8 on the left (x = 336 + 50) and 10 .. 15 on the right (x = 336 + 3360),
    // the lines the report does not have print empty.
    const int rightX = 336 + static_cast<int>(0.55 * 4800 + 0.5);
    for (int k = 3; k <= 8; ++k) {
        const Op& l = texts[static_cast<std::size_t>(4 + 2 * (k - 3))];
        const Op& r = texts[static_cast<std::size_t>(5 + 2 * (k - 3))];
        EXPECT_EQ(l.text, report[static_cast<std::size_t>(k)]);
        EXPECT_EQ(r.text, k + 7 < 12 ? report[static_cast<std::size_t>(k + 7)] : "");
        EXPECT_EQ(l.x1, 386);
        EXPECT_EQ(r.x1, rightX);
        EXPECT_EQ(l.y1, 572 + 20 * (k - 3));
        EXPECT_EQ(r.y1, l.y1);
        EXPECT_EQ(l.fontHeight, 40);
    }
    EXPECT_EQ(c.fontHeight(), 40);
    // Below the header: my + 23 u + 0.5 = 462.5 + 460 + 0.5, height less trunc(20 u + 0.5).
    EXPECT_DOUBLE_EQ(below.my, 923.0);
    EXPECT_EQ(below.top, 923);
    EXPECT_EQ(below.height, 5676 - 400);
    EXPECT_EQ(below.left, 336);
    EXPECT_EQ(below.width, 4128);
}

TEST(PrintPlacement, KeepingTheScreensProportions) {
    // A full-width window on a 1024 x 768 screen: printed three quarters as high as wide.
    GraphModel m = layoutOf({{0, 0, 1024, 300}});
    PrintJob job{4800, 6600, 1024, 768, false, false, {}, 40};
    const PrintArea area = printArea(4800, 6600);
    const PlacedGraph p = placeSelectedGraph(m, job, area);
    EXPECT_EQ(p.width, 4128);
    EXPECT_EQ(p.height, 3096);  // trunc(4128 / 1024 x 768 + 0.5)
    EXPECT_EQ(p.left, 337);  // trunc(0 x sx + 336.5 + 0.5)
    // top = trunc(0 + 462.5 + 0.5) + trunc((trunc(300 x 5676 / 768 + 0.5) - 3096.5) / 2)
    const int h = static_cast<int>(300.0 * 5676 / 768 + 0.5);
    EXPECT_EQ(p.top, 463 + static_cast<int>((h - 3096.5) * 0.5));

    job.fitToPage = true;
    const PlacedGraph fitted = placeSelectedGraph(m, job, area);
    EXPECT_EQ(fitted.left, 336);
    EXPECT_EQ(fitted.top, 462);
    EXPECT_EQ(fitted.width, 4128);
    EXPECT_EQ(fitted.height, 5676);
}

TEST(PrintPlacement, AllWindowsFittedOrInTheScreensProportions) {
    // Two windows whose bounding box is 100 .. 500 x 50 .. 250 (400 x 200).
    GraphModel m = layoutOf({{300, 50, 200, 200}, {100, 150, 200, 100}});
    PrintJob job{4800, 6600, 1024, 768, true, false, {}, 40};
    std::vector<PlacedGraph> p = placeAllGraphs(m, job, printArea(4800, 6600));
    ASSERT_EQ(p.size(), 2u);
    // Windows n down to 1; sx = 4128 / 400, sy = 5676 / 200, independently.
    EXPECT_EQ(p[0].window, 2);
    EXPECT_EQ(p[0].left, 337);                                    // (0 x sx + 336.5 + 0.5)
    EXPECT_EQ(p[0].top, static_cast<int>(100 * 28.38 + 463.0));  // 2838 + 463
    EXPECT_EQ(p[0].width, 2064);
    EXPECT_EQ(p[0].height, 2838);
    EXPECT_EQ(p[1].window, 1);
    EXPECT_EQ(p[1].left, static_cast<int>(200 * 10.32 + 337.0));
    EXPECT_EQ(p[1].top, 463);
    EXPECT_EQ(p[1].left + p[1].width, 336 + 4128 + 1);  // the box spans the whole area
    EXPECT_EQ(p[1].top + p[1].height, 462 + 5676 + 1);

    job.fitToPage = false;  // the screen over the area, 3:4 kept and centred vertically
    p = placeAllGraphs(m, job, printArea(4800, 6600));
    const double e = 4128.0 / 1024 * 768 + 0.5;  // 3096.5
    const double my = 462.5 + static_cast<int>((5676 - e) * 0.5);
    const double s = 4128.0 / 1024;
    EXPECT_EQ(p[1].left, static_cast<int>(200 * s + 336.5 + 0.5));
    EXPECT_EQ(p[1].top, static_cast<int>(0 + my + 0.5));
    EXPECT_EQ(p[1].width, static_cast<int>(200 * s + 0.5));
    EXPECT_EQ(p[1].height, static_cast<int>(200 * (3096.0 / 768) + 0.5));
}

TEST(ImagePlacement, EveryWindowAtItsPlaceOnTheScreen) {
    GraphModel m = layoutOf({{5, 35, 309, 351}, {314, 386, 309, 351}});
    std::vector<PlacedGraph> p = placeGraphsOnImage(m, 1024, 768, 1024, 768);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].window, 2);
    EXPECT_EQ(p[0].left, 314);
    EXPECT_EQ(p[0].top, 386);
    EXPECT_EQ(p[0].width, 309);
    EXPECT_EQ(p[1].left, 5);
    EXPECT_EQ(p[1].height, 351);
    // A bitmap twice the screen's size doubles every place.
    p = placeGraphsOnImage(m, 2048, 1536, 1024, 768);
    EXPECT_EQ(p[1].left, 10);
    EXPECT_EQ(p[1].top, 70);
    EXPECT_EQ(p[1].width, 618);
    EXPECT_EQ(p[1].height, 702);
}

TEST(PrintCommands, SelectedGraphWithoutWindowsPrintsOnlyTheHeader) {
    GraphModel m;
    RecordingCanvas c;
    PrintJob job{4800, 6600, 1024, 768, true, true, {"report"}, 40};
    printSelectedGraph(m, c, job);
    ASSERT_FALSE(c.texts().empty());
    EXPECT_EQ(c.texts()[0].text, kHeaderTitle);
    EXPECT_EQ(c.filter(Op::Rect).size(), 0u);  // no graph drawn

    // With a window the graph follows in printer mode and the target is given back.
    m = layoutOf({{0, 0, 400, 300}});
    m.target.mode = DrawMode::Screen;
    RecordingCanvas c2;
    job.header = false;
    printSelectedGraph(m, c2, job);
    EXPECT_EQ(c2.fontHeight(), 40);
    EXPECT_NE(c2.indexOfText(m.kind(m.slot(1).kind).xCaption), -1);
    EXPECT_EQ(m.target.mode, DrawMode::Screen);
    EXPECT_EQ(m.target.canvas, nullptr);
}

}  // namespace
}  // namespace mrs::graphs
