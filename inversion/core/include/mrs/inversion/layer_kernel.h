// The kernel of a layered model: the kernel matrix interpolated to the measured pulse
// moments and integrated over the depth range of every layer.
//
// The matrix holds |K(q_j, z_i)| on a grid of 100 pulse moments by 100 depths (scaled
// integers, used as they are). For a record with pulse moment q the amplitude at every grid
// depth is interpolated linearly in q between the two grid moments around the nearest one;
// the layer kernel G(r, k) is the trapezoidal integral of that depth profile over layer k,
// G = sum (K_i + K_{i+1}) (t_{i+1} - t_i) 0.005 with t = 10 z (depth in dm), the ends of the
// layer replacing the grid nodes they fall between.
//
// Layer boundaries are built automatically from the maximum depth D of the matrix:
// one to three layers divide [0, D] evenly; four or more start with [0, 1 m] and follow
// exp(k ln(D + 1) / L), no layer thinner than the one above it, the last one ending at D.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mrs/inversion/solver.h"
#include "mrs/kernel_matrix.h"

namespace mrs::inversion {

struct LayerGeometry {
    std::vector<double> topM, bottomM;
    int count() const { return static_cast<int>(topM.size()); }
};

// The automatic boundaries of L layers (1..40) over [0, D]. When the rule "never thinner
// than the layer above" reaches D before the last layer (a shallow matrix with many
// layers), the layer that reaches D is the last one: the geometry then has fewer layers.
LayerGeometry automaticLayers(int L, double maxDepthM);

// Why a matrix cannot be used for an inversion (grids that do not increase, as in a
// single-depth matrix, or a maximum depth that is not positive), or nullopt.
std::optional<std::string> matrixUnusableForInversion(const KernelMatrix& matrix);

// |K| of every node, index depth * 100 + pulse moment.
std::vector<double> kernelAmplitudes(const KernelMatrix& matrix);

// G (q.size() x layers) for the pulse moments q (A ms) over the given layers; amplitudes as
// from kernelAmplitudes. The matrix must have passed matrixUnusableForInversion.
LayerKernel integrateLayerKernel(const KernelMatrix& matrix, std::span<const double> amplitudes,
                                 std::span<const double> q, const LayerGeometry& layers);

struct LayerKernelBuild {
    int errorCode = 0;            // 0, 3 (matrix file unusable) or 4 (loop type differs)
    std::string detail;           // why, for codes 3 and 4
    LayerKernel G;
    LayerGeometry layers;
    int inclinationDeg = 0;
    double loopSizeM = 0;
    double larmorHz = 0;
};

// Reads the matrix file and builds G for q with L automatic layers; dataLoopType is the loop
// type code of the records, which must be the matrix's.
LayerKernelBuild buildLayerKernel(const std::string& matrixPath, std::span<const double> q,
                                  int L, int dataLoopType);

}  // namespace mrs::inversion
