// Text of the files that the record processing writes beside the data.
//
//   B.qbl    blacklist: a title line, then one line per record in reading order, "bad" or
//            "good" and the fitted values; editing "good" into "bad" excludes a record.
//   B.f<k>   one record's demodulated FID1 and its eight filtered columns, for display.
//   B.qid    the processed FID1 of all records in use, offset for a stacked display.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mrs/inversion/sounding_processing.h"

namespace mrs::inversion {

// True when any of the first 11 characters of a blacklist line is 'b' or 'B'.
bool blacklistLineMarksBad(std::string_view line);

// Flags of records 1..count in reading order (flags[k - 1]); a missing file or missing
// lines exclude nothing, lines beyond count are ignored.
std::vector<bool> readBlacklist(const std::string& path, int count);

// The blacklist of records given in reading order.
std::string formatBlacklist(const std::vector<const RecordFit*>& readingOrder);

// One signal file: L = (capacity - 1) - trunc(30 / dt) lines (none when that is not
// positive) of time, demodulated FID1 re, im and the eight filtered columns of rows 1..L.
// demodRe, demodIm and the columns are indexed by row (index 0 is the unused first
// sample line); values beyond their ends are written as 0.
std::string formatSignalFile(int capacity, float dtMs, const std::vector<double>& demodRe,
                             const std::vector<double>& demodIm,
                             const std::array<std::vector<double>, 8>& columns);

// The stacked-signal file of the records in use.
std::string formatStackedSignals(const Sounding& sounding);

}  // namespace mrs::inversion
