// Writers of synthetic QUARN soundings: the sounding file B.inp in its synthetic layout and
// the record files B.01, B.02, ... (DotZero naming) that the record reader reads back.
//
// Record file:
//   line 1  "%6.2f  %5i  %5i  %5i  %5i  %5i  %8.2f  %8.2f  %5i \n": frequency (Hz), 0, 0,
//           loop type, 0, 0, 0.00, 0.00, number of sample lines S
//   line 2  the eleven RecordHeader values, each "%5i "
//   S sample lines: time m dt (ms), then noise re/im, pulse-1 current re/im, FID1 re/im,
//           pulse-2 current re/im, FID2 re/im, echo re/im.
// The forward modelling writes every sample value "%8.2f "; the HYDRUS converter has its own
// spacing and writes the imaginary currents and the echo as fixed zeros.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mrs/record_file.h"

namespace mrs {

// Columns of a synthetic record, in file order after the time.
enum SyntheticColumn {
    kNoiseRe = 0, kNoiseIm, kPulse1Re, kPulse1Im, kFid1Re, kFid1Im,
    kPulse2Re, kPulse2Im, kFid2Re, kFid2Im, kEchoRe, kEchoIm, kSyntheticColumns
};

struct SyntheticRecord {
    double frequencyHz = 0;      // reference frequency f0 of the record
    int loopType = 1;
    RecordHeader header;
    double dtMs = 0;             // sample interval 4000 / f0, for the time column
    // kSyntheticColumns columns of equal length S (the number of sample lines).
    std::array<std::vector<double>, kSyntheticColumns> columns;

    int sampleLines() const { return static_cast<int>(columns[0].size()); }
    // Sizes every column to S rows of zeros.
    void resize(int rows);
};

enum class SampleLineStyle {
    Modelling,  // "%6.2f " time, then twelve "%8.2f "
    Converter,  // "%6.2f   %6.2f   %6.2f %8.2f  0.00 %8.2f %8.2f  %8.2f   0.00  %8.2f %8.2f   0.00   0.00"
};

std::string formatSyntheticRecord(const SyntheticRecord& record,
                                  SampleLineStyle style = SampleLineStyle::Modelling);

// Writes record k of the data set B as B.0k (whole, through a temporary file). False and
// *error with the path and reason when it cannot be created.
bool writeSyntheticRecord(const std::string& basePath, int k, const SyntheticRecord& record,
                          std::string* error,
                          SampleLineStyle style = SampleLineStyle::Modelling);

// Date and time of writing, as the sounding file shows them.
struct WritingTime {
    int day = 1, month = 1, year = 2000, hour = 0, minute = 0;
};
// The local date and time now.
WritingTime writingTimeNow();

// One record line of the synthetic sounding file.
struct SoundingFileRow {
    int k = 0;
    double qAms = 0;         // written truncated to an integer
    double e0Nv = 0;         // FID1 amplitude
    int t2 = 0;              // the decay-time column (0 from mrsmodel)
    double frequencyHz = 0;
    double phaseDeg = 0;     // written truncated to whole degrees
};

// Line 2 of a synthetic sounding file without its line end:
// "Loop: %2i - %4.1f x N  Date: %02d.%02d.%4d;    Time: %02d:%02d".
std::string syntheticLoopLine(int loopType, double loopSizeM, const WritingTime& when);

// The whole sounding file: line 1 and line 2 as given (each followed by "\n"), the column
// heading, "  %5i  %3i  %7.1f\n" with the loop type, the number of rows and 9000.0, the
// zero row, then one "%2i  %5i %6.2f %5i %6.1f %5i %6.2f %5i \n" line per row.
std::string formatSyntheticSounding(const std::string& line1, const std::string& line2,
                                    int loopType, const std::vector<SoundingFileRow>& rows);

}  // namespace mrs
