#include "mrs/graphs/graph_render.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "mrs/graphs/axis_text.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::graphs {
namespace {

// Any light and mid grey will do for the system button colours of the scroll indicators.
constexpr Colour kButtonFace = 0xF0F0F0;
constexpr Colour kButtonShadow = 0xA0A0A0;

// Screen coordinates are clamped into this range before they reach the canvas; the white
// margins drawn afterwards cover whatever lies outside the plot.
constexpr float kScreenMin = -3000.0f;
constexpr float kScreenMax = 3800.0f;

int px(float v) { return truncToInt(static_cast<double>(v)); }

float clampScreen(float v) {
    if (std::isnan(v)) return v;
    return std::clamp(v, kScreenMin, kScreenMax);
}

void line(Canvas& c, float x0, float y0, float x1, float y1) {
    c.moveTo(px(x0), px(y0));
    c.lineTo(px(x1), px(y1));
}

void fill(Canvas& c, float x0, float y0, float x1, float y1) {
    c.rectangle(px(x0), px(y0), px(x1), px(y1));
}

// The border of a rectangle in the pen colour, leaving its inside as it is.
void outline(Canvas& c, float x0, float y0, float x1, float y1) {
    c.moveTo(px(x0), px(y0));
    c.lineTo(px(x1), px(y0));
    c.lineTo(px(x1), px(y1));
    c.lineTo(px(x0), px(y1));
    c.lineTo(px(x0), px(y0));
}

void penAndBrush(Canvas& c, Colour colour) {
    c.setPenColour(colour);
    c.setBrushColour(colour);
}

float width(Canvas& c, const std::string& text) { return static_cast<float>(c.textWidth(text)); }

void text(Canvas& c, float x, float y, const std::string& s) { c.textOut(px(x), px(y), s); }

// The plot rectangle and scales of one drawing.
struct Frame {
    float left, right, top, bottom;
    float sx, sy;
    float xmin, ymax;
    float px(float x) const { return left + sx * (x - xmin); }
    float py(float y) const { return top + sy * (ymax - y); }
    bool inside(float x, float y) const {
        return left < x && x < right && top < y && y < bottom;
    }
};

void scalesOf(const GraphKind& k, float& sx, float& sy) {
    const float dx = k.view.xmax - k.view.xmin;
    const float dy = k.view.ymax - k.view.ymin;
    if (dx == 0.0f || dy == 0.0f) {
        sx = 1.0f;
        sy = 1.0f;
    } else {
        sx = (k.plotRight - k.plotLeft) / dx;
        sy = (k.plotBottom - k.plotTop) / dy;
    }
}

// Light blue fill of the band between the 5 % and 95 % values of every layer, clipped to
// the plot rectangle.
constexpr Colour kBandFill = rgbColour(190, 215, 245);
constexpr Colour kBandEdge = rgbColour(90, 140, 210);
constexpr Colour kDepthMarkColour = rgbColour(200, 90, 0);

int clampPixel(float v, float lo, float hi) {
    return static_cast<int>(std::clamp(v, lo, hi));
}

void drawBand(Canvas& c, const GraphKind& k, const Frame& f) {
    if (k.band.empty()) return;
    c.setPenStyle(PenStyle::Solid);
    c.setBrushColour(kBandFill);
    c.setPenColour(kBandFill);
    for (const GraphKind::BandLayer& b : k.band) {
        const int x0 = clampPixel(f.px(std::min(b.low, b.high)), f.left + 1, f.right - 1);
        const int x1 = clampPixel(f.px(std::max(b.low, b.high)), f.left + 1, f.right - 1);
        const int y0 = clampPixel(f.py(b.top), f.top + 1, f.bottom - 1);
        const int y1 = clampPixel(f.py(b.bottom), f.top + 1, f.bottom - 1);
        if (y1 <= y0) continue;
        c.rectangle(x0, y0, std::max(x1, x0 + 1) + 1, y1 + 1);
    }
    // Its edges as steps, so that the band reads where it is narrower than a pixel too.
    c.setPenColour(kBandEdge);
    for (int side = 0; side < 2; ++side) {
        bool first = true;
        for (const GraphKind::BandLayer& b : k.band) {
            const int x = clampPixel(f.px(side == 0 ? b.low : b.high), f.left + 1, f.right - 1);
            const int y0 = clampPixel(f.py(b.top), f.top + 1, f.bottom - 1);
            const int y1 = clampPixel(f.py(b.bottom), f.top + 1, f.bottom - 1);
            if (first) {
                c.moveTo(x, y0);
                first = false;
            }
            c.lineTo(x, y0);
            c.lineTo(x, y1);
        }
    }
    c.setBrushColour(kWhite);
}

void drawDepthMark(Canvas& c, const GraphKind& k, const Frame& f) {
    if (!k.hasDepthMark) return;
    const float y = f.py(k.depthMark);
    if (!(f.top < y && y < f.bottom)) return;
    c.setPenColour(kDepthMarkColour);
    c.setPenStyle(PenStyle::Dashed);
    c.moveTo(static_cast<int>(f.left + 1), static_cast<int>(y));
    c.lineTo(static_cast<int>(f.right - 1), static_cast<int>(y));
    c.setPenStyle(PenStyle::Solid);
    const std::string text = formatFloat(static_cast<double>(-k.depthMark), "0.0");
    c.setFontColour(kDepthMarkColour);
    c.setBrushColour(kWhite);
    const int tw = c.textWidth("DOI " + text + " m");
    c.textOut(static_cast<int>(f.right) - tw - 4, static_cast<int>(y) - c.fontHeight() - 1,
              "DOI " + text + " m");
    c.setFontColour(kBlack);
}

void drawGrid(Canvas& c, const Frame& f, bool printer) {
    penAndBrush(c, kWhite);
    if (!printer) fill(c, f.left, f.top, f.right, f.bottom);
    c.setPenColour(kAqua);
    for (int k = 1; k <= 9; ++k) {
        const float x = f.left + static_cast<float>(k) * (f.right - f.left) * 0.1f;
        line(c, x, f.bottom - 1, x, f.top + 1);
    }
    for (int k = 1; k <= 9; ++k) {
        const float y = f.top + static_cast<float>(k) * (f.bottom - f.top) * 0.1f;
        line(c, f.left + 1, y, f.right - 1, y);
    }
    c.setPenColour(kBlack);
}

void drawCurves(Canvas& c, const GraphKind& k, const Frame& f, DrawMode mode, int markerSize) {
    const int n = std::min(k.pointCount, k.capacity);
    for (int curve = 0; curve < k.curveCount; ++curve) {
        const auto ci = static_cast<std::size_t>(curve);
        if (k.baselineLines) {
            c.setPenColour(k.baselineColour);
            const float yb = f.py(k.baselines[ci]);
            if (f.top < yb && yb < f.bottom) line(c, f.left + 1, yb, f.right - 1, yb);
        }
        penAndBrush(c, k.colours[ci]);
        const bool marker = k.markers[ci] != 0;
        const bool lineOn = k.lines[ci] != 0;
        for (int i = 0; i + 1 < n; ++i) {
            float x0 = f.px(k.x[static_cast<std::size_t>(i)]);
            float y0 = f.py(k.yAt(curve, i));
            float x1 = f.px(k.x[static_cast<std::size_t>(i + 1)]);
            float y1 = f.py(k.yAt(curve, i + 1));
            const bool last = i == n - 2;
            if (mode == DrawMode::Screen) {
                x0 = clampScreen(x0);
                y0 = clampScreen(y0);
                x1 = clampScreen(x1);
                y1 = clampScreen(y1);
                if (marker) {
                    drawMarker(c, curve, px(x0), px(y0), markerSize);
                    if (last) drawMarker(c, curve, px(x1), px(y1), markerSize);
                }
                if (lineOn) line(c, x0, y0, x1, y1);
            } else {
                // On paper and in a bitmap nothing outside the plot may be drawn: there is
                // no white margin painted over it afterwards.
                const bool in0 = f.inside(x0, y0);
                const bool in1 = f.inside(x1, y1);
                if (marker) {
                    if (in0) drawMarker(c, curve, px(x0), px(y0), markerSize);
                    if (last && in1) drawMarker(c, curve, px(x1), px(y1), markerSize);
                }
                if (lineOn && in0 && in1) line(c, x0, y0, x1, y1);
            }
        }
    }
}

// Kind 21: bar k spans depths Y0[k] .. Y0[k+1] and water contents 0 .. X[k], in the colour of
// its T2* (or T1) value Y1[k].
void drawColourBars(Canvas& c, const GraphKind& k, const Frame& f, DrawMode mode) {
    const int n = std::min(k.pointCount, k.capacity);
    for (int i = 0; i + 1 < n; ++i) {
        penAndBrush(c, rampColour(k, k.yAt(1, i)));
        float x0 = f.px(0.0f);
        float x1 = f.px(k.x[static_cast<std::size_t>(i)]);
        float y0 = f.py(k.yAt(0, i));
        float y1 = f.py(k.yAt(0, i + 1));
        if (mode == DrawMode::Screen) {
            x0 = clampScreen(x0);
            x1 = clampScreen(x1);
            y0 = clampScreen(y0);
            y1 = clampScreen(y1);
        } else {
            x0 = std::clamp(x0, f.left, f.right);
            x1 = std::clamp(x1, f.left, f.right);
            y0 = std::clamp(y0, f.top, f.bottom);
            y1 = std::clamp(y1, f.top, f.bottom);
        }
        fill(c, x0, y0, x1, y1);
    }
}

// Tick steps: ten intervals when they fit, else 5, 2 or 1.
struct TickSteps {
    int step;
    int count;
};

template <class Fits>
TickSteps tickSteps(Fits fits) {
    if (fits(1)) return {1, 10};
    if (fits(2)) return {2, 5};
    if (fits(5)) return {5, 2};
    return {10, 1};
}

std::string xNumber(float v, bool fixed) {
    return fixed ? formatFloat(static_cast<double>(v), "0.0")
                 : formatExponent(static_cast<double>(v), 1);
}

void drawAxes(Canvas& c, const GraphKind& k, const Frame& f, const DrawTarget& t, float u) {
    const float L = static_cast<float>(t.left), T = static_cast<float>(t.top);
    const float W = static_cast<float>(t.width), H = static_cast<float>(t.height);
    penAndBrush(c, kWhite);
    if (t.mode == DrawMode::Screen) {
        fill(c, L + 1, T + 1, f.left, T + H);
        fill(c, L + 1, T + 1, L + W, f.top);
        fill(c, L + 1, f.bottom, L + W, T + H);
        fill(c, f.right, T + 1, L + W, T + H);
    }
    c.setPenColour(kBlack);
    outline(c, L, T, L + W, T + H);
    outline(c, f.left, f.top, f.right, f.bottom);

    // X ticks and numbers.
    const float xmin = k.view.xmin, xmax = k.view.xmax;
    const bool fixed = std::fabs(xmin) >= 0.1f || std::fabs(xmax) >= 0.5f;
    const float g = (f.right - f.left) * 0.1f;
    const float wMin = width(c, xNumber(xmin, fixed));
    const float wMax = width(c, xNumber(xmax, fixed));
    const TickSteps xs = tickSteps([&](int s) {
        const float span = static_cast<float>(s) * g - 0.35f * u;
        return span >= wMin && span >= wMax;
    });
    for (int i = 0; i <= xs.count; ++i) {
        const float fi = static_cast<float>(i * xs.step);
        const float x = f.left + g * fi;
        line(c, x, f.bottom, x, f.bottom + 0.5f * u);
        const std::string s = xNumber(xmin + fi * (xmax - xmin) * 0.1f, fixed);
        text(c, x - width(c, s) / 2 - 0.5f * u, f.bottom + 0.5f * u, s);
    }

    // Y ticks and numbers.
    const float h = (f.bottom - f.top) * 0.1f;
    const float r = 1.35f * u;
    const TickSteps ys = tickSteps([&](int s) { return static_cast<float>(s) * h >= r; });
    for (int i = 0; i <= ys.count; ++i) {
        const float fi = static_cast<float>(i * ys.step);
        const float y = f.top + fi * h;
        line(c, f.left, y, f.left - 0.5f * u, y);
        const std::string s = formatFloat(
            static_cast<double>(k.view.ymax - fi * (k.view.ymax - k.view.ymin) * 0.1f), "0.0");
        text(c, f.left - width(c, s) - 0.5f * u, f.top - 0.5f * u + fi * (h - 0.5f), s);
    }

    // Captions.
    text(c, f.left + (f.right - f.left - width(c, k.xCaption)) * 0.5f, T + H - 3 * u, k.xCaption);
    text(c, f.left, T + 0.5f * u, k.yCaption);

    // Legend: each curve's text in its colour, one after another.
    if (k.colourBar) return;
    const int height = c.fontHeight();
    if (t.mode == DrawMode::Printer) c.setFontHeight(px(static_cast<float>(height) * 0.8f + 0.5f));
    float x = L + 0.85f * u;
    const float y = T + H - 1.5f * u;
    const std::string head = "legend: ";
    text(c, x, y, head);
    x += width(c, head);
    auto entry = [&](std::size_t legend, std::size_t colourOf) {
        if (legend >= k.legends.size() || colourOf >= k.colours.size()) return;
        c.setFontColour(k.colours[colourOf]);
        text(c, x, y, k.legends[legend]);
        x += width(c, k.legends[legend]);
    };
    if (k.pairedLegend) {
        entry(0, 0);
        entry(1, static_cast<std::size_t>(k.curveCount / 2));
    } else {
        for (int curve = 0; curve < k.curveCount; ++curve) {
            entry(static_cast<std::size_t>(curve), static_cast<std::size_t>(curve));
        }
    }
    c.setFontHeight(height);
    c.setFontColour(kBlack);
    c.setBrushColour(kWhite);
    c.setPenColour(kBlack);
}

void drawGuides(Canvas& c, const GraphKind& k, const Frame& f) {
    if (!k.guideLines) return;
    c.setPenColour(kBlack);
    c.setPenStyle(PenStyle::Dashed);
    const float y1 = f.py(k.guideLevel);
    const float y2 = f.py(-k.guideLevel);
    if (y1 > f.top) line(c, f.left + 1, y1, f.right - 1, y1);
    if (k.lowerGuide && y2 < f.bottom) line(c, f.left + 1, y2, f.right - 1, y2);
    c.setPenStyle(PenStyle::Solid);
    c.setPenColour(kBlack);
}

// Where the view lies within the data: a thumb in a strip right of the plot (y) and one
// below it (x), with a dark end where the view reaches past the data.
void drawScrollIndicators(Canvas& c, const GraphKind& k, const Frame& f, const DrawTarget& t,
                          float u) {
    const float L = static_cast<float>(t.left), T = static_cast<float>(t.top);
    const float W = static_cast<float>(t.width), H = static_cast<float>(t.height);
    const AxisLimits& d = k.dataExtent;
    const AxisLimits& v = k.view;
    const float ix = (d.xmax - d.xmin) == 0.0f ? 1.0f : (f.right - f.left) / (d.xmax - d.xmin);
    const float iy = (d.ymax - d.ymin) == 0.0f ? 1.0f : (f.bottom - f.top) / (d.ymax - d.ymin);

    const float sx1 = L + W - static_cast<float>(px(1.25f * u));
    const float sx2 = L + W - static_cast<float>(px(0.75f * u));
    penAndBrush(c, kButtonFace);
    float y1 = (d.ymax - v.ymax) * iy + f.top;
    float y2 = (d.ymax - v.ymin) * iy + f.top;
    if (y1 <= f.top) y1 = f.top + 1;
    if (y1 >= f.bottom) y1 = f.bottom;
    if (std::fabs(y2 - y1) < 5) y2 = y1 + 5;
    if (y2 <= f.top) y2 = f.top + 1;
    if (y2 >= f.bottom) y2 = f.bottom;
    fill(c, sx1, y1, sx2, y2);
    penAndBrush(c, kButtonShadow);
    if (v.ymax > d.ymax || v.ymin > d.ymax) fill(c, sx1, f.top + 1, sx2, f.top + 8);
    if (v.ymin < d.ymin || v.ymax < d.ymin) fill(c, sx1, f.bottom - 7, sx2, f.bottom);
    c.setPenColour(kBlack);
    outline(c, sx1, f.top, sx2, f.bottom);

    const float sy1 = T + H - static_cast<float>(px(4.0f * u));
    const float sy2 = T + H - static_cast<float>(px(3.5f * u));
    penAndBrush(c, kButtonFace);
    float x1 = (v.xmin - d.xmin) * ix + f.left;
    float x2 = (v.xmax - d.xmin) * ix + f.left;
    if (x1 <= f.left + 1) x1 = f.left + 1;
    if (x1 >= f.right) x1 = f.right;
    if (std::fabs(x2 - x1) < 5) x2 = x1 + 5;
    if (x2 <= f.left + 1) x2 = f.left + 1;
    if (x2 >= f.right) x2 = f.right;
    fill(c, x1, sy1, x2, sy2);
    penAndBrush(c, kButtonShadow);
    if (v.xmin < d.xmin || v.xmax < d.xmin) fill(c, f.left + 1, sy1, f.left + 8, sy2);
    if (v.xmax > d.xmax || v.xmin > d.xmax) fill(c, f.right - 6, sy1, f.right, sy2);
    c.setPenColour(kBlack);
    outline(c, f.left, sy1, f.right, sy2);

    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
    outline(c, 0, 0, L + W - 1, T + H - 1);
}

void drawColourLegend(Canvas& c, const GraphKind& k, const DrawTarget& t, float u) {
    const float L = static_cast<float>(t.left), T = static_cast<float>(t.top);
    const float W = static_cast<float>(t.width), H = static_cast<float>(t.height);
    const bool printer = t.mode == DrawMode::Printer;
    c.setBrushColour(kWhite);
    c.setPenColour(kBlack);
    const int height = c.fontHeight();
    if (printer) c.setFontHeight(px(static_cast<float>(height) * 0.8f + 0.5f));
    float a = L + 0.85f * u;
    const std::string head = std::string(t.t1Colours ? "T1 : " : "T2* : ") +
                             formatFloat(static_cast<double>(k.colourMin), "0");
    text(c, a, T + H - 1.5f * u, head);
    a += width(c, head) + 0.6f * u;
    const float limit = L + W - 0.5f * u;
    const float boxTop = printer ? T + H - 0.5f * u : T + H - 0.3f * u;
    const float boxBottom = printer ? T + H - 1.5f * u : T + H - 1.3f * u;
    for (int j = 0; j <= 9; ++j) {
        const float value =
            k.colourMin + static_cast<float>(j) * (k.colourMax - k.colourMin) / 9.0f;
        penAndBrush(c, rampColour(k, value));
        a = std::min(a, limit);
        const float right = std::min(a + 0.85f * u, limit);
        fill(c, a, boxTop, right, boxBottom);
        a += printer ? 0.65f * u : 0.85f * u;
    }
    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
    text(c, a + 0.4f * u, T + H - 1.5f * u,
         " >" + formatFloat(static_cast<double>(k.colourMax), "0") + " ms");
    c.setFontHeight(height);
}

}  // namespace

void drawGraph(GraphModel& m, int kind, int window) {
    if (!isValidKind(kind) || m.target.canvas == nullptr) return;
    GraphKind& k = m.kind(kind);
    DrawTarget& t = m.target;
    Canvas& c = *t.canvas;
    const float L = static_cast<float>(t.left), T = static_cast<float>(t.top);
    const float W = static_cast<float>(t.width), H = static_cast<float>(t.height);

    // 1. Layout in font units.
    c.setFontColour(kBlack);
    const float u = width(c, "ml");
    k.fontUnit = u;
    float left = L;
    float right = L + W - 2 * u;
    const float top = T + 1.8f * u;
    float bottom = T + H - 6 * u;
    if (t.mode == DrawMode::Printer) {
        right = L + W - 1.5f * u;
        bottom = T + H - 4.5f * u;
    } else if (t.mode == DrawMode::Bitmap) {
        right = L + W - 1.5f * u;
        bottom = T + H - 5 * u;
    }

    // 2. Automatic limits while the control bar is closed or the window follows the data.
    const bool autoFlag = isValidWindow(window) && m.slot(window).autoFlag;
    if (m.layout.controlBarState == kBarClosed || autoFlag) autoLimits(k);

    // 3. Room for the y numbers.
    const float w1 = width(c, formatFloat(static_cast<double>(k.view.ymax), "0.0")) + 0.85f * u;
    const float w2 = width(c, formatFloat(static_cast<double>(k.view.ymin), "0.0")) + 0.85f * u;
    left += std::max(w1, w2);
    k.plotLeft = left;
    k.plotRight = right;
    k.plotTop = top;
    k.plotBottom = bottom;

    // 5. Scales (the grid of step 4 needs the rectangle only).
    scalesOf(k, k.scaleX, k.scaleY);
    const Frame f{left, right, top, bottom, k.scaleX, k.scaleY, k.view.xmin, k.view.ymax};

    // 4. Plot background and grid.
    drawGrid(c, f, t.mode == DrawMode::Printer);

    // The band of the appraisal behind the curve.
    drawBand(c, k, f);

    // 6. / 7. Curves or colour bars.
    if (k.colourBar) {
        drawColourBars(c, k, f, t.mode);
    } else {
        drawCurves(c, k, f, t.mode, markerHalfSize(t));
    }

    drawDepthMark(c, k, f);

    // 8. Margins, frame, ticks, captions, legend.
    drawAxes(c, k, f, t, u);
    // 9. Guide lines.
    drawGuides(c, k, f);
    // 10. Scroll indicators.
    if (t.mode == DrawMode::Screen) drawScrollIndicators(c, k, f, t, u);
    // 11. Colour legend.
    if (k.colourBar) drawColourLegend(c, k, t, u);
    // 12.
    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
}

void autoLimits(GraphKind& k) {
    const int n = std::min(k.pointCount, k.capacity);
    float xmin = 1e9f, xmax = -1e9f;
    for (int i = 0; i < n; ++i) {
        const float v = k.x[static_cast<std::size_t>(i)];
        xmin = std::min(xmin, v);
        xmax = std::max(xmax, v);
    }
    float ymin = 1e9f, ymax = -1e9f;
    const int curves = k.colourBar ? std::min(1, k.curveCount) : k.curveCount;
    for (int c = 0; c < curves; ++c) {
        for (int i = 0; i < n; ++i) {
            const float v = k.yAt(c, i);
            ymin = std::min(ymin, v);
            ymax = std::max(ymax, v);
        }
    }
    auto widen = [](float& lo, float& hi) {
        float margin = 0.02f * std::fabs(hi - lo);
        if (margin == 0.0f) margin = 1e5f;
        lo -= margin;
        hi += margin;
    };
    // A band reaches beyond the curve where the data leave the value open.
    for (const GraphKind::BandLayer& b : k.band) {
        xmin = std::min({xmin, b.low, b.high});
        xmax = std::max({xmax, b.low, b.high});
    }
    widen(xmin, xmax);
    widen(ymin, ymax);
    for (float* v : {&xmin, &xmax, &ymin, &ymax}) {
        if (*v <= -1e6f) *v = -999999.0f;
        if (*v >= 1e6f) *v = 999999.0f;
    }
    if (!(ymax > ymin)) {
        ymin = 0;
        ymax = 1;
    }
    if (!(xmax > xmin)) {
        xmin = 0;
        xmax = 1;
    }
    k.view = {xmin, xmax, ymin, ymax};
    k.dataExtent = k.view;
}

std::optional<DataPoint> pixelToData(const GraphKind& k, float px_, float py_) {
    if (!(k.plotLeft < px_ && px_ < k.plotRight && k.plotTop < py_ && py_ < k.plotBottom)) {
        return std::nullopt;
    }
    float sx = 1, sy = 1;
    scalesOf(k, sx, sy);
    return DataPoint{k.view.xmin + (px_ - k.plotLeft) / sx, k.view.ymax - (py_ - k.plotTop) / sy};
}

void drawCursorReadout(GraphModel& m, int kind, int pxi, int pyi) {
    if (!isValidKind(kind) || m.target.canvas == nullptr) return;
    const GraphKind& k = m.kind(kind);
    const std::optional<DataPoint> p =
        pixelToData(k, static_cast<float>(pxi), static_cast<float>(pyi));
    if (!p) return;
    const DrawTarget& t = m.target;
    Canvas& c = *t.canvas;
    const float L = static_cast<float>(t.left), T = static_cast<float>(t.top);
    const float W = static_cast<float>(t.width), H = static_cast<float>(t.height);
    const float u = k.fontUnit;
    if (t.mode == DrawMode::Screen) {
        penAndBrush(c, kWhite);
        c.rectangle(px(0.85f * u - 2), px(T + H - 1), px(L + W - 2), px(T + H - 1.5f * u));
    }
    const float y = T + H - 1.5f * u;
    float b = 0.85f * u;
    const std::string ys = "Y=" + formatFloat(static_cast<double>(p->y), "0.00");
    text(c, b, y, ys);
    b += width(c, ys);
    const bool fixed = std::fabs(k.view.xmin) >= 0.1f || std::fabs(k.view.xmax) >= 0.5f;
    const std::string xs = "X=" + (fixed ? formatFloat(static_cast<double>(p->x), "0.00")
                                         : formatExponent(static_cast<double>(p->x), 2));
    text(c, b + 0.85f * u, y, xs);
    if (k.colourBar) {
        b += 0.85f * u + width(c, xs);
        float z = 0;
        const int n = std::min(k.pointCount, k.capacity);
        for (int i = 0; i + 1 < n; ++i) {
            if (k.yAt(0, i + 1) < p->y && p->y <= k.yAt(0, i)) {
                z = k.yAt(1, i);
                break;
            }
        }
        text(c, b + 0.85f * u, y, "Z=" + formatFloat(static_cast<double>(z), "0.0"));
    }
    c.setPenColour(kBlack);
    outline(c, 0, 0, L + W - 1, T + H - 1);
}

void toggleZoomFrame(Canvas& c, int x0, int y0, int x1, int y1) {
    auto toggle = [&c](int x, int y) {
        const Colour p = c.pixel(x, y);
        if (p == kWhite) {
            c.setPixel(x, y, kDarkRed);
        } else if (p == kDarkRed) {
            c.setPixel(x, y, kWhite);
        }
    };
    auto firstOdd = [](int v) { return (v % 2 != 0) ? v : v + 1; };
    for (int x = firstOdd(std::min(x0, x1)); x <= std::max(x0, x1); x += 2) {
        toggle(x, y0);
        toggle(x, y1);
    }
    for (int y = firstOdd(std::min(y0, y1)); y <= std::max(y0, y1); y += 2) {
        toggle(x0, y);
        toggle(x1, y);
    }
}

Colour rampColour(const GraphKind& k, float v) {
    const float mn = k.colourMin;
    const float mx = k.colourMax;
    if (!(mx > mn)) return kBlack;  // no scale to place the value on
    const float f = 255.0f / (mx - mn);
    v = std::isnan(v) ? mn : std::clamp(v, mn, mx);
    const float mid = mn + (mx - mn) * 0.5f;
    float r = 0, g = 0, b = 0;
    if (v > mid) {
        r = 0;
        g = 255.0f - 1.2f * f * (v - mid);
        b = 1.5f * 255.0f - 2.4f * f * (mx - v);
    } else {
        r = 1.2f * 255.0f - f * (v - mn);
        g = 1.6f * 255.0f - 2.8f * f * (mid - v);
        b = 0;
    }
    auto component = [](float c) { return px(std::clamp(c, 0.0f, 255.0f)); };
    return rgbColour(component(r), component(g), component(b));
}

int markerHalfSize(const DrawTarget& t) {
    const double w = t.width, h = t.height;
    return std::max(2, truncToInt(0.01 * std::sqrt(w * w + h * h)));
}

void drawMarker(Canvas& c, int curve, int x, int y, int d) {
    switch (curve) {
        case 0:
            c.rectangle(x - d, y - d, x + d, y + d);
            break;
        case 1:
            c.ellipse(x - d, y - d, x + d, y + d);
            break;
        case 2:
            c.rectangle(x - d, y - 1, x + d, y + 1);
            c.rectangle(x - 1, y - d, x + 1, y + d);
            break;
        case 3:
            c.moveTo(x - d, y - d);
            c.lineTo(x + d, y - d);
            c.lineTo(x + d, y + d);
            c.lineTo(x - d, y + d);
            c.lineTo(x - d, y - d);
            break;
        default:
            break;  // curves 4 and above carry no marker
    }
}

}  // namespace mrs::graphs
