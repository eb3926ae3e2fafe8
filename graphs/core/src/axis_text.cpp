#include "mrs/graphs/axis_text.h"

#include <cmath>
#include <cstdlib>

#include "mrs/text_format.h"

namespace mrs::graphs {

std::string formatExponent(double value, int decimals) {
    if (!std::isfinite(value)) return formatC("%g", value);
    if (decimals < 0) decimals = 0;
    if (decimals > 14) decimals = 14;
    // 15 significant digits: d.dddddddddddddde[+-]x
    const std::string s = formatC("%.14e", std::fabs(value));
    std::string digits;
    for (char c : s) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    int exponent = std::atoi(s.c_str() + s.find('e') + 1);
    const std::size_t keep = static_cast<std::size_t>(decimals) + 1;
    bool carry = digits[keep] >= '5';
    digits.resize(keep);
    for (std::size_t i = keep; carry && i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }
    if (carry) {  // 9.96 -> 10.0: one more digit in front, one less at the end
        digits.insert(digits.begin(), '1');
        digits.resize(keep);
        ++exponent;
    }
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (zero) exponent = 0;
    std::string out;
    if (value < 0 && !zero) out += '-';
    out += digits[0];
    if (decimals > 0) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
}

}  // namespace mrs::graphs
