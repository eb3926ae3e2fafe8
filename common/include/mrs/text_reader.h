// Reading the suite's plain-text formats.
//
// Every format is read as white-space separated tokens converted with the C library's
// strtod / strtol in the "C" locale: a token that does not start with a number reads as 0,
// "12.7" read as an integer is 12; a token that is not a finite number reads as 0 too. Files written on Windows are accepted: '\r' counts as
// white space between tokens, and a whole-line read drops the "\n" and a trailing "\r".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mrs {

// strtod in the "C" locale on the whole token; non-numeric text gives 0. A token that is
// not a finite number ("nan", "inf", "infinity" in any case and with any sign, or digits
// beyond the range of a double such as "1e400") is not a number either: it gives 0, and
// isNumber is false for it. Readers that must not compute with such a value ask
// isNonFiniteToken (or TokenReader::nonFiniteCount) and refuse or warn.
double toDouble(std::string_view token);
// True for a token that strtod alone would read as a NaN or an infinity.
bool isNonFiniteToken(std::string_view token);
// "FILE, line N: 'TOKEN' is not a finite number" (FILE and the line left out when empty or 0).
std::string nonFiniteText(const std::string& file, std::size_t line, std::string_view token);
// strtol (base 10) in the "C" locale; non-numeric text gives 0, out-of-range saturates.
long toLong(std::string_view token);
// A real converted to int by truncation toward zero, saturated to the int range
// (NaN gives 0), so that a count such as 1e9 or 1e30 read from a file never overflows.
int truncToInt(double value);

// The lines of a text, each without its "\n" and a trailing "\r"; a last line without "\n"
// counts, an empty text has none.
std::vector<std::string> splitLines(const std::string& text);

// True when the token is a complete finite number as strtod reads it (nothing left over).
bool isNumber(std::string_view token);

// Tokens of one file that were not finite numbers, each read as 0: how many, and where the
// first stood, for one warning (or refusal) per file.
class NonFiniteTally {
public:
    // toDouble of the token, counting it when it is not a finite number.
    double read(std::string_view token, std::size_t line);
    std::size_t count() const { return count_; }
    std::size_t firstLine() const { return firstLine_; }
    const std::string& firstToken() const { return firstToken_; }
    // nonFiniteText of the first; "" when there was none.
    std::string problem(const std::string& file) const;
    // The same with ", read as 0" and "(and N more)"; "" when there was none.
    std::string warning(const std::string& file) const;

private:
    std::size_t count_ = 0;
    std::size_t firstLine_ = 0;
    std::string firstToken_;
};

// Sequential reader over the text of one file. Tokens and whole lines may be mixed: a line
// read takes the rest of the current line (after the last token taken) up to its end.
class TokenReader {
public:
    explicit TokenReader(std::string text);

    // Next token; false at the end of the text. A token longer than maxTokenLength
    // (when set) is taken whole but marks the reader as failed with a message.
    bool next(std::string& token);
    // Next token converted as strtod / strtol would; false at the end of the text. A token
    // that is not a finite number gives 0 and is counted (see nonFiniteCount).
    bool nextDouble(double& value);
    bool nextLong(long& value);
    // The next whole line without its "\n" and a trailing "\r"; false at the end.
    bool readLine(std::string& line);
    // Skip the rest of the current line (after the last token or line taken).
    void skipLine();

    bool atEnd() const;
    // 1-based line number of the next unread character.
    std::size_t lineNumber() const { return line_; }

    // Tokens read by nextDouble that were not finite numbers (each read as 0): how many,
    // and the line and text of the first.
    std::size_t nonFiniteCount() const { return nonFinite_.count(); }
    std::size_t firstNonFiniteLine() const { return nonFinite_.firstLine(); }
    // The refusal text of the first such token (nonFiniteText), "" when there was none.
    std::string nonFiniteProblem(const std::string& file) const { return nonFinite_.problem(file); }
    // The warning where the format reads them as 0: the first, ", read as 0", and "(and N
    // more)"; "" when there was none.
    std::string nonFiniteWarning(const std::string& file) const { return nonFinite_.warning(file); }

    void setMaxTokenLength(std::size_t n) { maxToken_ = n; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void skipSpace();
    std::string text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t maxToken_ = 0;
    std::string error_;
    NonFiniteTally nonFinite_;
};

// Split one line into its white-space separated tokens.
std::size_t splitTokens(std::string_view line, std::string* out, std::size_t maxTokens);

}  // namespace mrs
