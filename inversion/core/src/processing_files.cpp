#include "mrs/inversion/processing_files.h"

#include <algorithm>
#include <cmath>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::inversion {
namespace {

double at(const std::vector<double>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)]
                                                            : 0.0;
}

}  // namespace

bool blacklistLineMarksBad(std::string_view line) {
    line = line.substr(0, 11);
    return line.find_first_of("bB") != std::string_view::npos;
}

std::vector<bool> readBlacklist(const std::string& path, int count) {
    count = std::clamp(count, 0, kMaxRecordNumber);
    std::vector<bool> flags(static_cast<std::size_t>(count), false);
    auto content = readWholeFile(path);
    if (!content) return flags;
    TokenReader reader(std::move(*content));
    std::string line;
    reader.readLine(line);  // title
    for (int k = 0; k < count && reader.readLine(line); ++k) {
        flags[static_cast<std::size_t>(k)] = blacklistLineMarksBad(line);
    }
    return flags;
}

std::string formatBlacklist(const std::vector<const RecordFit*>& readingOrder) {
    std::string text =
        "qualite  record    q(A-ms)   E(nV)   T2(ms)    freq(Hz)   phase(degr)\n";
    for (const RecordFit* r : readingOrder) {
        text += r->blacklisted ? "bad    " : "good     ";
        appendC(text, "%3i        %6.2f       %6.2f     %6.2f        %6.2f       %6.2f \n",
                r->recordNumber, r->q1Read, r->e0, r->t2StarMs, r->frequencyHz, r->phaseDeg);
    }
    return text;
}

std::string formatSignalFile(int capacity, float dtMs, const std::vector<double>& demodRe,
                             const std::vector<double>& demodIm,
                             const std::array<std::vector<double>, 8>& columns) {
    const int lines = std::max(0, (capacity - 1) - truncToInt(30.0f / dtMs));
    std::string text = formatC(" %4i\n", lines);
    for (int i = 1; i <= lines; ++i) {
        appendC(text, "%6.1f %6.3f %6.3f", static_cast<double>(static_cast<float>(i - 1) * dtMs),
                at(demodRe, i), at(demodIm, i));
        for (const auto& column : columns) appendC(text, " %6.3f", at(column, i));
        text += " \n";
    }
    return text;
}

std::string formatStackedSignals(const Sounding& sounding) {
    const int W = sounding.windowSamples;
    const int n = std::clamp(sounding.count, 0, static_cast<int>(sounding.records.size()));
    std::string text = formatC(" %i\n", W);

    // Offsets that stack the curves without overlap: the first is lifted above its own
    // lowest value, each further one by the largest value of all curves.
    float smallestFirst = 0.0f, largest = 0.0f;
    if (n > 0) {
        for (double v : sounding.records[0].processedSignal)
            smallestFirst = std::min(smallestFirst, static_cast<float>(v));
    }
    for (int r = 0; r < n; ++r) {
        for (double v : sounding.records[static_cast<std::size_t>(r)].processedSignal)
            largest = std::max(largest, static_cast<float>(v));
    }
    float offset = std::fabs(smallestFirst) + 1.0f;
    appendC(text, " %6.1f", static_cast<double>(offset));
    for (int r = 1; r <= n; ++r) {
        offset += largest;
        appendC(text, " %6.1f", static_cast<double>(offset));
    }
    text += "\n";

    for (int i = 1; i <= W; ++i) {
        appendC(text, "%6.2f ", static_cast<double>(static_cast<float>(i - 1) * sounding.dtMs));
        for (int r = 0; r < n; ++r) {
            appendC(text, " %6.0f",
                    at(sounding.records[static_cast<std::size_t>(r)].processedSignal, i - 1));
        }
        text += "\n";
    }
    return text;
}

}  // namespace mrs::inversion
