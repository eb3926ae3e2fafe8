// The 27 graph kinds of the inversion program: what each shows (captions, legends, colours,
// markers and lines per curve), its data (X values shared by all curves, a Y row per
// curve), its view, memory and automatic limits, and the values its last drawing left
// (plot rectangle, font unit, scales) for the mouse. The data belong to the kind, not to a
// window: every window that shows a kind shows the same curves.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mrs/canvas.h"

namespace mrs::graphs {

inline constexpr int kKindCount = 27;

// Kinds the loaders and the default configuration refer to by number.
enum KindId : int {
    kFid1XY = 0, kFid1Amplitude = 1, kFid1Phase = 2, kFid1AmplitudeQ = 3, kFid1T2StarQ = 4,
    kFid1PhaseQ = 5, kFrequencyQ = 6, kAmbientNoiseQ = 7, kT1Inversion = 8, kFid2XY = 9,
    kFid2Amplitude = 10, kFid2Phase = 11, kT1Q = 12, kEchoXY = 13, kEchoAmplitude = 14,
    kEchoPhase = 15, kEchoAmplitudeQ = 16, kEchoDecayQ = 17, kEchoPhaseQ = 18,
    kWaterContentZ = 19, kT2StarZ = 20, kInversionResults = 21, kStackedSignals = 22,
    kT1Z = 23, kPermeabilityZ = 24, kMeanSignalsQ = 25, kTransmissivityZ = 26
};

struct AxisLimits {
    float xmin = 0;
    float xmax = 0;
    float ymin = 0;
    float ymax = 0;
};

struct GraphKind {
    std::string xCaption;              // at most 63 characters
    std::string yCaption;              // at most 63 characters
    std::vector<std::string> legends;  // per curve, at most 31 characters
    std::string title;                 // at most 63 characters; the caption of its windows

    int curveCount = 0;
    int pointCount = 0;  // valid points of every curve
    int capacity = 0;    // points a curve can hold; also the row stride of y

    bool guideLines = false;    // dashed lines at +guideLevel (and -guideLevel with lowerGuide)
    bool lowerGuide = false;
    bool colourBar = false;     // kind 21: x = water content, y row 0 = depths, row 1 = colour
    bool pairedLegend = false;  // kind 22: one legend for the signals, one for the fits
    bool baselineLines = false;
    std::vector<std::uint8_t> markers;  // per curve
    std::vector<std::uint8_t> lines;    // per curve
    float guideLevel = 0;

    // Left by the last drawing (device units).
    float plotLeft = 0, plotRight = 0, plotTop = 0, plotBottom = 0;
    float fontUnit = 0;  // text width of "ml"
    float scaleX = 1, scaleY = 1;

    // Colour scale of the colour bars (T2* or T1 in ms).
    std::array<int, 6> rampEnds{0, 255, 0, 255, 0, 255};
    float colourMax = 0;
    float colourMin = 0;

    AxisLimits view;
    AxisLimits memory;      // "m+" stores the view here, "m-" restores it
    AxisLimits dataExtent;  // from the last automatic limits

    std::vector<float> x;          // capacity + 1
    std::vector<float> y;          // (capacity + 1) x (curve rows); point i of curve c at c * capacity + i
    std::vector<float> baselines;  // per curve
    std::vector<Colour> colours;   // per curve
    Colour baselineColour = kBlack;

    // Uncertainty band of a depth profile (the appraisal of the inversion): per layer its
    // depths (negative, as the curve's) and the 5 % and 95 % values, drawn behind the curve;
    // and the depth of investigation (negative), drawn as a dashed line when hasDepthMark.
    struct BandLayer {
        float top = 0, bottom = 0, low = 0, high = 0;
    };
    std::vector<BandLayer> band;
    bool hasDepthMark = false;
    float depthMark = 0;

    // Curves the arrays were sized for; the curve count never exceeds it.
    int curveRows() const { return static_cast<int>(colours.size()) - 1; }
    float& yAt(int curve, int i) { return y[static_cast<std::size_t>(curve * capacity + i)]; }
    float yAt(int curve, int i) const { return y[static_cast<std::size_t>(curve * capacity + i)]; }
};

// The kind's entry in the "Graphics" menu of the main window.
struct KindMenuItem {
    const char* name;     // control name, "GrXY1"
    const char* caption;  // "X,Y  FID1(t) "
    bool enabled;
    bool defaultRoll;     // checked at design: member of the default roll
};

const KindMenuItem& kindMenuItem(int kind);

// The kind at its reset values with its arrays allocated: X capacity + 1, Y
// (capacity + 1) x (curve count + 1), baselines and colours curve count + 1, all 0 except
// the colours.
GraphKind resetKind(int kind);

bool isValidKind(int kind);

}  // namespace mrs::graphs
