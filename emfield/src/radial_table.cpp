#include "radial_table.h"

#include <algorithm>
#include <cmath>

namespace emfield {

namespace {

constexpr double kMinDistance = 0.1;  // m; closer distances use the table at 0.1 m

// Smallest whole number i >= lowest with 0.2 i - 2.902585 >= lnR.
int firstIndexAtOrAbove(double lnR, int lowest) {
    int i = static_cast<int>(std::ceil((lnR + kRadialLnOffset) / kLnStep));
    if (i < lowest) i = lowest;
    while (i > lowest && kLnStep * (i - 1) - kRadialLnOffset >= lnR) --i;
    while (kLnStep * i - kRadialLnOffset < lnR) ++i;
    return i;
}

}  // namespace

GridStatus buildRadialGrid(float rMin, float rMax, RadialGrid& grid) {
    const double rLimit = std::exp(kLnStep * (kRadialLag - 1) - kRadialLnOffset);
    if (!(rMax <= rLimit)) return GridStatus::OutOfRange;  // also catches NaN
    const double a = rMin > kMinDistance ? std::log(static_cast<double>(rMin))
                                         : std::log(kMinDistance);
    const double b = rMax > kMinDistance ? std::log(static_cast<double>(rMax)) : a;
    const int iLo = firstIndexAtOrAbove(a, 0);
    // At least two intervals between iLo and iHi + 1, so that a cubic always has its four
    // points even when the whole range falls into one grid interval.
    const int iHi = std::max(firstIndexAtOrAbove(b, iLo), iLo + 1);
    grid.first = iLo - 2;
    grid.count = iHi + 1 - grid.first + 1;
    if (grid.first + grid.count - 1 > kRadialLag || grid.count > kMaxRadialPoints)
        return GridStatus::OutOfRange;
    grid.lnFirst = static_cast<float>(kLnStep * grid.first - kRadialLnOffset);
    for (int p = 0; p < grid.count; ++p)
        grid.r[p] = static_cast<float>(std::exp(kLnStep * (grid.first + p) - kRadialLnOffset));
    return GridStatus::Ok;
}

int firstWavenumberFor(const RadialGrid& grid) {
    return kRadialLag - (grid.first + grid.count - 1);
}

int lastWavenumberFor(const RadialGrid& grid) {
    return kHankelPoints - 1 + kRadialLag - grid.first;
}

cfloat laggedFilterSum(const float* w, const cfloat* kernel, int gridIndex) {
    // 0-based weight k0 pairs with 0-based wavenumber k0 + 89 - i.
    const cfloat* k = kernel + (kRadialLag - gridIndex);
    double sr = 0.0, si = 0.0;
    double maxR = 0.0, maxI = 0.0;
    constexpr int kAlways = 149;
    for (int j = 0; j < kAlways; ++j) {
        const double tr = static_cast<double>(w[j]) * k[j].real();
        const double ti = static_cast<double>(w[j]) * k[j].imag();
        sr += tr;
        si += ti;
        maxR = std::max(maxR, std::fabs(tr));
        maxI = std::max(maxI, std::fabs(ti));
    }
    // The remaining terms belong to ever larger wavenumbers, where the kernels decay: add
    // them until one is negligible (1E-6 of the largest) in both parts.
    for (int j = kAlways; j < kHankelPoints; ++j) {
        const double tr = static_cast<double>(w[j]) * k[j].real();
        const double ti = static_cast<double>(w[j]) * k[j].imag();
        sr += tr;
        si += ti;
        if (std::fabs(tr) <= 1e-6 * maxR && std::fabs(ti) <= 1e-6 * maxI) break;
        maxR = std::max(maxR, std::fabs(tr));
        maxI = std::max(maxI, std::fabs(ti));
    }
    return cfloat(static_cast<float>(sr), static_cast<float>(si));
}

namespace {

void dividedDifferences(const RadialGrid& g, TransformTable::Newton* p) {
    const int n = g.count;
    for (int i = 0; i + 1 < n; ++i) p[i].d1 = (p[i + 1].f - p[i].f) / (g.r[i + 1] - g.r[i]);
    for (int i = 0; i + 2 < n; ++i) p[i].d2 = (p[i + 1].d1 - p[i].d1) / (g.r[i + 2] - g.r[i]);
    for (int i = 0; i + 3 < n; ++i) p[i].d3 = (p[i + 1].d2 - p[i].d2) / (g.r[i + 3] - g.r[i]);
    for (int i = std::max(0, n - 3); i < n; ++i) {
        if (i >= n - 1) p[i].d1 = cfloat();
        if (i >= n - 2) p[i].d2 = cfloat();
        p[i].d3 = cfloat();
    }
}

}  // namespace

void buildTransformTable(const RadialGrid& grid, const cfloat* kc, const cfloat* kd,
                         TransformTable& table) {
    for (int p = 0; p < grid.count; ++p) {
        table.tc[p].f = laggedFilterSum(kHankelW0, kc, grid.first + p);
        table.td[p].f = laggedFilterSum(kHankelW1, kd, grid.first + p);
    }
    dividedDifferences(grid, table.tc);
    dividedDifferences(grid, table.td);
}

int newtonBase(const RadialGrid& grid, float r) {
    const int hi = grid.count - 4;
    int j = static_cast<int>(std::floor((std::log(r) - grid.lnFirst) * 5.0f));
    j = std::clamp(j, 1, hi);
    while (j < hi && grid.r[j + 1] <= r) ++j;
    while (j > 1 && grid.r[j] > r) --j;
    return j;
}

}  // namespace emfield
