/*
 * Turns numbers into fixed-column text and puts finished text on disk. The two exponent formats
 * share one route: std::to_chars rounds the value, its output is split into sign, digits and
 * decimal exponent, and the field is reassembled and padded on the left. Since std::to_chars
 * ignores the locale, the decimal mark is a point everywhere. The formatters append to the
 * caller's string, which the file writer then takes whole.
 */
#include "text_output.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace emfield {

namespace {

// A field longer than width is appended uncut, so later columns on that line shift right.
void padLeft(std::string& out, const std::string& field, int width) {
    if (static_cast<int>(field.size()) < width) out.append(width - field.size(), ' ');
    out += field;
}

// Significant digits and decimal exponent of value in scientific form d.ddd x 10^exp.
void scientificParts(double value, int significant, bool& negative, std::string& digits,
                     int& exponent) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, value,
                                   std::chars_format::scientific, significant - 1);
    *res.ptr = '\0';
    const char* p = buf;
    negative = *p == '-';
    if (negative) ++p;
    digits.clear();
    // For 12.5 with 6 significant digits the buffer holds "1.25000e+01", giving digits "125000"
    // and exponent 1.
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    exponent = std::atoi(p + 1);
}

// Both forms take four characters, so the field length doesn't depend on the exponent: 5 gives
// "E+05", -100 gives "-100".
void appendExponent(std::string& field, int exponent) {
    const int mag = exponent < 0 ? -exponent : exponent;
    char buf[16];
    // Fortran-style: three-digit exponents drop the letter E.
    if (mag > 99)
        std::snprintf(buf, sizeof buf, "%c%03d", exponent < 0 ? '-' : '+', mag);
    else
        std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', mag);
    field += buf;
}

}  // namespace

void appendFractionE(std::string& out, double value, int width, int digits) {
    std::string field;
    // Zero, including negative zero, is handled apart because the exponent shift below would print
    // it as E+01.
    if (value == 0.0) {
        field = "0." + std::string(digits, '0') + "E+00";
    } else {
        bool negative = false;
        std::string d;
        int exponent = 0;
        scientificParts(value, digits, negative, d, exponent);
        if (negative) field += '-';
        field += "0.";
        field += d;
        // Moving the point ahead of the first digit raises the exponent by one. Rounding has
        // already carried: 9.9999996 with 6 digits arrives as 1.00000e+01 and becomes
        // 0.100000E+02.
        appendExponent(field, exponent + 1);
    }
    padLeft(out, field, width);
}

void appendScientificE(std::string& out, double value, int width, int digits) {
    std::string field;
    if (value == 0.0) {
        field = "0." + std::string(digits, '0') + "E+00";
    } else {
        bool negative = false;
        std::string d;
        int exponent = 0;
        // One extra significant digit stands before the point, leaving digits after it.
        scientificParts(value, digits + 1, negative, d, exponent);
        if (negative) field += '-';
        field += d[0];
        field += '.';
        field.append(d, 1, std::string::npos);
        appendExponent(field, exponent);
    }
    padLeft(out, field, width);
}

void appendShortest(std::string& out, float value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    if (path.empty()) return false;
    // A temporary name of this process and call; the umask applies as to any new file.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        // O_EXCL refuses an existing name, so another writer's file is never overwritten; the loop
        // then tries the next counter value.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    const char* p = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            // write may accept only part of the data, so the loop resumes after the bytes taken.
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // close comes first in the expression so that it runs even after a failed write, and its own
    // error also counts as failure.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace emfield
