// Fixed-width number formats of the library's text files (independent of the C locale) and
// whole-file writing.
#pragma once

#include <string>

namespace emfield {

// Exponent form with the mantissa below 1 ("0.dddddd", digits after the point), the letter E,
// the exponent sign and two exponent digits, right-aligned in width characters:
// appendFractionE(s, 12.5, 13, 6) appends " 0.125000E+02".
void appendFractionE(std::string& out, double value, int width, int digits);

// Exponent form with one digit before the point: appendScientificE(s, 10, 13, 5) appends
// "  1.00000E+01".
void appendScientificE(std::string& out, double value, int width, int digits);

// Shortest decimal text of a float that reads back as the same float ("2000", "0.01").
void appendShortest(std::string& out, float value);

// Writes content to path through a temporary file in the same folder renamed over the target.
// False when the file cannot be created or written; a previous file is then left as it was.
bool writeWholeFile(const std::string& path, const std::string& content);

}  // namespace emfield
