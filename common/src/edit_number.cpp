#include "mrs/edit_number.h"

#include <cmath>

#include "mrs/text_reader.h"

namespace mrs {

std::optional<double> editTextToFloat(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t last = text.find_last_not_of(' ');
    std::string_view body = text.substr(first, last - first + 1);
    // Only digits, signs, the point and the exponent letter: this keeps out the hexadecimal,
    // "inf" and "nan" forms that strtod would otherwise accept.
    for (char c : body) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' ||
                       c == 'E';
        if (!allowed) return std::nullopt;
    }
    if (!isNumber(body)) return std::nullopt;
    double value = toDouble(body);
    if (!std::isfinite(value)) return std::nullopt;  // "1e999" overflows
    return value;
}

std::string notAValidFloatMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

}  // namespace mrs
