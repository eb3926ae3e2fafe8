#include "mrs/inversion/sounding_processing.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "mrs/inversion/decay_fit.h"
#include "mrs/inversion/processing_files.h"
#include "mrs/inversion/signal_filters.h"
#include "mrs/file_io.h"
#include "mrs/results_file.h"
#include "mrs/notch_filter.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::inversion {
namespace {

// Degrees per radian and 2 pi as the phase correction has always written them.
constexpr double kPhaseDegPerRad = 57.295827908797776;
constexpr double kPhaseTwoPi = 6.28318;

// Reference frequencies the instrument can record at (Larmor frequencies of the Earth's
// field with some room), Hz.
constexpr double kInstrumentMinF0Hz = 500.0;
constexpr double kInstrumentMaxF0Hz = 5000.0;

// Fewest samples that a window, a mean or a fit may use.
constexpr int kMinSamples = 21;

// Column pair and header count of each signal: noise, FID1, FID2, spin echo.
struct SignalSlot {
    std::size_t re, im;
    std::size_t headerIndex;
};
constexpr SignalSlot kSignals[4] = {{0, 1, 0}, {2, 3, 4}, {4, 5, 8}, {6, 7, 10}};

using Columns = std::array<std::vector<double>, 8>;

// Rows 1..count of a column pair as spans (row 0 is the unused first sample line).
std::span<double> rows(std::vector<double>& column, int count) {
    return std::span<double>(column).subspan(1, static_cast<std::size_t>(count));
}

double meanModulus(const std::vector<double>& re, const std::vector<double>& im, int count) {
    double sum = 0.0;
    for (int i = 1; i <= count; ++i) {
        sum += std::hypot(re[static_cast<std::size_t>(i)], im[static_cast<std::size_t>(i)]);
    }
    return count > 0 ? sum / count : 0.0;
}

void copyRows(const std::vector<double>& re, const std::vector<double>& im, int count,
              std::vector<double>& outRe, std::vector<double>& outIm) {
    outRe.assign(re.begin() + 1, re.begin() + 1 + count);
    outIm.assign(im.begin() + 1, im.begin() + 1 + count);
}

// Above 360 or below -360 the phase is brought within (-360, 360) (exactly, with fmod, so
// that a phase of any size comes back), then into -180..180.
double wrapPhase(double phase) {
    if (phase > 360.0 || phase < -360.0) phase = std::fmod(phase, 360.0);
    if (phase > 180.0) phase -= 360.0;
    if (phase < -180.0) phase += 360.0;
    return phase;
}


struct ProcessedRecord {
    RecordFit fit;
    std::vector<double> demodRe, demodIm;  // indexed by row, rows 1..P
};

ProcessedRecord processRecord(RawRecord& raw, int readIndex, double f0, float dtMs, int W,
                              int capacity, const ProcessingParameters& p,
                              std::vector<std::string>& warnings, const std::string& path) {
    ProcessedRecord out;
    RecordFit& fit = out.fit;
    fit.recordNumber = raw.recordNumber;
    fit.readIndex = readIndex;
    fit.q1 = fit.q1Read = raw.q1;
    fit.q2 = raw.q2;
    fit.auxA = raw.auxA;
    Columns& col = raw.columns;
    const RecordHeader& h = raw.header;

    // Sample counts of this record, kept inside the rows that the data set reserves.
    int count[11] = {};
    bool limited = false;
    for (const SignalSlot& s : kSignals) {
        const int v = h[s.headerIndex];
        count[s.headerIndex] = std::clamp(v, 0, capacity - 1);
        limited = limited || v != count[s.headerIndex];
    }
    if (limited) {
        warnings.push_back(formatC("%s: sample counts of the record header outside 0..%d; "
                                   "limited to that range",
                                   path.c_str(), capacity - 1));
    }
    const int h0 = count[0], h4 = count[4], h8 = count[8];

    for (const SignalSlot& s : kSignals) {
        const int m = count[s.headerIndex] - 1;
        if (m > 20) filterSignal(rows(col[s.re], m), rows(col[s.im], m), f0, dtMs, p);
    }

    int P2 = std::min(W, h8 - 10);
    if (P2 < kMinSamples) P2 = 0;
    fit.meanFid2Nv = P2 > 0 ? meanModulus(col[4], col[5], P2) : 0.0;

    const int P = std::max(0, std::min(W, h4 - 10));
    std::vector<double> re, im;
    double unusedT2 = 0;
    if (P >= kMinSamples) {
        copyRows(col[2], col[3], P, re, im);
        estimateFrequencyPhase(re, im, f0);
        if (h4 - 1 >= kMinSamples) fit.e0FirstPass = fitDecay(re, h4 - 1, f0, unusedT2);
    }

    if (P2 > 20) {
        copyRows(col[4], col[5], P2, re, im);
        estimateFrequencyPhase(re, im, f0);
        fit.fid2E0Fid1Length = fitDecay(re, h4 - 1, f0, unusedT2);
        fit.fid2E0 = fitDecay(re, h8 - 1, f0, unusedT2);
    }

    fit.meanFid1Nv = P >= kMinSamples ? meanModulus(col[2], col[3], P) : 0.0;
    const int noiseSamples = std::min(W, h0 - 10);
    fit.noiseNv = noiseSamples > 20 ? meanModulus(col[0], col[1], noiseSamples) : 0.0;

    copyRows(col[2], col[3], P, re, im);
    const FrequencyPhase fp = estimateFrequencyPhase(re, im, f0);
    fit.frequencyHz = fp.frequencyHz;
    fit.e0 = fitDecay(re, h4 - 1, f0, fit.t2StarMs);

    // The phase refers to the start of the recording; move it back over the dead time
    // after pulse 1 (h3 sixteenths of a 4/f0 sample, in ms) and the pulse itself (h2
    // samples), during which the magnetisation precessed at the fitted frequency.
    const double shift = fit.frequencyHz - f0;
    const double deadTimeMs = h[3] * 250.0 / f0;
    const double pulseMs = h[2] * 4000.0 / f0;
    double phase = fp.phaseDeg - raw.phaseOffset1 - raw.phaseOffset2 +
                   kPhaseDegPerRad * kPhaseTwoPi * shift * 0.001 * deadTimeMs +
                   kPhaseDegPerRad * kPhaseTwoPi * shift * 0.001 * pulseMs;
    fit.phaseDeg = wrapPhase(phase);

    const double dtExact = 4000.0 / f0;
    fit.fittedCurve.resize(static_cast<std::size_t>(W));
    fit.processedSignal.assign(static_cast<std::size_t>(W), 0.0);
    for (int i = 1; i <= W; ++i) {
        fit.fittedCurve[static_cast<std::size_t>(i - 1)] =
            fit.e0 * std::exp(-(i - 1) * dtExact / fit.t2StarMs);
        if (i <= P) fit.processedSignal[static_cast<std::size_t>(i - 1)] = re[static_cast<std::size_t>(i - 1)];
    }

    out.demodRe.assign(static_cast<std::size_t>(P) + 1, 0.0);
    out.demodIm.assign(static_cast<std::size_t>(P) + 1, 0.0);
    std::copy(re.begin(), re.end(), out.demodRe.begin() + 1);
    std::copy(im.begin(), im.end(), out.demodIm.begin() + 1);
    return out;
}


// Records without a pulse moment go behind all others (keeping their order), the rest is
// sorted by ascending q1 with a selection sort.
int compactAndSort(std::vector<RecordFit>& records) {
    auto end = std::stable_partition(records.begin(), records.end(),
                                     [](const RecordFit& r) { return r.q1 != 0.0; });
    const std::size_t n = static_cast<std::size_t>(end - records.begin());
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t smallest = i;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (records[j].q1 < records[smallest].q1) smallest = j;
        }
        if (smallest != i) std::swap(records[i], records[smallest]);
    }
    return static_cast<int>(n);
}

}  // namespace

void filterSignal(std::span<double> re, std::span<double> im, double f0, float dtMs,
                  const ProcessingParameters& p) {
    if (p.filter > 0.0) {
        bandpassFilter(re, im, f0, p.filter);
    } else {
        rcFilter(re, std::fabs(p.filter), dtMs);
        rcFilter(im, std::fabs(p.filter), dtMs);
    }
    if (p.notchOn) {
        for (int pass = 0; pass < p.notchPasses; ++pass) {
            notchFilter(re, im, f0, p.notchFrequencyHz, p.notchBandHz);
        }
    }
}

int windowSamples(int windowMs, const RecordHeader& header, float dtMs) {
    const double longer = std::max<double>(header.fid1Samples(), header.fid2Samples());
    float tmax = static_cast<float>((longer - 1.0) * static_cast<double>(dtMs));
    if (tmax < 50.0f) tmax = 50.0f;
    int window = windowMs;
    if (tmax - 30.0f < static_cast<float>(window)) window = truncToInt(tmax - 30.0f);
    return std::max(truncToInt(static_cast<float>(window) / dtMs), kMinSamples);
}

namespace {

// The outputs B.f<k>, B.qbl and B.qid go into `outputs`; written by the caller as one set.
ProcessingOutcome processRecords(const DataSetPaths& paths, RawFormat format, int count,
                                 double f0, const RecordHeader& header,
                                 const ProcessingParameters& parameters, int W,
                                 const ProgressFn& progress, FileSet& outputs) {
    const std::string& basePath = paths.basePath;
    ProcessingOutcome out;
    Sounding& sounding = out.sounding;
    if (!std::isfinite(f0) || f0 <= 0.0) {
        out.error = formatC("reference frequency of the records (%g Hz) is not a positive number",
                            f0);
        return out;
    }
    const float dtMs = sampleIntervalMs(f0);
    if (W < 1 || W > kMaxSignalSamples || !std::isfinite(dtMs) || dtMs <= 0.0f) {
        out.error = formatC("processing window of %d samples is outside 1..%d", W,
                            kMaxSignalSamples);
        return out;
    }
    const int capacity = sampleCapacity(header, W);
    if (capacity == 0) {
        out.error = formatC("sample counts of the record header exceed %d samples",
                            kMaxSignalSamples);
        return out;
    }
    if (f0 < kInstrumentMinF0Hz || f0 > kInstrumentMaxF0Hz) {
        out.warnings.push_back(formatC("reference frequency of the records %g Hz is outside the "
                                       "instrument's range %.0f..%.0f Hz; the sample interval, "
                                       "frequencies and phases derived from it are not reliable",
                                       f0, kInstrumentMinF0Hz, kInstrumentMaxF0Hz));
    }
    if (parameters.notchOn) {
        for (std::string& w : notchHarmonicWarnings(f0, parameters.notchFrequencyHz,
                                                    parameters.notchBandHz)) {
            out.warnings.push_back(std::move(w));
        }
    }
    count = std::clamp(count, 0, kMaxRecordNumber);
    sounding.windowSamples = W;
    sounding.capacity = capacity;
    sounding.dtMs = dtMs;
    sounding.f0 = f0;
    sounding.header = header;

    const std::vector<bool> blacklisted = readBlacklist(basePath + ".qbl", count);
    LegacyTable legacy;
    if (format == RawFormat::Legacy) legacy = readLegacyTable(paths, count);

    const RecordReadContext context{capacity, dtMs, currentCalibrated(paths)};
    RecordHeader running = header;
    int k = 0;
    for (int N = 1; N <= kMaxRecordNumber && k < count; ++N) {
        if (progress) progress(truncToInt(100.0 / count * k));
        RawRecord raw;
        std::string problem;
        if (!readRecord(basePath, format, N, context, running, raw, &problem)) {
            if (!problem.empty()) out.warnings.push_back(problem);
            continue;
        }
        const std::string path = recordFileName(basePath, format, N);
        if (raw.truncated) {
            out.warnings.push_back(path + ": the file ends inside its sample lines; the "
                                          "missing values read as 0");
        }
        if (!raw.replacedValues.empty()) out.warnings.push_back(raw.replacedValues);
        if (format == RawFormat::Legacy) {
            raw.q1 = legacy.q1[static_cast<std::size_t>(k)];
            raw.q2 = 0.0;
        }
        // Currents so large that their single-precision sums overflow: such a pulse
        // moment cannot enter the kernel, so it reads as 0 (and the record is not used).
        if (!std::isfinite(raw.q1) || !std::isfinite(raw.q2)) {
            out.warnings.push_back(path + ": pulse moment out of range; read as 0");
            if (!std::isfinite(raw.q1)) raw.q1 = 0.0;
            if (!std::isfinite(raw.q2)) raw.q2 = 0.0;
        }
        ++k;
        ProcessedRecord processed =
            processRecord(raw, k, f0, dtMs, W, capacity, parameters, out.warnings, path);
        processed.fit.blacklisted = blacklisted[static_cast<std::size_t>(k - 1)];
        outputs.add(basePath + ".f" + std::to_string(k),
                    formatSignalFile(capacity, dtMs, processed.demodRe, processed.demodIm,
                                     raw.columns));
        sounding.records.push_back(std::move(processed.fit));
    }

    std::vector<const RecordFit*> readingOrder;
    for (const RecordFit& r : sounding.records) readingOrder.push_back(&r);
    outputs.add(basePath + ".qbl", formatBlacklist(readingOrder));

    for (RecordFit& r : sounding.records) {
        if (r.blacklisted) r.q1 = r.q2 = 0.0;
    }
    sounding.count = compactAndSort(sounding.records);
    outputs.add(basePath + ".qid", formatStackedSignals(sounding));
    return out;
}

}  // namespace

ProcessingOutcome processSounding(const std::string& basePath, RawFormat format, int count,
                                  double f0, const RecordHeader& header,
                                  const ProcessingParameters& parameters, int W,
                                  const ProgressFn& progress) {
    FileSet outputs;
    outputs.setManifest(setManifestPath(basePath));
    removeStaleTemporariesOfBase(basePath);  // a killed run's leftovers
    ProcessingOutcome out = processRecords(dataSetPathsOfBase(basePath), format, count, f0,
                                           header, parameters, W, progress, outputs);
    outputs.commit(&out.fileErrors);
    return out;
}

ProcessingOutcome processDataSet(const DataSetPaths& paths, const DataSetScan& scan,
                                 const ProcessingParameters& parameters, int W,
                                 const ProgressFn& progress, FileSet* pending) {
    if (sampleCapacity(scan.header, W) == 0) {
        ProcessingOutcome refused;
        refused.error = formatC("%s: sample counts of the record header exceed %d samples; the "
                                "data set is sized from this record's header",
                                scan.headerSource.c_str(), kMaxSignalSamples);
        return refused;
    }
    FileSet own;
    own.setManifest(setManifestPath(paths.basePath));
    FileSet& outputs = pending ? *pending : own;
    if (!pending) removeStaleTemporariesOfBase(paths.basePath);  // a killed run's leftovers
    ProcessingOutcome out = processRecords(paths, scan.format, scan.count, scan.f0, scan.header,
                                           parameters, W, progress, outputs);
    if (!pending) outputs.commit(&out.fileErrors);
    // The reader meets the files that the scan skipped again: name each once.
    std::vector<std::string> warnings = scan.skipped;
    for (std::string& w : out.warnings) {
        if (std::find(scan.skipped.begin(), scan.skipped.end(), w) == scan.skipped.end()) {
            warnings.push_back(std::move(w));
        }
    }
    out.warnings = std::move(warnings);
    return out;
}

}  // namespace mrs::inversion
