#include "mrs/graphs/graph_controls.h"

#include <cmath>

#include "mrs/graphs/axis_text.h"
#include "mrs/graphs/graph_render.h"
#include "mrs/text_format.h"

namespace mrs::graphs {
namespace {

void clampAxis(float& lo, float& hi) {
    for (float* v : {&lo, &hi}) {
        if (*v <= -1e6f) *v = -kLimitMax;
        if (*v >= 1e6f) *v = kLimitMax;
    }
    if (hi <= lo) {
        lo = 0;
        hi = 1;
    }
}

void zoomAxis(float& lo, float& hi, bool widen) {
    const float r = hi - lo;
    if (lo != 0.0f) {
        lo += widen ? -0.1f * r : 0.1f * r;
        hi += widen ? 0.1f * r : -0.1f * r;
    } else {
        hi *= widen ? 1.2f : 0.8f;
    }
    clampAxis(lo, hi);
}

void shiftAxis(float& lo, float& hi, float direction) {
    const float r = hi - lo;
    lo += direction * 0.1f * r;
    hi += direction * 0.1f * r;
    clampAxis(lo, hi);
}

}  // namespace

void zoomView(GraphKind& k, ZoomButton b) {
    AxisLimits& v = k.view;
    switch (b) {
        case ZoomButton::XPlus: zoomAxis(v.xmin, v.xmax, true); break;
        case ZoomButton::XMinus: zoomAxis(v.xmin, v.xmax, false); break;
        case ZoomButton::YPlus: zoomAxis(v.ymin, v.ymax, true); break;
        case ZoomButton::YMinus: zoomAxis(v.ymin, v.ymax, false); break;
    }
}

void shiftView(GraphKind& k, ShiftButton b) {
    AxisLimits& v = k.view;
    switch (b) {
        case ShiftButton::Up: shiftAxis(v.ymin, v.ymax, 1); break;
        case ShiftButton::Down: shiftAxis(v.ymin, v.ymax, -1); break;
        case ShiftButton::Left: shiftAxis(v.xmin, v.xmax, -1); break;
        case ShiftButton::Right: shiftAxis(v.xmin, v.xmax, 1); break;
    }
}

OutsideCode outsideCode(const GraphKind& k, float x, float y) {
    OutsideCode code = kInside;  // a later test overrides an earlier one
    if (x < k.plotLeft) code = kLeftOfPlot;
    if (x > k.plotRight) code = kRightOfPlot;
    if (y < k.plotTop) code = kAbovePlot;
    if (y > k.plotBottom) code = kBelowPlot;
    return code;
}

void edgeScroll(GraphKind& k, int outside) {
    AxisLimits& v = k.view;
    const float c = (v.xmax - v.xmin) * 0.01f;
    const float f = (v.ymax - v.ymin) * 0.01f;
    switch (outside) {
        case kLeftOfPlot:
            v.xmin -= c;
            v.xmax -= c;
            if (v.xmin < -kLimitMax) {
                v.xmin = -kLimitMax;
                v.xmax = v.xmin + c;
            }
            break;
        case kRightOfPlot:
            v.xmin += c;
            v.xmax += c;
            if (v.xmax > kLimitMax) {
                v.xmax = kLimitMax;
                v.xmin = v.xmax - c;
            }
            break;
        case kAbovePlot:
            v.ymin += f;
            v.ymax += f;
            if (v.ymax > kLimitMax) {
                v.ymax = kLimitMax;
                v.ymin = v.ymax - f;
            }
            break;
        case kBelowPlot:
            v.ymin -= f;
            v.ymax -= f;
            if (v.ymin < -kLimitMax) {
                v.ymin = -kLimitMax;
                v.ymax = v.ymin + f;
            }
            break;
        default:
            break;
    }
}

bool zoomToFrame(GraphKind& k, int startX, int startY, int endX, int endY) {
    if (std::abs(startX - endX) <= 9 || std::abs(startY - endY) <= 9) return false;
    float sx = 1, sy = 1;
    const float dx = k.view.xmax - k.view.xmin, dy = k.view.ymax - k.view.ymin;
    if (dx != 0.0f && dy != 0.0f) {
        sx = (k.plotRight - k.plotLeft) / dx;
        sy = (k.plotBottom - k.plotTop) / dy;
    }
    auto dataX = [&](int p) { return k.view.xmin + (static_cast<float>(p) - k.plotLeft) / sx; };
    auto dataY = [&](int p) { return k.view.ymax - (static_cast<float>(p) - k.plotTop) / sy; };
    const int leftPx = std::min(startX, endX), rightPx = std::max(startX, endX);
    const int lowerPx = std::max(startY, endY), upperPx = std::min(startY, endY);
    AxisLimits v = k.view;
    v.xmin = dataX(leftPx);
    v.xmax = dataX(rightPx);
    if (v.xmax == v.xmin) v.xmax = v.xmin + 0.1f;
    v.ymin = dataY(lowerPx);
    v.ymax = dataY(upperPx);
    if (v.ymax == v.ymin) v.ymax = v.ymin + 0.1f;
    k.view = v;
    return true;
}

int rollKind(const std::array<std::uint8_t, kKindCount>& flags, int current, int direction) {
    int k = isValidKind(current) ? current : 0;
    for (int step = 0; step < kKindCount; ++step) {
        k = (k + (direction < 0 ? kKindCount - 1 : 1)) % kKindCount;
        if (flags[static_cast<std::size_t>(k)] != 0) return k;
    }
    return 0;
}

std::string axesText(double value) {
    return std::fabs(value) > 0.1 ? formatFloat(value, "0.0") : formatExponent(value, 1);
}

double axesStep(double value) { return value == 0.0 ? 1.0 : 0.1 * std::fabs(value); }

double axesStepAfterRefusal(double value) { return std::fabs(value) >= 50.0 ? 10.0 : 1.0; }

std::optional<std::string> axesRefusal(const AxesValues& t) {
    const bool xWrong = !(t.xmax - t.xmin > 0);
    const bool yWrong = !(t.ymax - t.ymin > 0);
    bool tooLarge = false;
    for (double v : {t.xmin, t.xmax, t.ymin, t.ymax}) {
        if (!(std::fabs(std::trunc(v)) < 1e6)) tooLarge = true;
    }
    // The last message that applies, in the order they are tested.
    std::optional<std::string> message;
    if (tooLarge) message = kAxesTooLarge;
    if (xWrong) message = kAxesXOrder;
    if (yWrong) message = kAxesYOrder;
    if (xWrong && yWrong) message = kAxesBothOrder;
    return message;
}

}  // namespace mrs::graphs
