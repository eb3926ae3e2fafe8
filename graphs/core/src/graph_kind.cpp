#include "mrs/graphs/graph_kind.h"

#include <initializer_list>

namespace mrs::graphs {
namespace {

struct CurveSpec {
    const char* legend;
    Colour colour;
    bool marker;
    bool line;
};

enum Flags : unsigned {
    kNone = 0,
    kGuide = 1,        // G: guide line at +level
    kGuideBoth = 3,    // G2: guide lines at +level and -level
    kBaseline = 4,     // B
    kPaired = 8,       // P
    kColourBar = 16,   // C
};

struct KindSpec {
    KindMenuItem menu;
    const char* title;
    const char* xCaption;
    const char* yCaption;
    std::initializer_list<CurveSpec> curves;
    float xmin, xmax, ymin, ymax;
    int capacity, points;
    unsigned flags;
};

constexpr Colour K = kBlack, R = kRed, G = kGreen, B = kBlue;
constexpr bool M = true, L = true, o = false;

// Time kinds hold 522 samples per curve, pulse-moment and depth kinds 42 values, the
// colour bars 88 boundaries; these capacities are the limits of what a loader may store.
const KindSpec kSpecs[kKindCount] = {
    {{"GrXY1", "X,Y  FID1(t) ", true, false}, "FID1: X,Y(t)", "time (ms)", "amplitude (nV)",
     {{"signal X1, ", K, o, L}, {"signal Y1, ", R, o, L}, {"noise X, ", B, o, L}, {"noise Y", G, o, L}},
     0, 200, -4000, 4000, 522, 521, kGuideBoth | kBaseline},
    {{"GrA1", "amplitude FID1(t) ", true, false}, "FID1: E(t)", "time (ms)", "amplitude (nV)",
     {{"FID1, ", K, o, L}, {"noise ", R, o, L}},
     0, 200, 0, 4000, 522, 521, kGuide | kBaseline},
    {{"GrPh1", "phase FID1(t) ", true, false}, "FID1: phase(t)", "time (ms)", "phase (degr)",
     {{"FID1, ", K, o, L}, {"noise ", R, o, L}},
     0, 200, -180, 180, 522, 521, kBaseline},
    {{"GrEq1", "amplitude FID1(q)", true, true}, "FID1: E(q)", "pulse (A-ms)", "amplitude (nV)",
     {{"FID1, ", K, M, o}, {"noise, ", B, M, o}, {"inv. fit, ", R, o, L}},
     0, 10000, 0, 4000, 42, 41, kBaseline},
    {{"GrT2q1", "T2* FID1(q) ", true, true}, "FID1: T2*(q)", "pulse (A-ms)", "T2* (ms)",
     {{"FID1 ", K, M, L}},
     0, 10000, 0, 1000, 42, 41, kNone},
    {{"GrPhq1", "phase FID1(q)", true, true}, "FID1: phase(q)", "pulse (A-ms)", "phase (degr)",
     {{"FID1 ", K, M, L}},
     0, 10000, -180, 180, 42, 41, kBaseline},
    {{"GrFreq", "frequency(q)", true, true}, "FID1: freq(q)", "pulse (A-ms)", "frequency (Hz)",
     {{"FID1, ", K, M, L}, {"reference frequency", R, o, L}, {"", B, o, o}},
     0, 10000, 1600, 2800, 42, 41, kNone},
    {{"GrAmbNoise", "ambiant noise(q)", true, true}, "ambiant noise(q)", "pulse (A-ms)",
     "amplitude (nV)",
     {{"ambiant noise ", K, M, L}},
     0, 10000, 0, 5000, 42, 41, kBaseline},
    {{"GrEq2", "T1  inversion", true, true}, "T1 inversion", "pulse (A-ms)", "amplitude (nV)",
     {{"FID1, ", K, M, o}, {"inv.fit, ", R, o, L}, {"FID2, ", B, M, o}, {"inv.fit", G, o, L}},
     0, 10000, 0, 4000, 42, 41, kNone},
    {{"GrXY2", "X,Y FID2(t)  ", true, false}, "FID2: X,Y(t)", "time (ms)", "amplitude (nV)",
     {{"signal X2, ", K, o, L}, {"signal Y2, ", R, o, L}, {"noise X, ", B, o, L}, {"noise Y", G, o, L}},
     0, 200, -4000, 4000, 522, 521, kGuideBoth},
    {{"GrA2", "amplitude FID2(t) ", true, false}, "FID2: E(t)", "time (ms)", "amplitude (nV)",
     {{"FID2, ", K, o, L}, {"noise ", R, o, L}},
     0, 200, 0, 4000, 522, 521, kGuide},
    {{"GrPh2", "phase FID2(t) ", true, false}, "FID2: phase(t)", "time (ms)", "phase (degr)",
     {{"FID2, ", K, o, L}, {"noise ", R, o, L}},
     0, 200, -180, 180, 522, 521, kNone},
    {{"GrT2q2", "T1(q)", true, true}, "T1(q)", "pulse (A-ms)", "T1 (ms)",
     {{"T1, ", K, M, o}, {"inv.fit ", R, o, L}},
     0, 10000, 0, 1000, 42, 41, kNone},
    {{"GrXYse", "X,Y SE(t) ", true, false}, "SE: X,Y(t)", "time (ms)", "amplitude (nV)",
     {{"signal Xspe, ", K, o, L}, {"signal Yspe, ", R, o, L}, {"noise X, ", B, o, L}, {"noise Y", G, o, L}},
     0, 200, -4000, 4000, 522, 521, kGuideBoth},
    {{"GrAse", "amplitude SE(t) ", true, false}, "SE: E(t)", "time (ms)", "amplitude (nV)",
     {{"SE, ", K, o, L}, {"noise ", R, o, L}},
     0, 200, 0, 4000, 522, 521, kGuide},
    {{"GrPhse", "phase SE(t) ", true, false}, "SE: phase(t)", "time (ms)", "phase (degr)",
     {{"SE, ", K, o, L}, {"noise ", R, o, L}},
     0, 200, -180, 180, 522, 521, kNone},
    {{"GrEqse", "amplitude SE(q)", false, false}, "SE: E(q)", "pulse (A-ms)", "amplitude (nV)",
     {{"SE, ", K, M, o}, {"noise, ", R, M, o}, {"theoretical signal ", B, o, L}},
     0, 10000, 0, 4000, 42, 41, kNone},
    {{"GrT2qse", "decay time SE(q)", false, false}, "SE: T2(q)", "pulse (A-ms)",
     "decay time (ms)",
     {{"SE ", K, M, L}},
     0, 10000, 0, 1000, 42, 41, kNone},
    {{"GrPhqse", "phase SE(q)", false, false}, "SE: phase(q)", "pulse (A-ms)", "phase (degr)",
     {{"SE ", K, M, L}},
     0, 10000, -180, 180, 42, 41, kNone},
    {{"GrInvA", "water content(z)", true, false}, "FID1: w(z)", "water content (%)", "depth (m)",
     {{"water content", K, M, L}},
     0, 50, -100, 0, 42, 41, kNone},
    {{"GrInvT2", "T2*(z)", true, false}, "FID1: T2*(z)", "T2* (ms)", "depth (m)",
     {{"T2*", K, M, L}},
     0, 500, -100, 0, 42, 41, kNone},
    {{"GrInvResults", "inversion results", true, true}, "QUARN inversion", "water content (%)",
     "depth (m)",
     {{"", K, o, o}, {"", R, o, o}},
     0, 50, -100, 0, 88, 84, kColourBar},
    {{"GrQuaALSgn", "QUARN all e(t)", true, true}, "QUARN signals", "time (ms)",
     "amplitude (nV)",
     {},  // 84 curves, built below
     0, 200, -300, 300, 522, 521, kBaseline | kPaired},
    {{"GrT1z", "T1(z)", true, true}, "T1(z)", "T1 (ms)", "depth (m)",
     {{"T1", K, M, L}},
     0, 500, -100, 0, 42, 41, kNone},
    {{"Grkz", "permeability(z)", true, true}, "permeability", "permeability (m/s)", "depth (m)",
     {{"k* ", K, M, L}},
     0, 500, -100, 0, 42, 41, kNone},
    {{"GrMeanS", "mean signals(q)", true, true}, "mean signals(q)", "pulse (A-ms)",
     "amplitude (nV)",
     {{"FID1, ", K, M, L}, {"FID2, ", R, M, L}, {"noise ", B, M, o}},
     0, 10000, 0, 4000, 42, 41, kNone},
    {{"Grtrz", "transmissivity(z)", true, true}, "transmissivity", "transmissivity ((m/s)m)",
     "depth (m)",
     {{"integral transm. ", K, M, L}},
     0, 500, -100, 0, 42, 41, kNone},
};

// Kind 22 stacks the signals of up to 42 pulse moments (black) above their exponential
// fits (red); the paired legend names the two groups.
constexpr int kStackedCurves = 84;

}  // namespace

bool isValidKind(int kind) { return kind >= 0 && kind < kKindCount; }

const KindMenuItem& kindMenuItem(int kind) { return kSpecs[kind].menu; }

GraphKind resetKind(int kind) {
    const KindSpec& s = kSpecs[kind];
    GraphKind g;
    g.title = s.title;
    g.xCaption = s.xCaption;
    g.yCaption = s.yCaption;
    if (kind == kStackedSignals) {
        g.curveCount = kStackedCurves;
        g.legends.assign(kStackedCurves + 1, "");
        g.legends[0] = "signals, ";
        g.legends[1] = "exp. fits";
        g.markers.assign(kStackedCurves + 1, 0);
        g.lines.assign(kStackedCurves + 1, 0);
        g.colours.assign(kStackedCurves + 1, kBlack);
        for (int c = 0; c < kStackedCurves; ++c) {
            g.lines[static_cast<std::size_t>(c)] = 1;
            g.colours[static_cast<std::size_t>(c)] = c < kStackedCurves / 2 ? kBlack : kRed;
        }
        g.baselineColour = kBlue;
    } else {
        g.curveCount = static_cast<int>(s.curves.size());
        for (const CurveSpec& c : s.curves) {
            g.legends.emplace_back(c.legend);
            g.markers.push_back(c.marker ? 1 : 0);
            g.lines.push_back(c.line ? 1 : 0);
            g.colours.push_back(c.colour);
        }
        g.legends.emplace_back();
        g.markers.push_back(0);
        g.lines.push_back(0);
        g.colours.push_back(kBlack);
        g.baselineColour = kBlack;
    }
    g.capacity = s.capacity;
    g.pointCount = s.points;
    g.guideLines = (s.flags & kGuide) != 0;
    g.lowerGuide = (s.flags & kGuideBoth) == kGuideBoth;
    g.baselineLines = (s.flags & kBaseline) != 0;
    g.pairedLegend = (s.flags & kPaired) != 0;
    g.colourBar = (s.flags & kColourBar) != 0;
    g.view = {s.xmin, s.xmax, s.ymin, s.ymax};
    g.memory = g.view;
    g.dataExtent = {};
    g.guideLevel = 0.99f * s.ymax;
    if (g.colourBar) {
        g.colourMin = 100;
        g.colourMax = 600;
    }
    const auto rows = static_cast<std::size_t>(g.curveCount + 1);
    const auto cap1 = static_cast<std::size_t>(g.capacity + 1);
    g.x.assign(cap1, 0.0f);
    g.y.assign(cap1 * rows, 0.0f);
    g.baselines.assign(rows, 0.0f);
    return g;
}

}  // namespace mrs::graphs
