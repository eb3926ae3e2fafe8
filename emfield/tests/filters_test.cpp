// The 283-point filters against closed-form Hankel transforms, and the lagged convolution
// that applies them on the wavenumber grid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hankel_filters.h"
#include "layered_earth.h"
#include "radial_table.h"

using namespace emfield;

namespace {

// Abscissae of the published tables: ln b_k = 0.2 k - 26 + ln(0.7358852661479794460)
// (Anderson 1979); the library's grid lies 1.94e-6 below.
const double kPublishedLnOffset = 26.0 - std::log(0.7358852661479794460);

// (1/r) sum_k W_k K(b_k / r) over all 283 weights, in double precision.
double filterTransform(const float* w, const std::function<double(double)>& kernel, double r,
                       double lnOffset = kPublishedLnOffset) {
    double s = 0.0;
    for (int k = 1; k <= kHankelPoints; ++k)
        s += w[k - 1] * kernel(std::exp(0.2 * k - lnOffset) / r);
    return s / r;
}

}  // namespace

// The figures quoted with the published tables, after rounding to single precision.
TEST(HankelFilters, TellingRowsOfThePublishedTables) {
    EXPECT_EQ(kHankelW1[0], -4.2129714E-16f);
    EXPECT_EQ(kHankelW1[141], 0.47014633f);
    EXPECT_EQ(kHankelW1[282], -8.274094E-11f);
    EXPECT_EQ(kHankelW0[0], 2.19691E-11f);
    EXPECT_EQ(kHankelW0[142], -0.47342634f);
    EXPECT_EQ(kHankelW0[282], -1.7064873E-13f);
    int largest1 = 0, largest0 = 0;
    for (int k = 0; k < kHankelPoints; ++k) {
        if (std::fabs(kHankelW1[k]) > std::fabs(kHankelW1[largest1])) largest1 = k;
        if (std::fabs(kHankelW0[k]) > std::fabs(kHankelW0[largest0])) largest0 = k;
    }
    EXPECT_EQ(largest1 + 1, 142);
    EXPECT_EQ(largest0 + 1, 143);
}

// int lam e^{-lam^2} J0(lam r) dlam = e^{-r^2/4}/2 and int lam^2 e^{-lam^2} J1 = (r/4) e^{-r^2/4}.
// A 0.2 spacing in ln(lam) resolves these narrow kernels less well as r grows: the bounds
// follow the measured error of the tables (about 5e-6 to r = 1.5, 2e-5 at 2, 2e-4 at 3,
// 1e-2 at 5) with a margin.
TEST(HankelFilters, GaussianPairsWithinTheirResolution) {
    struct Row {
        double r, bound;
    };
    const Row rows[] = {{0.5, 1e-5}, {1.0, 1e-5}, {1.5, 1e-5}, {2.0, 4e-5}, {3.0, 4e-4},
                        {5.0, 2e-2}};
    for (const Row& row : rows) {
        const double r = row.r;
        const double t0 = filterTransform(
            kHankelW0, [](double l) { return l * std::exp(-l * l); }, r);
        const double t1 = filterTransform(
            kHankelW1, [](double l) { return l * l * std::exp(-l * l); }, r);
        const double e0 = std::exp(-r * r / 4) / 2;
        const double e1 = r / 4 * std::exp(-r * r / 4);
        EXPECT_LT(std::fabs(t0 / e0 - 1), row.bound) << "order 0, r = " << r;
        EXPECT_LT(std::fabs(t1 / e1 - 1), row.bound) << "order 1, r = " << r;
    }
}

// Kernels of the kind the earth kernels are made of (decaying exponentials), orders 0 and 1:
//   int e^{-lam} J0 = 1/s, int lam e^{-lam} J0 = 1/s^3, int e^{-lam} J1 = (s - 1)/(r s),
//   int lam e^{-lam} J1 = r/s^3, with s = sqrt(1 + r^2).
TEST(HankelFilters, ExponentialPairsToOnePartPerMillion) {
    double worst = 0.0;
    for (double r = 0.5; r <= 5.0001; r += 0.25) {
        const double s = std::sqrt(1 + r * r);
        const auto e = [](double l) { return std::exp(-l); };
        const auto le = [](double l) { return l * std::exp(-l); };
        const double errs[] = {
            filterTransform(kHankelW0, e, r) * s - 1,
            filterTransform(kHankelW0, le, r) * s * s * s - 1,
            filterTransform(kHankelW1, e, r) / ((s - 1) / (r * s)) - 1,
            filterTransform(kHankelW1, le, r) / (r / (s * s * s)) - 1,
        };
        for (double err : errs) worst = std::fmax(worst, std::fabs(err));
    }
    EXPECT_LT(worst, 1e-6);
}

// The lagged convolution pairs weight k with lam_{k - (i - 89)}, so that the sum at grid point
// i is r_i times the transform at r_i; the adaptive truncation stops only where the rest is
// negligible. The library's abscissae lie 1.94e-6 below the published ones, which moves a
// transform H by 1.94e-6 (1 + dlnH/dlnr), relative: up to 4e-6 for these pairs.
TEST(LaggedConvolution, GridSumsAreTransformsAtTheRadialPoints) {
    cfloat k0[kWavenumbers], k1[kWavenumbers];
    for (int m = 0; m < kWavenumbers; ++m) {
        const double l = wavenumber(m);
        k0[m] = cfloat(static_cast<float>(l * std::exp(-l)), static_cast<float>(std::exp(-l)));
        k1[m] = cfloat(static_cast<float>(l * std::exp(-l)), 0.0f);
    }
    for (int i = 12; i <= 23; ++i) {  // r_i from 0.6 to 5.5 m
        const double r = std::exp(0.2 * i - kRadialLnOffset);
        const double s = std::sqrt(1 + r * r);
        const cfloat t0 = laggedFilterSum(kHankelW0, k0, i);
        const cfloat t1 = laggedFilterSum(kHankelW1, k1, i);
        const double shift = 1.94e-6;
        const double slope0 = -3 * r * r / (s * s), slopeE = -r * r / (s * s);
        const double slope1 = 1 - 3 * r * r / (s * s);
        EXPECT_NEAR(t0.real() / r * s * s * s, 1.0, 1e-6 + shift * std::fabs(1 + slope0)) << i;
        EXPECT_NEAR(t0.imag() / r * s, 1.0, 1e-6 + shift * std::fabs(1 + slopeE)) << i;
        EXPECT_NEAR(t1.real() / (r * r / (s * s * s)), 1.0, 1e-6 + shift * std::fabs(1 + slope1))
            << i;
        EXPECT_EQ(t1.imag(), 0.0f);
    }
}

TEST(RadialGrid, CoversTheRangeWithTwoPointsBelowAndOneAbove) {
    RadialGrid g;
    ASSERT_EQ(buildRadialGrid(1.0f, 100.0f, g), GridStatus::Ok);
    // ln r = 0.2 i - 2.902585: r = 1 needs i >= 14.5 -> 15; r = 100 needs i >= 37.54 -> 38.
    EXPECT_EQ(g.first, 13);
    EXPECT_EQ(g.count, 38 + 1 - 13 + 1);
    EXPECT_LT(g.r[1], 1.0f);
    EXPECT_GE(g.r[2], 1.0f);
    EXPECT_GE(g.r[g.count - 2], 100.0f);
    // Distances below 0.1 m use the grid from 0.1 m.
    ASSERT_EQ(buildRadialGrid(0.0f, 0.05f, g), GridStatus::Ok);
    EXPECT_EQ(g.first, 1);
    EXPECT_GE(g.count, 5);  // a cubic always has its four points
    // Beyond the wavenumber grid (and NaN) the request is refused.
    EXPECT_EQ(buildRadialGrid(1.0f, 2.3e6f, g), GridStatus::Ok);
    EXPECT_EQ(buildRadialGrid(1.0f, 3e6f, g), GridStatus::OutOfRange);
    EXPECT_EQ(buildRadialGrid(1.0f, std::nanf(""), g), GridStatus::OutOfRange);
}

TEST(RadialGrid, NewtonBaseIsTheLastPointAtOrBelowWithinTheStencilRange) {
    RadialGrid g;
    ASSERT_EQ(buildRadialGrid(1.0f, 100.0f, g), GridStatus::Ok);
    EXPECT_EQ(newtonBase(g, g.r[5]), 5);
    EXPECT_EQ(newtonBase(g, 0.5f * (g.r[5] + g.r[6])), 5);
    EXPECT_EQ(newtonBase(g, g.r[0]), 1);              // never the first point
    EXPECT_EQ(newtonBase(g, 1e4f), g.count - 4);      // last base with four points
}
