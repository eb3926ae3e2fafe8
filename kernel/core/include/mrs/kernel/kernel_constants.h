// Constants of the kernel computation. The computation uses pi rounded to ten decimals, not
// the full-precision value, so that its results are reproducible from the published
// procedure; everything derived from pi here uses this value.
#pragma once

namespace mrs::kernel {

inline constexpr double kPi = 3.1415926536;
inline constexpr double kGammaProton = 267519700.0;  // rad / (s T)
inline constexpr double kMu0 = 4.0 * kPi * 1e-7;     // T m / A
inline constexpr double kDegToRad = kPi / 180.0;

inline constexpr int kGridNodes = 100;    // pulse moments and depths of the matrix
inline constexpr int kRadii = 75;         // receiver points per ray
inline constexpr int kMaxAngles = 61;     // angles of the polar grid (eights)
inline constexpr int kFieldBlockWords = 1182;
inline constexpr int kPathBufferLength = 512;

// Four-quadrant phase by the rule used throughout the kernel: atan(Im/Re), plus pi when
// Re < 0; +-pi/2 when Re = 0 (sign of Im, with Im = 0 giving +pi/2).
double kernelPhase(double re, double im);

}  // namespace mrs::kernel
