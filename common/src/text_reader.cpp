#include "mrs/text_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "c_locale.h"

namespace mrs {
namespace detail {
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}
}  // namespace detail

namespace {
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

namespace {
double rawDouble(std::string_view token, char** end = nullptr, std::string* copy = nullptr) {
    std::string local;
    std::string& s = copy ? *copy : local;
    s.assign(token);  // NUL-terminated copy for strtod
    return strtod_l(s.c_str(), end, detail::cLocale());
}
}  // namespace

double toDouble(std::string_view token) {
    const double v = rawDouble(token);
    return std::isfinite(v) ? v : 0.0;
}

bool isNonFiniteToken(std::string_view token) { return !std::isfinite(rawDouble(token)); }

std::string nonFiniteText(const std::string& file, std::size_t line, std::string_view token) {
    std::string where = file;
    if (line > 0) where += (where.empty() ? "line " : ", line ") + std::to_string(line);
    if (!where.empty()) where += ": ";
    return where + "'" + std::string(token) + "' is not a finite number";
}

long toLong(std::string_view token) {
    std::string s(token);
    errno = 0;
    return strtol_l(s.c_str(), nullptr, 10, detail::cLocale());
}

int truncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

bool isNumber(std::string_view token) {
    if (token.empty()) return false;
    std::string s;
    char* end = nullptr;
    const double v = rawDouble(token, &end, &s);
    return end != s.c_str() && *end == '\0' && std::isfinite(v);
}

TokenReader::TokenReader(std::string text) : text_(std::move(text)) {}

void TokenReader::skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }
}

bool TokenReader::atEnd() const {
    std::size_t p = pos_;
    while (p < text_.size() && isSpace(text_[p])) ++p;
    return p >= text_.size();
}

bool TokenReader::next(std::string& token) {
    skipSpace();
    if (pos_ >= text_.size()) return false;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
    token.assign(text_, start, pos_ - start);
    if (maxToken_ > 0 && token.size() > maxToken_ && error_.empty()) {
        error_ = "token longer than " + std::to_string(maxToken_) + " characters on line " +
                 std::to_string(line_);
    }
    return true;
}

bool TokenReader::nextDouble(double& value) {
    std::string token;
    skipSpace();
    const std::size_t line = line_;
    if (!next(token)) return false;
    value = nonFinite_.read(token, line);
    return true;
}

double NonFiniteTally::read(std::string_view token, std::size_t line) {
    const double value = rawDouble(token);
    if (std::isfinite(value)) return value;
    if (count_++ == 0) {
        firstLine_ = line;
        firstToken_ = std::string(token);
    }
    return 0.0;
}

std::string NonFiniteTally::problem(const std::string& file) const {
    if (count_ == 0) return {};
    return nonFiniteText(file, firstLine_, firstToken_);
}

std::string NonFiniteTally::warning(const std::string& file) const {
    if (count_ == 0) return {};
    std::string text = problem(file) + ", read as 0";
    if (count_ > 1) text += " (and " + std::to_string(count_ - 1) + " more)";
    return text;
}

bool TokenReader::nextLong(long& value) {
    std::string token;
    if (!next(token)) return false;
    value = toLong(token);
    return true;
}

bool TokenReader::readLine(std::string& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    std::size_t stop = end == std::string::npos ? text_.size() : end;
    line.assign(text_, pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end == std::string::npos) {
        pos_ = text_.size();
    } else {
        pos_ = end + 1;
        ++line_;
    }
    return true;
}

void TokenReader::skipLine() {
    std::string ignored;
    readLine(ignored);
}

std::size_t splitTokens(std::string_view line, std::string* out, std::size_t maxTokens) {
    std::size_t count = 0, i = 0;
    while (i < line.size() && count < maxTokens) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size()) break;
        std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        out[count++] = std::string(line.substr(start, i - start));
    }
    return count;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace mrs
