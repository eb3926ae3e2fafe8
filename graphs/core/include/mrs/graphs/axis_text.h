// Number texts of the graph axes and the cursor readout.
#pragma once

#include <string>

namespace mrs::graphs {

// Scientific text with the given number of decimals and the shortest signed exponent, as
// the display formats "0.0e+0" (decimals 1: 0.05 -> "5.0e-2") and "0.00e+0" (decimals 2:
// 1234 -> "1.23e+3"). Rounded half away from zero on the value's 15-digit decimal text.
std::string formatExponent(double value, int decimals);

}  // namespace mrs::graphs
