// From the raw records of a sounding to the fitted values of every pulse moment.
//
// Every signal of a record (noise, FID1, FID2, spin echo) is cleaned by the band-pass or
// the RC filter and, on request, by the power-line notch; FID1 and FID2 are demodulated to
// their own frequency, rotated to zero phase and fitted with a single exponential. Records
// marked "bad" in the blacklist B.qbl are excluded; the blacklist is rewritten with the
// fitted values. Files written beside the data: B.qbl, B.f<k> per record, B.qid.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mrs/file_io.h"
#include "mrs/record_file.h"

namespace mrs::inversion {

struct ProcessingParameters {
    int windowMs = 200;          // part of each FID used for fitting, ms
    double filter = -15;         // x > 0: band-pass half width B = x Hz; else RC, tau = -x ms
    bool notchOn = false;
    double notchFrequencyHz = 50;
    double notchBandHz = 3;      // search half width around each harmonic, Hz
    int notchPasses = 3;         // 3 "Wide", 1 "Narrow"
};

// Window in samples W: tmax = (max(h4, h8) - 1) dt but at least 50 ms; a window reaching
// into the last 30 ms of the longer FID is cut to trunc(tmax - 30); W = trunc(window / dt)
// but at least 21.
int windowSamples(int windowMs, const RecordHeader& header, float dtMs);

// The processing's filters (band-pass or RC, then the notch passes) on one signal's samples.
void filterSignal(std::span<double> re, std::span<double> im, double f0, float dtMs,
                  const ProcessingParameters& p);

// Fitted values of one record.
struct RecordFit {
    int recordNumber = 0;        // N of the record file
    int readIndex = 0;           // k in reading order (names B.f<k>)
    double q1 = 0;               // pulse moments, A*ms (0 for blacklisted records)
    double q2 = 0;
    double q1Read = 0;           // q1 as read, kept for blacklisted records too
    double e0 = 0;               // FID1 amplitude at time zero, nV
    double t2StarMs = 100;       // FID1 decay time, ms (20..1000)
    double frequencyHz = 0;      // FID1 frequency
    double phaseDeg = 0;         // corrected phase, -180..180
    double fid2E0 = 0;           // FID2 amplitude (model length h8 - 1), nV
    double fid2E0Fid1Length = 0; // FID2 amplitude with model length h4 - 1 (reported only)
    double e0FirstPass = 0;      // FID1 amplitude of the first pass, nV
    double noiseNv = 0;          // mean modulus of the filtered noise record
    double meanFid1Nv = 0;       // mean modulus of filtered FID1 over the window
    double meanFid2Nv = 0;       // mean modulus of filtered FID2 over the window
    double auxA = 0;             // auxiliary value A of the record file
    bool blacklisted = false;
    std::vector<double> fittedCurve;      // e0 exp(-(i-1) dt / T2*), i = 1..W
    std::vector<double> processedSignal;  // demodulated, rotated FID1 real part, i = 1..W
};

struct Sounding {
    int count = 0;               // records in use: records[0..count), ascending q1
    int windowSamples = 0;       // W
    int capacity = 0;            // sample capacity of the data set
    float dtMs = 0;              // sample interval
    double f0 = 0;               // reference frequency, Hz
    RecordHeader header;         // header of the scan
    // Every record read: those in use first (ascending q1), then the others (blacklisted
    // or without pulse moment) in their reading order.
    std::vector<RecordFit> records;
};

struct ProcessingOutcome {
    Sounding sounding;
    std::string error;                   // set when nothing could be processed
    std::vector<std::string> warnings;   // records skipped or cut, counts limited
    std::vector<std::string> fileErrors; // output files that could not be written
};

// Called with 0..100 before each record file is tried.
using ProgressFn = std::function<void(int percent)>;

// Reads, filters and fits the records of the data set scanned as (format, count, f0,
// header) and writes B.qbl, B.f<k> and B.qid, as one set (FileSet: all replaced or none).
// W is the window in samples. The sounding file is B.inp.
ProcessingOutcome processSounding(const std::string& basePath, RawFormat format, int count,
                                  double f0, const RecordHeader& header,
                                  const ProcessingParameters& parameters, int W,
                                  const ProgressFn& progress = {});

// The same for a scanned data set whose sounding file is named in paths. The warnings
// start with the files the scan skipped, each named once; a header that cannot size the
// sample tables is refused with the name of the record file it comes from. With `pending`
// the output files are added to that set instead, for the caller to write with its own.
ProcessingOutcome processDataSet(const DataSetPaths& paths, const DataSetScan& scan,
                                 const ProcessingParameters& parameters, int W,
                                 const ProgressFn& progress = {}, FileSet* pending = nullptr);

}  // namespace mrs::inversion
