// Kernel matrices for the modelling tests.
#pragma once

#include "mrs/kernel_matrix.h"

namespace mrs::testing {

// A matrix built from integer formulas only, so that files computed from it do not depend
// on the field library: loop type 1, 100 m, 2000 Hz; pulse moments q_j = 1 + j^2 (1 ..
// 9802 A-ms), depths z_i = (i + 1)^2 / 100 m (0.01 .. 100 m); re = 4 (j + 1) (100 - i),
// im = (j + 1) (i + 1) - 2500.
KernelMatrix integerMatrix();

// The kernel of the example job (100 m circular loop, 2000 Hz, 60 degrees inclination,
// three resistivity layers, 100 m deep), computed once per test program with the field
// library (a fraction of a second).
const KernelMatrix& exampleKernel();

}  // namespace mrs::testing
