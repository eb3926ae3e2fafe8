// Writing numbers as text: the printf conversions of the file formats, and the display
// formats of the windows. Both are independent of the user's locale: the decimal separator
// is always '.'.
#pragma once

#include <string>

namespace mrs {

// printf-style formatting in the "C" locale, whatever the process or thread locale is. A
// floating-point value that is not finite is written as 0 in its conversion ("%8.2f" of NaN
// is "    0.00"): no text of the suite holds "nan" or "inf", which its readers take for 0.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends printf-style text to a string buffer (the writers build a file's text whole and
// write it in one step, see file_io.h).
void appendC(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Display formats of the windows, by pattern:
//   "0"        integer, rounded half away from zero      (2.5 -> "3")
//   "0."       the same                                   (16 -> "16")
//   "00"       integer with at least two digits           (7 -> "07")
//   "0.0", "0.00", "0.000"   fixed decimals, rounded half away from zero on the value's
//              15-significant-digit decimal text (0.25 -> "0.3", 2.675 -> "2.68")
//   "0.00e+00" two decimals, signed exponent of at least two digits (7e-9 -> "7.00e-09")
// Negative values carry '-' unless they round to zero ("-0.04" with "0.0" -> "0.0"). A value
// that is not finite is shown as 0, as the files hold it.
std::string formatFloat(double value, const char* pattern);

// The shortest decimal text of a value, as a general-format conversion with 15 significant
// digits: 100 -> "100", 0.1 -> "0.1", 2.5e-6 -> "2.5E-6", 1e20 -> "1E20".
std::string shortestText(double value);

}  // namespace mrs
