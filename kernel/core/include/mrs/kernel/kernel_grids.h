// Grids of the kernel computation: depths, pulse moments, the polar grid of receiver
// points around the loop and the transmitter wire in the loop's own frame.
#pragma once

#include <array>
#include <vector>

#include "mrs/kernel/kernel_constants.h"

namespace mrs::kernel {

// Depth grid (m). A positive maximum depth d gives 100 nodes from 0.05 m to max(d, 1),
// dense near the surface; a negative one (single-depth mode) one node at max(|d|, 0.01)
// with z[1] = 0. count is 100 when z[1] is non-zero, else 1.
struct DepthGrid {
    std::array<double, kGridNodes> z{};
    int count = 0;
};
DepthGrid depthGrid(double signedMaxDepthM);

// Pulse moments (A-ms): 100 nodes from 1 to Qmax, dense at small moments.
std::array<double, kGridNodes> pulseMomentGrid(double qmaxAms);

// The indices that are computed (0, 2, ..., 98, 99 for 100 nodes; 0 for one node); the
// others are filled by quadratic interpolation.
std::vector<int> computedIndices(int count);

// Transmitter wire path: closed polygon, every vertex at z = 0.01 m, the last vertex
// repeating the first exactly. x along the loop's main axis, y across, z down.
struct WirePath {
    int segments = 0;                  // NS; segments + 1 vertices
    std::array<double, 31> x{}, y{};
    double z = 0.01;
};
// loopType 1 circular, 2 square, 3 eight, 4 eight square; sizeM diameter or side;
// halfSeparationM half the gap between the inner ends of an eight's lobes.
WirePath wirePath(int loopType, double sizeM, double halfSeparationM);

// Polar grid of receiver points: angles phi_k = 2 pi k / (NA - 1) (NA = 33 for circles and
// squares, 61 for eights) and 75 radii around the reference radius of the loop.
struct PolarGrid {
    int angles = 0;
    std::array<double, kMaxAngles> phi{};
    std::array<double, kRadii> r{};
};
PolarGrid polarGrid(int loopType, double sizeM, double halfSeparationM);

}  // namespace mrs::kernel
