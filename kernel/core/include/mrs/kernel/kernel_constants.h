// Constants of the kernel computation. The computation uses pi rounded to ten decimals, not
// the full-precision value, so that its results are reproducible from the published
// procedure; everything derived from pi here uses this value.
#pragma once

#include "emfield.h"
#include "mrs/kernel_matrix.h"

namespace mrs::kernel {

inline constexpr double kPi = mrs::kKernelPi;
inline constexpr double kGammaProton = 267519700.0;  // rad / (s T)
inline constexpr double kMu0 = 4.0 * kPi * 1e-7;     // T m / A
inline constexpr double kDegToRad = kPi / 180.0;

inline constexpr int kGridNodes = mrs::kKernelGridSize;  // pulse moments and depths
inline constexpr int kRadii = EMFIELD_MAX_RECEIVERS;  // receiver points per ray
inline constexpr int kMaxAngles = 61;     // angles of the polar grid (eights)
inline constexpr int kFieldBlockWords = EMFIELD_BLOCK_WORDS;
inline constexpr int kPathBufferLength = EMFIELD_PATH_CHARS;

using mrs::kernelPhase;  // the four-quadrant phase rule of the kernel (kernel_matrix.h)

}  // namespace mrs::kernel
