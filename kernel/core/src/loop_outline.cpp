#include "mrs/kernel/loop_outline.h"

#include <algorithm>
#include <cmath>

#include "mrs/edit_number.h"
#include "mrs/kernel/kernel_constants.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::kernel {
namespace {

constexpr int kSlotPoints = 50;

int segmentsOf(int loopType) {
    switch (loopType) {
        case 1: return 30;
        case 2: return 4;
        case 3: return 32;
        case 4: return 9;
        default: return 0;
    }
}

// Turning clockwise on the map by g: E' = cos g E + sin g N, N' = -sin g E + cos g N.
MapPoint turned(MapPoint p, double g) {
    return {std::cos(g) * p.east + std::sin(g) * p.north,
            -std::sin(g) * p.east + std::cos(g) * p.north};
}

}  // namespace

int outlinePointCount(int loopType) {
    int s = segmentsOf(loopType);
    return s == 0 ? 0 : s + 1;
}

void BuildOutline(LoopOutline& outline, int slot, const LoopSpec& loop) {
    const int type = truncToInt(loop[LoopSpec::Type]);
    const double size = loop[LoopSpec::Size];
    const double a = size / 2.0;
    const double h = size * std::sqrt(2.0) / 2.0;
    const double b = loop[LoopSpec::Separation] / 2.0;
    std::vector<MapPoint> p;
    switch (type) {
        case 1:
            for (int i = 0; i <= 30; ++i) {
                p.push_back({a * std::cos(2 * kPi * i / 30), a * std::sin(2 * kPi * i / 30)});
            }
            break;
        case 2: p = {{-h, 0}, {0, h}, {h, 0}, {0, -h}, {-h, 0}}; break;
        case 3:
            for (int i = 0; i <= 15; ++i) {
                p.push_back({a * (std::cos(2 * kPi * i / 15) - 1) - b, a * std::sin(2 * kPi * i / 15)});
            }
            p.push_back({b, 0});
            for (int i = 0; i <= 15; ++i) {
                double g = 2 * kPi * i / 15 - kPi;
                p.push_back({b + a * (std::cos(g) + 1), a * std::sin(g)});
            }
            break;
        case 4:
            p = {{b, 0},      {h + b, -h},  {2 * h + b, 0},  {h + b, h},  {b, 0},
                 {-b, 0},     {-h - b, -h}, {-2 * h - b, 0}, {-h - b, h}, {-b, 0}};
            break;
        default: break;
    }
    const double azimuth = loop[LoopSpec::Azimuth] * kDegToRad;
    const std::size_t offset = static_cast<std::size_t>(slot) * kSlotPoints;
    for (std::size_t i = 0; i < kSlotPoints; ++i) {
        outline.east[offset + i] = 0.0;
        outline.north[offset + i] = 0.0;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        MapPoint q = p[i];
        if (type == 3 || type == 4) q = turned(q, 90.0 * kDegToRad);
        if (type != 1) q = turned(q, azimuth);
        outline.east[offset + i] = q.east + loop[LoopSpec::ShiftEast];
        outline.north[offset + i] = q.north + loop[LoopSpec::ShiftNorth];
    }
    outline.points[static_cast<std::size_t>(slot)] = static_cast<int>(p.size());
}

std::vector<MapPoint> outlineDots(const LoopOutline& outline, int slot, int loopType) {
    std::vector<MapPoint> dots;
    // A type without a shape draws nothing, whatever points the slot still holds.
    const int segments = segmentsOf(loopType);
    if (segments == 0) return dots;
    const int points = std::min(outline.points[static_cast<std::size_t>(slot)], segments + 1);
    if (points < 1) return dots;
    const int perSegment = (32 / segments) * 50;
    const std::size_t offset = static_cast<std::size_t>(slot) * kSlotPoints;
    for (int i = 0; i + 1 < points; ++i) {
        MapPoint from{outline.east[offset + static_cast<std::size_t>(i)], outline.north[offset + static_cast<std::size_t>(i)]};
        MapPoint to{outline.east[offset + static_cast<std::size_t>(i) + 1], outline.north[offset + static_cast<std::size_t>(i) + 1]};
        for (int j = 0; j < perSegment; ++j) {
            double t = static_cast<double>(j) / perSegment;
            dots.push_back({from.east + t * (to.east - from.east), from.north + t * (to.north - from.north)});
        }
    }
    const std::size_t last = offset + static_cast<std::size_t>(points - 1);
    dots.push_back({outline.east[last], outline.north[last]});
    return dots;
}

AxisRange outlineAxisRange(const std::vector<MapPoint>& dots) {
    if (dots.empty()) return {};
    double lo = dots[0].east, hi = dots[0].east;
    for (const MapPoint& d : dots) {
        lo = std::min({lo, d.east, d.north});
        hi = std::max({hi, d.east, d.north});
    }
    return {lo - 0.08 * std::fabs(lo), hi + 0.08 * std::fabs(hi)};
}

LoopDialogForm showLoop(const LoopSpec& loop) {
    LoopDialogForm form;
    int type = truncToInt(loop[LoopSpec::Type]);
    if (type >= 1 && type <= 4) form.CBTx = kLoopTypeItems[static_cast<std::size_t>(type - 1)];
    form.ETxSize = shortestText(loop[LoopSpec::Size]);
    form.ETxDirect = shortestText(loop[LoopSpec::Azimuth]);
    form.ETxTurns = shortestText(loop[LoopSpec::Turns]);
    form.ETxLSepar = shortestText(loop[LoopSpec::Separation]);
    return form;
}

std::string validateLoopDialog(const LoopDialogForm& form, LoopSpec& working, LoopSpec& receiver) {
    int type = 0;
    for (std::size_t i = 0; i < kLoopTypeItems.size(); ++i) {
        if (form.CBTx == kLoopTypeItems[i]) type = static_cast<int>(i) + 1;
    }
    if (type == 0) return kSelectTxLoopMessage;
    working[LoopSpec::Type] = type;

    struct Check {
        const std::string& text;
        std::size_t slot;
        double lo, hi;
        const char* message;
    };
    const Check checks[] = {
        {form.ETxSize, LoopSpec::Size, kMinLoopSizeM, kMaxLoopSizeM, kTxSizeMessage},
        {form.ETxDirect, LoopSpec::Azimuth, -360, 360,
         "Tx azimuth is wrong (-360\u00b0 < azimuth < 360\u00b0)"},
        {form.ETxTurns, LoopSpec::Turns, kMinTurns, kMaxTurns, kTxTurnsMessage},
        {form.ETxLSepar, LoopSpec::Separation, -1000, 1000,
         "Tx: separation between the parts of 8 is wrong (-1000m < separation < 1000m)"},
    };
    for (const Check& c : checks) {
        std::optional<double> value = editTextToFloat(c.text);
        if (!value) return notAValidFloatMessage(c.text);
        if (*value < c.lo || *value > c.hi) return c.message;
        working[c.slot] = *value;
    }
    receiver[LoopSpec::Type] = 0;
    return "";
}

}  // namespace mrs::kernel
