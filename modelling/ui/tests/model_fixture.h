// What the mrsmodel window tests and the screenshot tool share: the example kernel (computed
// once per program with the field library) and the results file of the demonstration used as
// data.
#pragma once

#include <string>

#include "mrs/kernel_matrix.h"

namespace mrs::modelling::ui::test {

// The kernel of the modelling tests' example job: 100 m circular loop, 2000 Hz, 60 degrees,
// three resistivity layers, 100 m deep.
const KernelMatrix& exampleKernel();
// Writes the example kernel as path (a ".mrm" file); false when it cannot.
bool writeExampleKernel(const std::string& path);

// The demonstration's results file and report (demo.qov, demo.qvi) in the fixture folder.
std::string fixture(const std::string& name);

}  // namespace mrs::modelling::ui::test
