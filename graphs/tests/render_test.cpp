#include "mrs/graphs/graph_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mrs/graphs/axis_text.h"
#include "recording_canvas.h"

namespace mrs::graphs {
namespace {

using test::Op;
using test::RecordingCanvas;

// With u = 20, an area of 607 x 436 in a bitmap and y numbers up to "1000.0" (60 units):
// left = 60 + 0.85u = 77, right = 607 - 1.5u = 577, top = 1.8u = 36, bottom = 436 - 5u = 336,
// so the plot is 500 x 300 and a tenth of it 50 x 30.
constexpr int kW = 607, kH = 436;
constexpr int kLeft = 77, kTop = 36, kBottom = 336;

struct Fixture {
    GraphModel m;
    RecordingCanvas canvas;
    explicit Fixture(DrawMode mode = DrawMode::Bitmap, int w = kW, int h = kH) {
        m.layout.windowCount = 1;
        m.layout.controlBarState = kBarFromMenu;  // open bar, auto flag 0: limits stay as set
        m.target = {&canvas, 0, 0, w, h, mode, false};
    }
    GraphKind& kind(int k, AxisLimits view) {
        GraphKind& g = m.kind(k);
        g.view = view;
        g.pointCount = 0;
        return g;
    }
    void points(int k, int curve, std::vector<float> x, std::vector<float> y) {
        ASSERT_TRUE(setKindCurve(m, k, static_cast<int>(x.size()), curve, x, y, 0));
    }
    void draw(int k) { drawGraph(m, k, 1); }
};

bool isMarkerAt(const Op& o, int x, int y) {
    return o.kind == Op::Rect && o.brush == kBlack && o.x1 == x - 7 && o.y1 == y - 7 &&
           o.x2 == x + 7 && o.y2 == y + 7;
}
bool isLine(const Op& o, int x1, int y1, int x2, int y2) {
    return o.kind == Op::Line && o.x1 == x1 && o.y1 == y1 && o.x2 == x2 && o.y2 == y2;
}
int count(const std::vector<Op>& ops, auto pred) {
    return static_cast<int>(std::count_if(ops.begin(), ops.end(), pred));
}

TEST(DrawGraph, DrawsGridCurvesFrameTicksCaptionsAndLegendInThatOrder) {
    Fixture f;
    f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    f.points(kFid1T2StarQ, 0, {5, 15}, {500, 600});
    f.draw(kFid1T2StarQ);
    const auto& ops = f.canvas.ops;
    auto first = [&](auto pred) {
        auto it = std::find_if(ops.begin(), ops.end(), pred);
        return it == ops.end() ? -1 : static_cast<int>(it - ops.begin());
    };
    const int background = first([](const Op& o) { return o.kind == Op::Rect && o.brush == kWhite; });
    const int grid = first([](const Op& o) { return o.kind == Op::Line && o.pen == kAqua; });
    const int marker = first([](const Op& o) { return isMarkerAt(o, 202, 186); });
    const int curve = first([](const Op& o) { return isLine(o, 202, 186, 452, 156); });
    const int frame = first([](const Op& o) { return isLine(o, 0, 0, kW, 0); });
    const int plotFrame = first([](const Op& o) { return isLine(o, kLeft, kTop, 577, kTop); });
    const int tick = first([](const Op& o) { return isLine(o, kLeft, kBottom, kLeft, kBottom + 10); });
    const int xNumber = f.canvas.indexOfText("0.0");
    const int caption = f.canvas.indexOfText("pulse (A-ms)");
    const int legend = f.canvas.indexOfText("legend: ");
    const int entry = f.canvas.indexOfText("FID1 ");
    const std::vector<int> order = {background, grid, marker, curve, frame, plotFrame,
                                    tick, xNumber, caption, legend, entry};
    for (int i : order) EXPECT_GE(i, 0);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Line && o.pen == kAqua; }), 18);
    // Background covers the plot; the grid runs one pixel inside it.
    EXPECT_EQ(ops[static_cast<std::size_t>(background)].x1, kLeft);
    EXPECT_EQ(ops[static_cast<std::size_t>(background)].y2, kBottom);
    EXPECT_TRUE(isLine(ops[static_cast<std::size_t>(grid)], kLeft + 50, kBottom - 1, kLeft + 50, kTop + 1));
}

TEST(DrawGraph, TickPositionsAndNumbers) {
    Fixture f;
    f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    f.draw(kFid1T2StarQ);
    const auto texts = f.canvas.texts();
    auto at = [&](const std::string& s) -> std::pair<int, int> {
        for (const Op& o : texts) if (o.text == s) return {o.x1, o.y1};
        return {-1, -1};
    };
    // X: ten intervals of 50; each number centred on its tick, shifted left by u/2.
    EXPECT_EQ(at("0.0").first, 52);  // 77 - 15 - 10; "0.0" is also the last y number
    EXPECT_EQ(at("2.0"), std::make_pair(102, 346));
    EXPECT_EQ(at("10.0"), std::make_pair(297, 346));
    EXPECT_EQ(at("20.0"), std::make_pair(547, 346));
    for (int i = 0; i <= 10; ++i) {
        const int x = kLeft + 50 * i;
        EXPECT_EQ(count(f.canvas.ops, [&](const Op& o) { return isLine(o, x, kBottom, x, kBottom + 10); }), 1) << i;
    }
    // Y: ten intervals of 30, numbers right-aligned u/2 left of the axis, 29.5 apart.
    EXPECT_EQ(at("1000.0"), std::make_pair(7, 26));
    EXPECT_EQ(at("900.0"), std::make_pair(17, 55));
    EXPECT_EQ(at("500.0"), std::make_pair(17, 173));
    for (int i = 0; i <= 10; ++i) {
        const int y = kTop + 30 * i;
        EXPECT_EQ(count(f.canvas.ops, [&](const Op& o) { return isLine(o, kLeft, y, kLeft - 10, y); }), 1) << i;
    }
    EXPECT_EQ(at("pulse (A-ms)"), std::make_pair(267, 376));
    EXPECT_EQ(at("T2* (ms)"), std::make_pair(kLeft, 10));
    EXPECT_EQ(at("legend: "), std::make_pair(17, 406));
    EXPECT_EQ(at("FID1 "), std::make_pair(97, 406));
}

TEST(DrawGraph, TickStepsFallBackWithTheRoomAvailable) {
    // "200.0" is 50 units wide: a span fits when span - 0.35u = span - 7 >= 50.
    struct Case {
        int plotWidth;
        int xNumbers;
    };
    for (const Case c : {Case{600, 11}, Case{500, 6}, Case{200, 3}, Case{100, 2}}) {
        Fixture f(DrawMode::Bitmap, c.plotWidth + 107, kH);
        f.kind(kFid1T2StarQ, {0, 200, 0, 1000});
        f.draw(kFid1T2StarQ);
        EXPECT_EQ(count(f.canvas.ops, [](const Op& o) { return o.kind == Op::Text && o.y1 == 346; }),
                  c.xNumbers) << c.plotWidth;
    }
    // The y axis depends only on the plot height: a tenth of it must reach 1.35u = 27.
    struct YCase {
        int tenth;
        int yNumbers;
    };
    for (const YCase c : {YCase{30, 11}, YCase{20, 6}, YCase{10, 3}, YCase{5, 2}}) {
        Fixture f(DrawMode::Bitmap, kW, 136 + 10 * c.tenth);
        f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
        f.draw(kFid1T2StarQ);
        // y numbers end u/2 left of the axis
        EXPECT_EQ(count(f.canvas.ops, [](const Op& o) {
                      return o.kind == Op::Text && o.x1 + 10 * static_cast<int>(o.text.size()) == kLeft - 10;
                  }),
                  c.yNumbers) << c.tenth;
    }
}

TEST(DrawGraph, SmallXRangesUseExponentNumbers) {
    Fixture f(DrawMode::Bitmap, 1107, kH);
    f.kind(kFid1T2StarQ, {0.05f, 0.4f, 0, 1000});
    f.draw(kFid1T2StarQ);
    EXPECT_GE(f.canvas.indexOfText("5.0e-2"), 0);
    EXPECT_GE(f.canvas.indexOfText("4.0e-1"), 0);
    EXPECT_LT(f.canvas.indexOfText("0.1"), 0);

    Fixture g;
    g.kind(kFid1T2StarQ, {0, 200, 0, 1000});
    g.draw(kFid1T2StarQ);
    EXPECT_GE(g.canvas.indexOfText("200.0"), 0);
}

TEST(AxisText, ExponentNumbers) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {{0.05, 1, "5.0e-2"},   {0.4, 1, "4.0e-1"},    {0, 1, "0.0e+0"},
                          {-0.085, 1, "-8.5e-2"}, {9.96, 1, "1.0e+1"},   {0.0996, 2, "9.96e-2"},
                          {1234, 2, "1.23e+3"},  {0.125, 1, "1.3e-1"},   {-1e-12, 2, "-1.00e-12"}};
    for (const Case& c : cases) EXPECT_EQ(formatExponent(c.value, c.decimals), c.text) << c.value;
}

TEST(DrawGraph, OnePointOrNoneDrawsAxesButNoCurve) {
    for (int n : {0, 1}) {
        Fixture f;
        f.kind(kFid1AmplitudeQ, {0, 20, 0, 1000});
        for (int c = 0; c < 3; ++c) f.points(kFid1AmplitudeQ, c, std::vector<float>(n, 5.0f), std::vector<float>(n, 500.0f));
        f.draw(kFid1AmplitudeQ);
        const auto& ops = f.canvas.ops;
        EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Ellipse; }), 0) << n;
        EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Rect && o.brush != kWhite; }), 0) << n;
        EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Line && o.pen == kRed; }), 0) << n;
        EXPECT_GE(f.canvas.indexOfText("20.0"), 0) << n;
        EXPECT_EQ(count(ops, [](const Op& o) { return isLine(o, 0, 0, kW, 0); }), 1) << n;
    }
}

TEST(DrawGraph, SegmentsLeavingThePlotAreDroppedOnPaperAndInBitmaps) {
    // Points (5, 500), (10, 5000) and (15, 600); the middle one lies far above the plot. The
    // plot is 500 x 300 in a bitmap, 500 x 310 on paper, 490 x 280 on screen.
    struct Case {
        DrawMode mode;
        int x[3], y[3];
    };
    const Case cases[] = {{DrawMode::Bitmap, {202, 327, 452}, {186, -1164, 156}},
                          {DrawMode::Printer, {202, 327, 452}, {191, -1204, 160}},
                          {DrawMode::Screen, {199, 322, 444}, {176, -1084, 148}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Fixture f(c.mode);
        f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
        f.points(kFid1T2StarQ, 0, {5, 10, 15}, {500, 5000, 600});
        f.draw(kFid1T2StarQ);
        const auto& ops = f.canvas.ops;
        const int markers = count(ops, [](const Op& o) { return o.kind == Op::Rect && o.brush == kBlack; });
        const int first = count(ops, [&](const Op& o) { return isLine(o, c.x[0], c.y[0], c.x[1], c.y[1]); });
        const int second = count(ops, [&](const Op& o) { return isLine(o, c.x[1], c.y[1], c.x[2], c.y[2]); });
        const bool screen = c.mode == DrawMode::Screen;
        EXPECT_EQ(markers, screen ? 3 : 2);
        EXPECT_EQ(first, screen ? 1 : 0);
        EXPECT_EQ(second, screen ? 1 : 0);
    }
}

TEST(DrawGraph, ScreenCoordinatesAreClampedAndMarginsPainted) {
    Fixture f(DrawMode::Screen);
    f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    f.points(kFid1T2StarQ, 0, {5, 10}, {500, 1e7f});
    f.draw(kFid1T2StarQ);
    const auto& ops = f.canvas.ops;
    EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Line && o.y2 == -3000 && o.x2 == 322; }), 1);
    // Four white margins and the scroll indicators exist only on screen.
    EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Rect && o.brush == kWhite; }), 5);
    EXPECT_EQ(count(ops, [](const Op& o) { return o.kind == Op::Rect && o.brush == 0xF0F0F0; }), 2);

    Fixture b;
    b.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    b.draw(kFid1T2StarQ);
    EXPECT_EQ(count(b.canvas.ops, [](const Op& o) { return o.kind == Op::Rect && o.brush == 0xF0F0F0; }), 0);

    Fixture p(DrawMode::Printer);
    p.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    p.draw(kFid1T2StarQ);
    // On paper the plot is not filled (the paper is white already).
    EXPECT_EQ(count(p.canvas.ops, [](const Op& o) { return o.kind == Op::Rect && o.brush == kWhite; }), 0);
}

TEST(DrawGraph, GuideLinesAreDashedAtTheGuideLevel) {
    auto dashed = [](const Fixture& f) {
        std::vector<std::pair<int, int>> out;  // (x1, y) of each dashed line
        for (const Op& o : f.canvas.ops) {
            if (o.kind == Op::Line && o.style == PenStyle::Dashed) {
                EXPECT_EQ(o.y1, o.y2);
                EXPECT_EQ(o.x2, 576);
                out.emplace_back(o.x1, o.y1);
            }
        }
        return out;
    };
    // Kind 0 has both lines: "-4000.0" puts the axis at 87; py(+-3960) = 37.5 and 334.5.
    Fixture both;
    both.kind(kFid1XY, {0, 200, -4000, 4000});
    both.draw(kFid1XY);
    EXPECT_EQ(dashed(both), (std::vector<std::pair<int, int>>{{88, 37}, {88, 334}}));
    // Kind 1 has the upper line only: py(3960) = 36 + 300 / 4000 * 40 = 39.
    Fixture upper;
    upper.kind(kFid1Amplitude, {0, 200, 0, 4000});
    upper.draw(kFid1Amplitude);
    EXPECT_EQ(dashed(upper), (std::vector<std::pair<int, int>>{{78, 39}}));
    // A guide level above the view is dropped.
    Fixture above;
    above.kind(kFid1Amplitude, {0, 200, 0, 1000});
    above.draw(kFid1Amplitude);
    EXPECT_TRUE(dashed(above).empty());
}

TEST(Markers, ShapeByCurveAndNoneFromCurveFour) {
    struct Case {
        int curve;
        int rects, ellipses, lines;
    };
    for (const Case c : {Case{0, 1, 0, 0}, Case{1, 0, 1, 0}, Case{2, 2, 0, 0}, Case{3, 0, 0, 4},
                         Case{4, 0, 0, 0}, Case{9, 0, 0, 0}}) {
        RecordingCanvas canvas;
        drawMarker(canvas, c.curve, 100, 50, 5);
        EXPECT_EQ(static_cast<int>(canvas.filter(Op::Rect).size()), c.rects) << c.curve;
        EXPECT_EQ(static_cast<int>(canvas.filter(Op::Ellipse).size()), c.ellipses) << c.curve;
        EXPECT_EQ(static_cast<int>(canvas.filter(Op::Line).size()), c.lines) << c.curve;
    }
    RecordingCanvas canvas;
    drawMarker(canvas, 2, 100, 50, 5);
    EXPECT_TRUE(canvas.ops[0].x1 == 95 && canvas.ops[0].y1 == 49 && canvas.ops[0].x2 == 105 && canvas.ops[0].y2 == 51);
    EXPECT_EQ(markerHalfSize(DrawTarget{nullptr, 0, 0, 607, 436, DrawMode::Bitmap, false}), 7);
    EXPECT_EQ(markerHalfSize(DrawTarget{nullptr, 0, 0, 100, 100, DrawMode::Bitmap, false}), 2);
}

TEST(Markers, NoMarkerOnCurveFourEvenWithItsFlagSet) {
    Fixture f;
    GraphKind& g = f.kind(kStackedSignals, {0, 20, 0, 1000});
    for (auto& m : g.markers) m = 1;
    for (auto& l : g.lines) l = 0;
    ASSERT_TRUE(setKindCurveCount(f.m, kStackedSignals, 5));
    for (int c = 0; c < 5; ++c) f.points(kStackedSignals, c, {5, 15}, {500, 600});
    f.draw(kStackedSignals);
    // Curves 0, 2 draw filled rectangles (1 and 2 per point), 1 an ellipse, 3 outlines, 4 nothing.
    EXPECT_EQ(static_cast<int>(f.canvas.filter(Op::Ellipse).size()), 2);
    EXPECT_EQ(count(f.canvas.ops, [](const Op& o) { return o.kind == Op::Rect && o.brush != kWhite; }), 2 * 1 + 2 * 2);
}

TEST(ColourBars, BarsInTheRampColourClampedToThePlot) {
    Fixture f;
    f.kind(kInversionResults, {0, 20, -10, 0});
    // Bars: 0 .. -4 m with 10 % (T2* 50, below the scale), -4 .. -8 m with 40 % (past xmax).
    f.points(kInversionResults, 0, {10, 40, 0}, {0, -4, -8});
    f.points(kInversionResults, 1, {10, 40, 0}, {50, 350, 350});
    f.draw(kInversionResults);
    const GraphKind& g = f.m.kind(kInversionResults);
    const auto bars = f.canvas.filter(Op::Rect);
    auto bar = [&](Colour c) {
        for (const Op& o : bars) if (o.brush == c && o.y1 != o.y2 && o.x1 == 67) return o;
        return Op{};
    };
    const Op low = bar(rampColour(g, 100));  // below the minimum: the minimum's colour
    // "-10.0" puts the axis at 67; 510 units for 20 %.
    EXPECT_EQ(low.x2, 67 + 255);
    EXPECT_EQ(low.y1, 36);
    EXPECT_EQ(low.y2, 156);
    const Op wide = bar(rampColour(g, 350));
    EXPECT_EQ(wide.x2, 577);  // clamped to the right edge of the plot
    EXPECT_EQ(wide.y1, 156);
    EXPECT_EQ(wide.y2, 276);
    EXPECT_LT(f.canvas.indexOfText("legend: "), 0);
    EXPECT_GE(f.canvas.indexOfText("T2* : 100"), 0);
    EXPECT_GE(f.canvas.indexOfText(" >600 ms"), 0);
    // The colour legend: ten boxes from the minimum's colour to the maximum's.
    EXPECT_EQ(count(bars, [&](const Op& o) { return o.y1 == kH - 6 && o.y2 == kH - 26; }), 10);
    EXPECT_EQ(count(bars, [&](const Op& o) { return o.y1 == kH - 6 && o.brush == rampColour(g, 600); }), 1);

    f.m.target.t1Colours = true;
    f.canvas.ops.clear();
    f.draw(kInversionResults);
    EXPECT_GE(f.canvas.indexOfText("T1 : 100"), 0);
}

TEST(ColourBars, RampFromRedThroughYellowAndGreenToBlue) {
    GraphKind g = resetKind(kInversionResults);
    g.colourMin = 0;
    g.colourMax = 255;  // f = 1, mid = 127.5
    EXPECT_EQ(rampColour(g, 0), rgbColour(255, 51, 0));      // R 306 -> 255, G 408 - 357
    EXPECT_EQ(rampColour(g, -50), rampColour(g, 0));          // below the scale: its minimum
    EXPECT_EQ(rampColour(g, 127.5f), rgbColour(178, 255, 0)); // R 306 - 127.5, G 408 -> 255
    EXPECT_EQ(rampColour(g, 255), rgbColour(0, 102, 255));    // G 255 - 153, B 382.5 -> 255
    EXPECT_EQ(rampColour(g, 1000), rampColour(g, 255));
    EXPECT_EQ(rampColour(g, 200), rgbColour(0, 168, 250));    // G 255 - 87, B 382.5 - 132
}

TEST(AutoLimits, MarginsEmptyDataAndEqualPoints) {
    GraphKind g = resetKind(kFid1AmplitudeQ);
    g.pointCount = 0;
    autoLimits(g);
    EXPECT_EQ(g.view.xmin, 0.0f);
    EXPECT_EQ(g.view.xmax, 1.0f);
    EXPECT_EQ(g.view.ymin, 0.0f);
    EXPECT_EQ(g.view.ymax, 1.0f);

    g.pointCount = 3;
    for (int i = 0; i < 3; ++i) {
        g.x[static_cast<std::size_t>(i)] = 5;
        for (int c = 0; c < 3; ++c) g.yAt(c, i) = 950000;
    }
    autoLimits(g);
    EXPECT_EQ(g.view.xmin, -99995.0f);
    EXPECT_EQ(g.view.xmax, 100005.0f);
    EXPECT_EQ(g.view.ymin, 850000.0f);
    EXPECT_EQ(g.view.ymax, 999999.0f);  // 1050000 clamped

    g.x[0] = 0;
    g.x[2] = 100;
    g.yAt(2, 1) = -2e6f;
    autoLimits(g);
    EXPECT_EQ(g.view.xmin, -2.0f);
    EXPECT_EQ(g.view.xmax, 102.0f);
    EXPECT_EQ(g.view.ymin, -999999.0f);
    EXPECT_EQ(g.dataExtent.xmax, 102.0f);
    EXPECT_EQ(g.dataExtent.ymin, -999999.0f);

    // Colour bars: only the depths (row 0) set the y range.
    GraphKind b = resetKind(kInversionResults);
    b.pointCount = 2;
    b.x[0] = 0;
    b.x[1] = 50;
    b.yAt(0, 0) = 0;
    b.yAt(0, 1) = -50;
    b.yAt(1, 0) = 600;
    autoLimits(b);
    EXPECT_EQ(b.view.ymax, 1.0f);
    EXPECT_EQ(b.view.ymin, -51.0f);
}

TEST(PixelToData, InsideThePlotOnly) {
    Fixture f;
    f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    f.draw(kFid1T2StarQ);
    const GraphKind& g = f.m.kind(kFid1T2StarQ);
    const auto p = pixelToData(g, 327, 186);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 10.0f);
    EXPECT_FLOAT_EQ(p->y, 500.0f);
    EXPECT_FALSE(pixelToData(g, kLeft, 186));
    EXPECT_FALSE(pixelToData(g, 327, kBottom));
    EXPECT_TRUE(pixelToData(g, kLeft + 1, kBottom - 1));
}

TEST(CursorReadout, ShowsYAndXAndTheBarValue) {
    Fixture f(DrawMode::Screen);
    f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    f.draw(kFid1T2StarQ);
    f.canvas.ops.clear();
    drawCursorReadout(f.m, kFid1T2StarQ, 322, 176);  // screen plot: 490 x 280 from (77, 36)
    const auto texts = f.canvas.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Y=500.00");
    EXPECT_EQ(texts[0].x1, 17);
    EXPECT_EQ(texts[0].y1, 406);
    EXPECT_EQ(texts[1].text, "X=10.00");
    EXPECT_EQ(texts[1].x1, 17 + 80 + 17);
    EXPECT_EQ(f.canvas.ops[0].kind, Op::Rect);  // the old readout is cleared first
    EXPECT_EQ(f.canvas.ops[0].brush, kWhite);

    f.canvas.ops.clear();
    drawCursorReadout(f.m, kFid1T2StarQ, 10, 10);  // outside the plot: nothing
    EXPECT_TRUE(f.canvas.ops.empty());

    Fixture b(DrawMode::Bitmap);
    b.kind(kInversionResults, {0, 0.4f, -10, 0});
    b.points(kInversionResults, 0, {0.1f, 0.3f, 0}, {0, -4, -8});
    b.points(kInversionResults, 1, {0.1f, 0.3f, 0}, {150, 450, 450});
    b.draw(kInversionResults);
    b.canvas.ops.clear();
    // "-10.0" puts the axis at 67, 510 units for 0.4: x = 0.2 at 322; y = -5 m at 186.
    drawCursorReadout(b.m, kInversionResults, 322, 186);
    const auto bt = b.canvas.texts();
    ASSERT_EQ(bt.size(), 3u);
    EXPECT_EQ(bt[0].text, "Y=-5.00");
    EXPECT_EQ(bt[1].text, "X=2.00e-1");
    EXPECT_EQ(bt[2].text, "Z=450.0");
    EXPECT_EQ(b.canvas.filter(Op::Rect).size(), 0u);  // no clearing off screen
}

TEST(ZoomFrame, TogglesOddPixelsAndRestoresOnTheSecondCall) {
    RecordingCanvas c;
    c.setPixel(3, 1, kGreen);  // a curve pixel: left alone
    toggleZoomFrame(c, 6, 5, 0, 1);
    EXPECT_EQ(c.pixel(1, 1), kDarkRed);
    EXPECT_EQ(c.pixel(5, 5), kDarkRed);
    EXPECT_EQ(c.pixel(2, 1), kWhite);
    EXPECT_EQ(c.pixel(0, 3), kDarkRed);
    EXPECT_EQ(c.pixel(6, 3), kDarkRed);
    EXPECT_EQ(c.pixel(3, 1), kGreen);
    EXPECT_EQ(c.pixel(3, 3), kWhite);  // inside the frame
    toggleZoomFrame(c, 6, 5, 0, 1);
    for (const auto& [p, colour] : c.pixels) {
        EXPECT_EQ(colour, p == std::make_pair(3, 1) ? kGreen : kWhite) << p.first << "," << p.second;
    }
}

TEST(Legend, PairedLegendNamesSignalsAndFits) {
    Fixture f;
    f.kind(kStackedSignals, {0, 200, -300, 300});
    ASSERT_TRUE(setKindCurveCount(f.m, kStackedSignals, 6));
    f.m.kind(kStackedSignals).colours[3] = kRed;
    f.draw(kStackedSignals);
    const auto texts = f.canvas.texts();
    const auto legend = std::find_if(texts.begin(), texts.end(), [](const Op& o) { return o.text == "legend: "; });
    ASSERT_NE(legend, texts.end());
    ASSERT_EQ(texts.end() - legend, 3);
    EXPECT_EQ(legend[1].text, "signals, ");
    EXPECT_EQ(legend[1].font, kBlack);
    EXPECT_EQ(legend[2].text, "exp. fits");
    EXPECT_EQ(legend[2].font, kRed);
    EXPECT_EQ(legend[2].x1, 17 + 80 + 90);
}

TEST(Legend, PrinterLegendUsesFourFifthsOfTheFont) {
    Fixture f(DrawMode::Printer);
    f.canvas.setFontHeight(40);
    f.kind(kFid1T2StarQ, {0, 20, 0, 1000});
    f.draw(kFid1T2StarQ);
    for (const Op& o : f.canvas.texts()) {
        const bool legend = o.text == "legend: " || o.text == "FID1 ";
        EXPECT_EQ(o.fontHeight, legend ? 32 : 40) << o.text;  // 40 x 0.8 + 0.5, truncated
    }
    EXPECT_EQ(f.canvas.fontHeight(), 40);
}

}  // namespace
}  // namespace mrs::graphs
