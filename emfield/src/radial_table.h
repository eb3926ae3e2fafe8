// The Hankel transforms of one receiver depth tabulated on the logarithmic radial grid, with
// their divided differences for cubic Newton interpolation.
#pragma once

#include "layered_earth.h"

namespace emfield {

inline constexpr int kMaxRadialPoints = 201;

// Radial grid ln r_i = 0.2 i - 2.902585 for i = first ... first + count - 1.
struct RadialGrid {
    int first = 0;
    int count = 0;
    float lnFirst = 0.0f;  // ln r[0]
    float r[kMaxRadialPoints];
};

enum class GridStatus { Ok, OutOfRange };

// Grid for horizontal distances rMin ... rMax (m): two points below the range (whose lower end
// is raised to 0.1 m) and one above. OutOfRange when rMax is not finite or needs wavenumbers
// beyond the wavenumber grid (rMax above about 2.4E6 m).
GridStatus buildRadialGrid(float rMin, float rMax, RadialGrid& grid);

// Wavenumber indices (0-based) that the filter sums over the grid can reach.
int firstWavenumberFor(const RadialGrid& grid);
int lastWavenumberFor(const RadialGrid& grid);

// TC (order 0, from KC) and TD (order 1, from KD) at the grid points, T(r) ~ r int K J dlam,
// with divided differences.
struct TransformTable {
    struct Newton {
        cfloat f, d1, d2, d3;
    };
    Newton tc[kMaxRadialPoints];
    Newton td[kMaxRadialPoints];
};

// Lagged convolution of the kernel samples with the filters, adaptive truncation, divided
// differences.
void buildTransformTable(const RadialGrid& grid, const cfloat* kc, const cfloat* kd,
                         TransformTable& table);

// One filter sum at grid point i (whole-number grid index): sum_k W_k K(lam_{k - (i - 89)}).
cfloat laggedFilterSum(const float* weights, const cfloat* kernel, int gridIndex);

// Index j (0-based) of the Newton base point for r: the largest j in 1 ... count - 4 with
// r_j <= r, or 1 when there is none.
int newtonBase(const RadialGrid& grid, float r);

inline cfloat newtonValue(const TransformTable::Newton* p, const float* r, int j, float x) {
    const float a = x - r[j];
    const float b = x - r[j + 1];
    const float c = x - r[j + 2];
    return p[j].f + a * (p[j].d1 + b * (p[j].d2 + c * p[j].d3));
}

}  // namespace emfield
