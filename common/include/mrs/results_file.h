// Reading the result files of an inversion: the results file B.qov (layer results and the
// fitted values of every record) and the stacked-signal file B.qid (the processed FID1 of
// all records, for the stacked display). Every program that shows or compares inversion
// results reads them through here.
//
// Both are read as white-space separated tokens, each converted as strtol / strtod would
// (a token that is not a number reads as 0). Counts read from the files are checked before
// anything is stored: a negative count, a count above the caller's limit, or a file that
// ends before the values its counts announce is refused with a message naming the problem.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mrs {

// One layer line of B.qov (depths in m below the surface, positive downwards).
struct ResultsLayer {
    double topM = 0;
    double bottomM = 0;
    double middleM = 0;
    double waterPercent = 0;           // 100 c w
    double t2StarMs = 0;
    double waterCorrectedPercent = 0;  // 100 c w v, corrected for the dead time
    double t1Ms = 0;
    double permeability = 0;           // m/s
    double transmissivity = 0;         // (m/s) m
};

// The 19 values of one record line; column(k) is the value of column k counted from 1.
struct ResultsRecord {
    std::array<double, 19> values{};
    double column(int k) const { return values[static_cast<std::size_t>(k - 1)]; }
};

struct ResultsFile {
    std::array<long, 11> header{};  // the RecordHeader integers h0 .. h10 of the data set
    long layerCount = 0;            // L
    long recordCount = 0;           // n, the number of pulse moments
    long inclinationDeg = 0;        // of the kernel matrix
    double f0Hz = 0;                // reference frequency of the data
    long loopType = 0;              // loop type code of the data
    double loopSizeM = 0;           // loop size of the kernel matrix
    std::vector<ResultsLayer> layers;
    std::vector<ResultsRecord> records;

    // h8 >= 11: the data carry a second FID, so T1 results are present.
    bool hasSecondFid() const { return header[8] >= 11; }
};

// Limits the caller can hold; the defaults accept any count the file's content backs.
struct ResultsLimits {
    long maxLayers = 1L << 30;
    long maxRecords = 1L << 30;
};

std::optional<ResultsFile> readResultsFile(const std::string& text, std::string* error = nullptr,
                                           const ResultsLimits& limits = {});

struct StackedSignals {
    long sampleCount = 0;          // W as written in the file
    long recordCount = 0;          // n, given by the results file
    std::vector<double> offsets;   // n + 1 offsets of the stacked display (nV)
    std::vector<double> timesMs;   // one per row read
    std::vector<double> values;    // rows read x n values, row-major (nV)

    // Rows actually read: sampleCount, or the caller's maximum when the file holds more.
    long rowsRead() const { return static_cast<long>(timesMs.size()); }
    double value(long row, long record) const {
        return values[static_cast<std::size_t>(row * recordCount + record)];
    }
};

// recordCount is the number of records n of the matching results file (each row holds a
// time and n values). Rows beyond maxRows are not read (sampleCount still tells how many
// the file announced), so a caller with a fixed capacity can show the first ones.
std::optional<StackedSignals> readStackedSignals(const std::string& text, long recordCount,
                                                 std::string* error = nullptr,
                                                 long maxRows = 1L << 30);

// The manifest of the files named from the base path B (B.qset): the data set written by
// the forward modelling or the converter, and the processing and result files of an
// inversion (FileSet keeps one manifest for them all).
std::string setManifestPath(const std::string& basePath);

// Why the result files of the results file B.qov (the path as given) do not belong to one
// run: a run was stopped while it replaced them, so B.qov, B.qid, B.qvi, B.qbl and B_TF.txt
// differ from the manifest the run switched to. Empty when they belong together (or when
// there is no manifest: files of an older run or of another program).
std::string resultSetProblem(const std::string& resultsPath);
// The same for a data set: its DotZero records B.00 .. B.040, switched after B.inp.
std::string dataSetProblem(const std::string& basePath);

}  // namespace mrs
