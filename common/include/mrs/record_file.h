// QUARN soundings: the sounding file B.inp and one record file per pulse moment.
//
// A data set is a folder of files sharing the base path B (the data file path without its
// extension). Record files are numbered N = 1..40 and come in three variants:
//   Dotted   B.1, B.2, ...     first line of nine tokens
//   Legacy   B.1, B.2, ...     first line of three tokens (oldest instruments)
//   DotZero  B.01 ... B.09, B.010 ... B.040, first line of nine tokens (synthetic soundings)
// Line 2 of every record holds the eleven integers of the RecordHeader, then come sample
// lines of thirteen tokens: time (ignored), noise re/im, pulse-1 current re/im, FID1 re/im,
// pulse-2 current re/im, FID2 re/im, spin echo re/im. All envelopes are complex baseband
// values relative to the reference frequency f0, treated as nV.
//
// The first sample line (row 0) is read but not used by the processing: row 1 is time zero,
// so a signal with header count h has h - 1 usable samples. Samples are spaced by
// dt = 4000 / f0 ms, four periods of the reference frequency.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace mrs {

enum class RawFormat { Dotted, Legacy, DotZero };

// Record numbers tried in a data set: 1..kMaxRecordNumber.
constexpr int kMaxRecordNumber = 40;

// Largest sample count of one signal that a record header may announce. Instrument FIDs
// are at most a few thousand samples (1 s at dt = 2 ms is 500); a header beyond this is a
// damaged file and is refused rather than used to size the sample tables.
constexpr int kMaxSignalSamples = 16384;

// Longest token accepted in a record file: no number the instrument writes comes near it.
constexpr std::size_t kMaxRecordTokenLength = 64;

// Scaling of the recorded transmitter current of instruments that do not calibrate it
// (sounding file without "File" on line 4 or 5): 0.9375 x 0.03662109375 A per unit.
constexpr double kUncalibratedCurrentScale = 0.9375 * 0.03662109375;

// Line 2 of a record file: eleven integers h0..h10.
//   h0 noise samples            h1 an interval in 1/16 sample (not used by the processing)
//   h2 pulse-1 duration, samples h3 dead time after pulse 1, 1/16 sample
//   h4 FID1 samples             h5 delay from the end of FID1 to pulse 2, 1/16 sample
//   h6 pulse-2 duration, samples h7 dead time after pulse 2, 1/16 sample
//   h8 FID2 samples             h9 delay from FID2 to the spin echo, 1/16 sample (not used)
//   h10 spin-echo samples
struct RecordHeader {
    std::array<int, 11> h{};

    int& operator[](std::size_t i) { return h[i]; }
    int operator[](std::size_t i) const { return h[i]; }
    int noiseSamples() const { return h[0]; }
    int pulse1Samples() const { return h[2]; }
    int deadTime1Sixteenths() const { return h[3]; }
    int fid1Samples() const { return h[4]; }
    int fid2Samples() const { return h[8]; }
    int echoSamples() const { return h[10]; }
    bool operator==(const RecordHeader&) const = default;
};

// The name of record file N of a data set in a given variant.
std::string recordFileName(const std::string& basePath, RawFormat format, int recordNumber);

// Sample interval dt = 4000 / f0 in ms, in single precision as the instrument computes it.
float sampleIntervalMs(double f0);

// Pulse moment q = dt * |sum of the current samples| in A*ms, scaled when the currents are
// not calibrated. The sums are accumulated in single precision by the reader.
double pulseMoment(float sumRe, float sumIm, float dtMs, bool currentCalibrated);

// The files of one data set: the sounding file as the user named it ("site.INP" is as good
// as "site.inp") and the base path B of its record files (the sounding path without its
// extension). The functions below that take a base path alone read B + ".inp".
struct DataSetPaths {
    std::string soundingPath;
    std::string basePath;
};
DataSetPaths dataSetPaths(const std::string& soundingPath);
inline DataSetPaths dataSetPathsOfBase(const std::string& basePath) {
    return {basePath + ".inp", basePath};
}

// True when the first four characters of line 4 or of line 5 of the sounding file are
// "File": the instrument then wrote calibrated currents. False when the file is missing.
bool currentCalibrated(const DataSetPaths& paths);
inline bool currentCalibrated(const std::string& basePath) {
    return currentCalibrated(dataSetPathsOfBase(basePath));
}

struct DataSetScan {
    int count = 0;                     // record files found (and usable)
    RawFormat format = RawFormat::DotZero;
    double f0 = 0;                     // reference frequency of the last record read, Hz
    int loopType = 0;                  // loop type code of the last record read
    RecordHeader header;               // header of the last record read
    std::string headerSource;          // the file these three come from (empty: none)
    bool currentCalibrated = false;
    // Record files that exist but cannot be records (empty, binary, over-long tokens):
    // they are skipped like missing numbers, and each is named here with the reason.
    std::vector<std::string> skipped;
    std::vector<int> numbers;          // record numbers found in the chosen variant, ascending
    // Files named like records of the set with a number above kMaxRecordNumber (B.41,
    // B.041, ...): never read.
    std::vector<std::string> beyondLast;
};

// What a user should know of the records a scan found, one line each: the numbers missing
// below the last record found (the others are read in order, so a gap shifts the pulse
// moments) and the files beyond the 40th, which are not read.
std::vector<std::string> recordScanNotes(const DataSetScan& scan, const std::string& basePath);

// Why a data set has too few records: how many were found, which, and the names looked for.
std::string tooFewRecordsDetail(const DataSetScan& scan, const std::string& basePath);

// Finds and counts the record files of a data set and chooses its variant: DotZero when
// there are at least as many B.0N files as B.N files, otherwise Legacy when a B.N file has
// a fourth token above 15 (the noise count of a three-token first line), else Dotted.
DataSetScan scanDataSet(const DataSetPaths& paths);
inline DataSetScan scanDataSet(const std::string& basePath) {
    return scanDataSet(dataSetPathsOfBase(basePath));
}

// Rows reserved per sample column: the largest of the processing window W and h + 1 for
// h0, h2, h4, h8, h10 of the scanned header. Zero when a count exceeds kMaxSignalSamples.
int sampleCapacity(const RecordHeader& header, int windowSamples);

struct RawRecord {
    int recordNumber = 0;        // N of the file
    double f0 = 0;               // reference frequency, Hz
    double phaseOffset1 = 0;     // degrees
    double phaseOffset2 = 0;     // degrees
    int loopType = 1;
    double auxA = 0;             // carried into the results unchanged
    double auxB = 0;             // stored, not used
    RecordHeader header;
    int sampleLines = 0;         // sample lines read (at most the capacity)
    bool truncated = false;      // the file ended inside its sample lines
    // Values that were not finite numbers and read as 0: the warning naming the file and the
    // line of the first (empty when there was none).
    std::string replacedValues;
    // Eight columns of capacity + 1 rows: noise re, im, FID1 re, im, FID2 re, im,
    // echo re, im. Rows beyond the lines read are 0.
    std::array<std::vector<double>, 8> columns;
    double q1 = 0;               // pulse moments, A*ms
    double q2 = 0;
};

struct RecordReadContext {
    int capacity = 0;            // sample capacity of the data set
    float dtMs = 0;              // sample interval of the data set
    bool currentCalibrated = false;
};

// Reads record N in the given variant. The header is in/out: on entry it is the header
// known so far (from the previous record or the scan), which fixes the number of sample
// lines of a Legacy record; on return it is this record's header. False when the file is
// missing or cannot be a record (then *problem, when given, says why; it stays empty for a
// missing file). Legacy records get q1 from the sounding-file table, so q1 = q2 = 0 here.
bool readRecord(const std::string& basePath, RawFormat format, int recordNumber,
                const RecordReadContext& context, RecordHeader& header, RawRecord& record,
                std::string* problem = nullptr);

struct LegacyTable {
    int loopType = 0;
    std::vector<double> q1;      // q1[k - 1]: pulse moment of record k in reading order, A*ms
};

// Legacy data sets: B.inp begins with the loop type and count + 1 rows of seven numbers;
// row 0 is discarded, row k gives q1 of record k in its first column.
LegacyTable readLegacyTable(const DataSetPaths& paths, int count);
inline LegacyTable readLegacyTable(const std::string& basePath, int count) {
    return readLegacyTable(dataSetPathsOfBase(basePath), count);
}

// The loop size in m that the sounding file carries, or -1 when it carries none (line
// beginning with "L", or no sounding file). Line 2 is examined, or line 3 when line 2 does
// not begin with "L"; the size is the number right after the last '-' at character
// positions 5..30, else the number at the start of the line. The examined line is returned
// in *examinedLine (the report quotes it).
double readLoopSize(const DataSetPaths& paths, std::string* examinedLine = nullptr);
inline double readLoopSize(const std::string& basePath, std::string* examinedLine = nullptr) {
    return readLoopSize(dataSetPathsOfBase(basePath), examinedLine);
}

}  // namespace mrs
