// Layered water-content models from a HYDRUS profile.
//
// The layers thicken with depth as the cube of their index, the way the resolution of an MRS
// sounding falls off with depth, but none is thinner than 0.5 m. The layer water content is
// the mean over the HYDRUS nodes of the layer.
#pragma once

#include <array>
#include <cmath>
#include <limits>

#include "mrs/hydconv/hydrus_run.h"

namespace mrs::hyd {

inline constexpr int kMaxModelLayers = 42;
// Layers of the exported MRS models, and of the coarse models at the observation nodes.
inline constexpr int kExportLayers = 40;
inline constexpr int kObservationLayers = 8;
inline constexpr double kObservationModelDepthM = 80.0;
// Shallowest deepest depth of a layering and thinnest layer (m).
inline constexpr double kMinLayeringDepthM = 20.0;
inline constexpr double kMinLayerThicknessM = 0.5;

struct LayeredModel {
    int count = 0;
    std::array<double, kMaxModelLayers> topM{};     // positive down
    std::array<double, kMaxModelLayers> bottomM{};
    std::array<double, kMaxModelLayers> water{};    // volume fraction
};

// Builds the tops and bottoms of n layers (1 .. 42) down to the deepest depth (m), raised to
// 20 m when shallower: bottom_i = zmax (i/n)^3, at least 0.5 m below the top. Water contents
// are left as they are (a layer that the profile does not reach keeps its earlier value).
// False when n is outside 1 .. 42 (then nothing changes).
bool makeLayers(int n, double deepestDepthM, LayeredModel& model);

// Fills the water content of every layer reached by the profile at print time t (0-based):
// the mean of theta over the nodes from the one nearest to the top up to, but excluding, the
// one nearest to the bottom (the first node wins a tie), or theta of that node when both are
// the same. A layer below the deepest node keeps its water content.
void averageProfile(const HydrusRun& run, int printTime, LayeredModel& model);

// Index of the layer that contains a depth (m): top <= depth < bottom, the last such layer;
// -1 when none.
int layerContaining(const LayeredModel& model, double depthM);

// A water content a model cannot give at a depth: the depth lies below the model, or in a
// layer that the HYDRUS profile does not reach (the layer was never averaged). Such a value is
// no observation: it is left out of Fit.in, the graphs and the misfits.
inline constexpr double kNotCovered = std::numeric_limits<double>::quiet_NaN();
inline bool covered(double value) { return std::isfinite(value); }

// The 8-layer models down to 80 m of every print time, read at the observation depths:
// value[k][t] is the water content of the layer holding observation node k at print time t,
// kNotCovered when no layer holds it or the profile does not reach that layer's bottom.
std::vector<std::vector<double>> observationLayerValues(const HydrusRun& run);

}  // namespace mrs::hyd
