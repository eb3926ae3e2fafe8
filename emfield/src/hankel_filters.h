// The 283-point order-0 and order-1 Hankel-transform filters (W. L. Anderson, 1979) and the
// logarithmic grids that tie them to the wavenumber and radial grids of the field driver.
#pragma once

namespace emfield {

inline constexpr int kHankelPoints = 283;

// Weight k (index k - 1) belongs to the abscissa b_k, ln b_k = 0.2 k - kFilterLnOffset:
//   integral_0^inf K(lam) J_nu(lam r) dlam ~= (1/r) sum_k W_k K(b_k / r).
extern const float kHankelW0[kHankelPoints];
extern const float kHankelW1[kHankelPoints];

inline constexpr double kLnStep = 0.2;
inline constexpr double kFilterLnOffset = 26.306683;

// Wavenumber grid lam_m = exp(0.2 m - kWavenumberLnOffset), m = 1 ... kWavenumbers (1/m).
inline constexpr int kWavenumbers = 375;
inline constexpr double kWavenumberLnOffset = 41.204098;

// Radial grid ln r_i = 0.2 i - kRadialLnOffset (m) for whole numbers i. The filter sum at
// r_i needs lam_m with m = k - (i - kRadialLag), so i may run from -2 to kRadialLag.
inline constexpr double kRadialLnOffset = 2.902585;
inline constexpr int kRadialLag = 89;

// Abscissa of weight k (1-based), for filters applied off the tabulated grids.
double filterAbscissa(int k);

}  // namespace emfield
