#include "mrs/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "c_locale.h"

namespace mrs {
namespace {

// Runs vsnprintf with the calling thread switched to the "C" locale.
void vappend(std::string& out, const char* format, va_list args) {
    locale_t previous = uselocale(detail::cLocale());
    char buffer[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + old, static_cast<std::size_t>(n) + 1, format, args);
        out.resize(old + static_cast<std::size_t>(n));
    }
    uselocale(previous);
}

// |value| as 15 significant decimal digits: value = 0.d0 d1 ... d14 x 10^exp10.
struct Decimal {
    std::vector<int> digits;
    int exp10 = 1;
};

Decimal decimalOf(double absValue) {
    Decimal d;
    if (absValue == 0.0) {
        d.digits = {0};
        d.exp10 = 1;
        return d;
    }
    std::string s = formatC("%.14e", absValue);  // d.dddddddddddddde[+-]xx
    for (char c : s) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9') d.digits.push_back(c - '0');
    }
    d.exp10 = std::atoi(s.c_str() + s.find('e') + 1) + 1;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the decimal digits.
void roundTo(Decimal& d, int keep) {
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep >= static_cast<int>(d.digits.size())) return;
    bool up = d.digits[static_cast<std::size_t>(keep)] >= 5;
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == 9) {
        d.digits[static_cast<std::size_t>(i)] = 0;
        --i;
    }
    if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
    } else {
        d.digits.insert(d.digits.begin(), 1);
        ++d.exp10;
    }
}

int digitAt(const Decimal& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return 0;
    return d.digits[static_cast<std::size_t>(index)];
}

std::string fixed(double value, int decimals, int minIntDigits) {
    if (!std::isfinite(value)) return formatC("%f", value);
    bool negative = std::signbit(value);
    Decimal d = decimalOf(std::fabs(value));
    roundTo(d, d.exp10 + decimals);
    std::string intPart;
    for (int i = 0; i < d.exp10; ++i) intPart += static_cast<char>('0' + digitAt(d, i));
    std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
    while (static_cast<int>(intPart.size()) < minIntDigits) intPart.insert(0, "0");
    std::string frac;
    for (int i = 0; i < decimals; ++i) frac += static_cast<char>('0' + digitAt(d, d.exp10 + i));
    bool allZero = (intPart + frac).find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !allZero) ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + frac;
    return out;
}

std::string scientific2(double value) {
    if (!std::isfinite(value)) return formatC("%e", value);
    if (value == 0.0) return "0.00e+00";
    bool negative = value < 0;
    Decimal d = decimalOf(std::fabs(value));
    roundTo(d, 3);
    int exponent = d.exp10 - 1;
    std::string out = negative ? "-" : "";
    out += static_cast<char>('0' + digitAt(d, 0));
    out += '.';
    out += static_cast<char>('0' + digitAt(d, 1));
    out += static_cast<char>('0' + digitAt(d, 2));
    out += formatC("e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

}  // namespace

std::string formatC(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
    return out;
}

void appendC(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
}

std::string formatFloat(double value, const char* pattern) {
    std::string_view p(pattern);
    if (p == "0.00e+00") return scientific2(value);
    if (p == "00") return fixed(value, 0, 2);
    if (p == "0" || p == "0.") return fixed(value, 0, 1);
    std::size_t dot = p.find('.');
    if (dot != std::string_view::npos) {
        return fixed(value, static_cast<int>(p.size() - dot - 1), 1);
    }
    return fixed(value, 0, 1);
}

std::string shortestText(double value) {
    if (!std::isfinite(value)) return formatC("%g", value);
    if (value == 0.0) return "0";
    bool negative = value < 0;
    Decimal d = decimalOf(std::fabs(value));
    while (d.digits.size() > 1 && d.digits.back() == 0) d.digits.pop_back();
    int exponent = d.exp10 - 1;
    std::string digits;
    for (int v : d.digits) digits += static_cast<char>('0' + v);
    std::string out = negative ? "-" : "";
    if (std::fabs(value) < 1e-5 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
        out += digits + std::string(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

}  // namespace mrs
