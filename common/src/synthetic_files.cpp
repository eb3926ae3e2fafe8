#include "mrs/synthetic_files.h"

#include <algorithm>
#include <ctime>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs {

void SyntheticRecord::resize(int rows) {
    for (auto& c : columns) c.assign(static_cast<std::size_t>(std::max(rows, 0)), 0.0);
}

std::string formatSyntheticRecord(const SyntheticRecord& record, SampleLineStyle style) {
    const int rows = record.sampleLines();
    std::string out;
    out.reserve(static_cast<std::size_t>(rows) * 112 + 160);
    appendC(out, "%6.2f  %5i  %5i  %5i  %5i  %5i  %8.2f  %8.2f  %5i \n", record.frequencyHz, 0, 0,
            record.loopType, 0, 0, 0.0, 0.0, rows);
    for (int h : record.header.h) appendC(out, "%5i ", h);
    out += "\n";
    const auto& c = record.columns;
    for (int m = 0; m < rows; ++m) {
        const auto i = static_cast<std::size_t>(m);
        const double t = m * record.dtMs;
        if (style == SampleLineStyle::Modelling) {
            appendC(out, "%6.2f ", t);
            for (const auto& column : c) appendC(out, "%8.2f ", column[i]);
        } else {
            appendC(out, "%6.2f   %6.2f   %6.2f ", t, c[kNoiseRe][i], c[kNoiseIm][i]);
            appendC(out, "%8.2f  0.00 ", c[kPulse1Re][i]);
            appendC(out, "%8.2f ", c[kFid1Re][i]);
            appendC(out, "%8.2f  ", c[kFid1Im][i]);
            appendC(out, "%8.2f   0.00  ", c[kPulse2Re][i]);
            appendC(out, "%8.2f ", c[kFid2Re][i]);
            appendC(out, "%8.2f ", c[kFid2Im][i]);
            out += "  0.00   0.00";
        }
        out += "\n";
    }
    return out;
}

bool writeSyntheticRecord(const std::string& basePath, int k, const SyntheticRecord& record,
                          std::string* error, SampleLineStyle style) {
    return writeFileAtomic(recordFileName(basePath, RawFormat::DotZero, k),
                           formatSyntheticRecord(record, style), error);
}

WritingTime writingTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

std::string syntheticLoopLine(int loopType, double loopSizeM, const WritingTime& when) {
    return formatC("Loop: %2i - %4.1f x N  ", loopType, loopSizeM) +
           formatC("Date: %02d.%02d.%4d;    Time: %02d:%02d", when.day, when.month, when.year,
                   when.hour, when.minute);
}

std::string formatSyntheticSounding(const std::string& line1, const std::string& line2,
                                    int loopType, const std::vector<SoundingFileRow>& rows) {
    std::string out = line1 + "\n" + line2 + "\n";
    out += " N    q        e    t2   noise  Udc   freq    phase \n";
    appendC(out, "  %5i  %3i  %7.1f\n", loopType, static_cast<int>(rows.size()), 9000.0);
    out += "      0    0    0    0    0   0.00    0\n";
    for (const SoundingFileRow& r : rows) {
        appendC(out, "%2i  %5i %6.2f %5i %6.1f %5i %6.2f %5i \n", r.k, truncToInt(r.qAms), r.e0Nv,
                r.t2, 0.0, 0, r.frequencyHz, truncToInt(r.phaseDeg));
    }
    return out;
}

}  // namespace mrs
