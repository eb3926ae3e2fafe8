#include "mrs/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "c_locale.h"

namespace mrs {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// One conversion of a format, with the values of its '*' width and precision.
template <class T>
void appendOne(std::string& out, const std::string& spec, const int* stars, int starCount,
               T value) {
    char buffer[512];
    int n = -1;
    if (starCount == 0) n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (starCount == 1) n = std::snprintf(buffer, sizeof buffer, spec.c_str(), stars[0], value);
    if (starCount == 2) {
        n = std::snprintf(buffer, sizeof buffer, spec.c_str(), stars[0], stars[1], value);
    }
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    if (starCount == 0) std::snprintf(big.data(), big.size(), spec.c_str(), value);
    if (starCount == 1) std::snprintf(big.data(), big.size(), spec.c_str(), stars[0], value);
    if (starCount == 2) std::snprintf(big.data(), big.size(), spec.c_str(), stars[0], stars[1], value);
    out.append(big.data(), static_cast<std::size_t>(n));
}
#pragma GCC diagnostic pop

template <class T>
T finiteOrZero(T value) {
    return std::isfinite(value) ? value : T(0);
}

// The format again, conversion by conversion, with every floating-point value that is not
// finite written as 0: no file of the suite holds "nan" or "inf" (its readers would take
// them for 0 anyway, so the file says what they will read).
void appendFinite(std::string& out, const char* format, va_list args) {
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        int stars[2] = {0, 0};
        int starCount = 0;
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        if (*p == '*') {
            stars[starCount++] = va_arg(args, int);
            ++p;
        }
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                stars[starCount++] = va_arg(args, int);
                ++p;
            }
            while (*p >= '0' && *p <= '9') ++p;
        }
        const char* lengthStart = p;
        while (*p && std::strchr("hljztL", *p)) ++p;
        const std::string length(lengthStart, p);
        const char conversion = *p;
        if (conversion == '\0') break;
        ++p;
        const std::string spec(start, p);
        switch (conversion) {
        case 'd': case 'i':
            if (length == "l") appendOne(out, spec, stars, starCount, va_arg(args, long));
            else if (length == "ll") appendOne(out, spec, stars, starCount, va_arg(args, long long));
            else if (length == "j") appendOne(out, spec, stars, starCount, va_arg(args, intmax_t));
            else if (length == "z") appendOne(out, spec, stars, starCount, va_arg(args, ssize_t));
            else if (length == "t") appendOne(out, spec, stars, starCount, va_arg(args, ptrdiff_t));
            else appendOne(out, spec, stars, starCount, va_arg(args, int));
            break;
        case 'o': case 'u': case 'x': case 'X':
            if (length == "l") appendOne(out, spec, stars, starCount, va_arg(args, unsigned long));
            else if (length == "ll") appendOne(out, spec, stars, starCount, va_arg(args, unsigned long long));
            else if (length == "j") appendOne(out, spec, stars, starCount, va_arg(args, uintmax_t));
            else if (length == "z") appendOne(out, spec, stars, starCount, va_arg(args, size_t));
            else if (length == "t") appendOne(out, spec, stars, starCount, va_arg(args, ptrdiff_t));
            else appendOne(out, spec, stars, starCount, va_arg(args, unsigned));
            break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            if (length == "L") {
                appendOne(out, spec, stars, starCount, finiteOrZero(va_arg(args, long double)));
            } else {
                appendOne(out, spec, stars, starCount, finiteOrZero(va_arg(args, double)));
            }
            break;
        case 'c':
            appendOne(out, spec, stars, starCount, va_arg(args, int));
            break;
        case 's':
            appendOne(out, spec, stars, starCount, va_arg(args, const char*));
            break;
        case 'p':
            appendOne(out, spec, stars, starCount, va_arg(args, void*));
            break;
        default:  // no other conversion is used by the suite
            out.append(spec);
            break;
        }
    }
}

// "nan" or "inf" (in any case) somewhere in a formatted text: only then can a conversion
// have written a value that is not finite.
bool mayHoldNonFinite(std::string_view text) {
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const char a = static_cast<char>(text[i] | 0x20), b = static_cast<char>(text[i + 1] | 0x20),
                   c = static_cast<char>(text[i + 2] | 0x20);
        if ((a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f')) return true;
    }
    return false;
}

// Runs vsnprintf with the calling thread switched to the "C" locale.
void vappend(std::string& out, const char* format, va_list args) {
    locale_t previous = uselocale(detail::cLocale());
    const std::size_t old = out.size();
    char buffer[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        out.resize(old + static_cast<std::size_t>(n) + 1);
        va_copy(copy, args);
        std::vsnprintf(out.data() + old, static_cast<std::size_t>(n) + 1, format, copy);
        va_end(copy);
        out.resize(old + static_cast<std::size_t>(n));
    }
    if (mayHoldNonFinite(std::string_view(out).substr(old))) {
        out.resize(old);
        appendFinite(out, format, args);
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
    if (!std::isfinite(value)) value = 0.0;  // shown as the files hold it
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
    if (!std::isfinite(value)) value = 0.0;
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
    if (!std::isfinite(value)) value = 0.0;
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
