#include "mrs/graphs/loaders.h"
#include "mrs/graphs/profile_bands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mrs/file_io.h"
#include "mrs/results_file.h"
#include "mrs/text_reader.h"

namespace mrs::graphs {
namespace {

using Outcome = LoadOutcome::Status;

LoadOutcome couldNotOpen() { return {Outcome::CouldNotOpen, kCouldNotOpenData, {}}; }
LoadOutcome refused(const std::string& why) { return {Outcome::Refused, why, {}}; }

std::string withLastFour(const std::string& path, const char* replacement) {
    if (path.size() < 4) return path + replacement;
    return path.substr(0, path.size() - 4) + replacement;
}

float f32(double v) { return static_cast<float>(v); }

// The pulse-moment kinds: Q points with X = the first pulse moment (column 1). Kinds 8 and
// 25 show FID2 values too, at the same X: a kind has one X row for all its curves.
void storePulseMomentKinds(GraphModel& m, const ResultsFile& r) {
    const std::size_t q = r.records.size();
    const int n = static_cast<int>(q);
    std::vector<float> x(q);
    auto column = [&](int col) {
        std::vector<float> v(q);
        for (std::size_t k = 0; k < q; ++k) v[k] = f32(r.records[k].column(col));
        return v;
    };
    for (std::size_t k = 0; k < q; ++k) x[k] = f32(r.records[k].column(1));
    auto curve = [&](int kind, int c, const std::vector<float>& y) {
        setKindCurve(m, kind, n, c, x, y, 0.0f);
    };
    curve(kFid1AmplitudeQ, 0, column(2));
    curve(kFid1AmplitudeQ, 1, column(7));
    curve(kFid1AmplitudeQ, 2, column(3));
    curve(kT1Inversion, 0, column(18));
    curve(kT1Inversion, 1, column(14));
    curve(kT1Inversion, 2, column(12));
    curve(kT1Inversion, 3, column(15));
    curve(kMeanSignalsQ, 0, column(8));
    curve(kMeanSignalsQ, 1, column(17));
    curve(kMeanSignalsQ, 2, column(7));
    curve(kFid1T2StarQ, 0, column(4));
    curve(kT1Q, 0, column(13));
    curve(kT1Q, 1, column(16));
    curve(kFid1PhaseQ, 0, column(6));
    curve(kFrequencyQ, 0, column(5));
    // The reference frequency, and an invisible curve that keeps at least one hertz around
    // it inside the automatic limits.
    const float f0 = f32(r.f0Hz);
    std::vector<float> reference(q, f0);
    std::vector<float> span(q, std::trunc(f0) - 0.5f);
    if (q > 0) span[0] = std::trunc(f0) + 0.5f;
    curve(kFrequencyQ, 1, reference);
    curve(kFrequencyQ, 2, span);
    curve(kAmbientNoiseQ, 0, column(10));
}

// Depth profiles: a point at the top of layer 1, one at the middle of every layer and one at
// the bottom of the last layer; depths negative.
void storeProfiles(GraphModel& m, const ResultsFile& r) {
    const std::size_t layers = r.layers.size();
    if (layers == 0) {
        for (int kind : {kWaterContentZ, kT2StarZ, kT1Z, kPermeabilityZ, kTransmissivityZ}) {
            std::vector<float> none;
            setKindCurve(m, kind, 0, 0, none, none, 0.0f);
        }
        return;
    }
    const std::size_t n = layers + 2;
    std::vector<float> depth(n), water(n), t2(n), t1(n), perm(n), trans(n);
    float sum = 0;
    for (std::size_t j = 0; j < layers; ++j) {
        const ResultsLayer& l = r.layers[j];
        sum += f32(l.transmissivity);  // transmissivity integrated from the surface down
        depth[j + 1] = -f32(l.middleM);
        water[j + 1] = f32(l.waterCorrectedPercent);
        t2[j + 1] = f32(l.t2StarMs);
        t1[j + 1] = f32(l.t1Ms);
        perm[j + 1] = f32(l.permeability);
        trans[j + 1] = sum;
    }
    depth[0] = -f32(r.layers.front().topM);
    depth[n - 1] = -f32(r.layers.back().bottomM);
    water[0] = 0;
    water[n - 1] = water[layers];
    for (std::vector<float>* v : {&t2, &t1, &perm, &trans}) {
        (*v)[0] = (*v)[1];
        (*v)[n - 1] = (*v)[layers];
    }
    const int count = static_cast<int>(n);
    setKindCurve(m, kWaterContentZ, count, 0, water, depth, 0.0f);
    setKindCurve(m, kT2StarZ, count, 0, t2, depth, 0.0f);
    setKindCurve(m, kT1Z, count, 0, t1, depth, 0.0f);
    setKindCurve(m, kPermeabilityZ, count, 0, perm, depth, 0.0f);
    setKindCurve(m, kTransmissivityZ, count, 0, trans, depth, 0.0f);
}

// Kind 21: one bar per layer from its top, a zero-water bar over any gap above a layer, and
// two closing points below the last layer.
void storeBars(GraphModel& m, const ResultsFile& r, bool t1Colours) {
    std::vector<float> water, depth, colour;
    auto add = [&](float d, float w, float c) {
        depth.push_back(d);
        water.push_back(w);
        colour.push_back(c);
    };
    float previousBottom = 0;
    for (const ResultsLayer& l : r.layers) {
        const float value = f32(t1Colours ? l.t1Ms : l.t2StarMs);
        if (-f32(l.topM) < -previousBottom) add(-previousBottom, 0, 0);
        add(-f32(l.topM), f32(l.waterCorrectedPercent), value);
        previousBottom = f32(l.bottomM);
    }
    if (!r.layers.empty()) {
        const ResultsLayer& last = r.layers.back();
        const float value = f32(t1Colours ? last.t1Ms : last.t2StarMs);
        add(-f32(last.bottomM), 0, value);
        add(-f32(last.bottomM) + 0.1f, 0, value);
    }
    const int n = static_cast<int>(water.size());
    setKindCurve(m, kInversionResults, n, 0, water, depth, 0.0f);
    setKindCurve(m, kInversionResults, n, 1, water, colour, 0.0f);
}

// Kind 22: the processed FID1 of every record stacked at its offset, with its exponential
// fit e0 exp(-t / T2*) at the same offset.
void storeStackedSignals(GraphModel& m, const ResultsFile& r, const StackedSignals& s) {
    const long q = static_cast<long>(r.records.size());
    std::vector<float> a(s.offsets.size());
    for (std::size_t j = 0; j < a.size(); ++j) a[j] = f32(s.offsets[j]);
    // Keep each curve clear of the one below it: the gap is at least the model amplitude.
    for (long j = 1; j <= q; ++j) {
        const auto ju = static_cast<std::size_t>(j);
        const float amplitude = f32(r.records[ju - 1].column(3));
        if (a[ju] - a[ju - 1] <= amplitude) a[ju] = a[ju - 1] + amplitude;
    }
    const long rows = s.rowsRead();
    std::vector<float> t(static_cast<std::size_t>(rows));
    for (long i = 0; i < rows; ++i) t[static_cast<std::size_t>(i)] = f32(s.timesMs[static_cast<std::size_t>(i)]);

    clearKindData(m, kStackedSignals);
    setKindCurveCount(m, kStackedSignals, static_cast<int>(2 * q));
    GraphKind& g = m.kind(kStackedSignals);
    std::vector<float> signal(static_cast<std::size_t>(rows)), fit(static_cast<std::size_t>(rows));
    for (long k = 0; k < q; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        const float e0 = f32(r.records[ku].column(3));
        const float t2 = f32(r.records[ku].column(4));
        for (long i = 0; i < rows; ++i) {
            const auto iu = static_cast<std::size_t>(i);
            signal[iu] = f32(s.value(i, k)) + a[ku];
            fit[iu] = e0 * std::exp(-t[iu] / t2) + a[ku];
        }
        const int n = static_cast<int>(rows);
        setKindCurve(m, kStackedSignals, n, static_cast<int>(k), t, signal, a[ku]);
        setKindCurve(m, kStackedSignals, n, static_cast<int>(q + k), t, fit, a[ku]);
        g.colours[ku] = kBlack;
        g.colours[static_cast<std::size_t>(q + k)] = kRed;
    }
    if (q == 0) g.pointCount = 0;
}

}  // namespace

int maxResultRecords(const GraphModel& m) {
    int cap = m.kind(kStackedSignals).curveRows() / 2;
    for (int kind : {kFid1AmplitudeQ, kFid1T2StarQ, kFid1PhaseQ, kFrequencyQ, kAmbientNoiseQ,
                     kT1Inversion, kT1Q, kMeanSignalsQ}) {
        cap = std::min(cap, m.kind(kind).capacity);
    }
    return cap;
}

int maxResultLayers(const GraphModel& m) {
    int cap = (m.kind(kInversionResults).capacity - 2) / 2;
    for (int kind : {kWaterContentZ, kT2StarZ, kT1Z, kPermeabilityZ, kTransmissivityZ}) {
        cap = std::min(cap, m.kind(kind).capacity - 2);
    }
    return cap;
}

int maxTimeSamples(const GraphModel& m) {
    int cap = m.kind(kStackedSignals).capacity;
    for (int kind : {kFid1XY, kFid1Amplitude, kFid1Phase, kFid2XY, kFid2Amplitude, kFid2Phase,
                     kEchoXY, kEchoAmplitude, kEchoPhase}) {
        cap = std::min(cap, m.kind(kind).capacity);
    }
    return cap;
}

LoadOutcome loadResults(GraphModel& m, const std::string& path) {
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) return couldNotOpen();
    std::string qidError;
    const std::optional<std::string> qid = readWholeFile(withLastFour(path, ".qid"), &qidError);
    if (!qid) return {Outcome::SignalTableMissing, "the stacked signals of the results cannot be read: " + qidError, {}};
    // The result files of two runs (one stopped while it replaced them) are not shown as one.
    if (std::string mixed = resultSetProblem(path); !mixed.empty()) return refused(mixed);
    if (m.layout.windowCount <= 0) return couldNotOpen();

    std::string error;
    ResultsLimits limits;
    limits.maxLayers = maxResultLayers(m);
    limits.maxRecords = maxResultRecords(m);
    const std::optional<ResultsFile> results = readResultsFile(*text, &error, limits);
    if (!results) return refused(path + ": " + error);
    const int maxRows = maxTimeSamples(m);
    const std::optional<StackedSignals> stacked =
        readStackedSignals(*qid, results->recordCount, &error, maxRows);
    if (!stacked) return refused(withLastFour(path, ".qid") + ": " + error);

    const bool t1Colours = results->header[8] > 10;
    storePulseMomentKinds(m, *results);
    storeProfiles(m, *results);
    storeBars(m, *results, t1Colours);
    storeStackedSignals(m, *results, *stacked);
    m.target.t1Colours = t1Colours;

    LoadOutcome out;
    if (stacked->sampleCount > stacked->rowsRead()) {
        out.note = withLastFour(path, ".qid") + ": " + std::to_string(stacked->sampleCount) +
                   " samples per signal, only the first " + std::to_string(maxRows) +
                   " are shown";
    }
    const std::string bandNote = loadProfileBands(m, path, *results);
    if (!bandNote.empty()) out.note += (out.note.empty() ? "" : "; ") + bandNote;
    return out;
}

float signalPhase(float x, float y) {
    float a = std::atan(y / (x + 0.0001f));
    if (x < 0) a += 3.14159f;
    a *= 57.2958f;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

LoadOutcome loadSignals(GraphModel& m, const std::string& path) {
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) return couldNotOpen();
    TokenReader in(*text);
    long count = 0;
    if (!in.nextLong(count)) return refused(path + ": the signal file is empty");
    if (count < 0) {
        return refused(path + ": the signal file gives a negative line count (" +
                       std::to_string(count) + ")");
    }
    const long rows = std::min<long>(count, maxTimeSamples(m));
    constexpr int kColumns = 11;
    std::vector<std::array<float, kColumns>> s(static_cast<std::size_t>(rows));
    for (long i = 0; i < rows; ++i) {
        for (float& v : s[static_cast<std::size_t>(i)]) {
            double d = 0;
            if (!in.nextDouble(d)) {
                // count + 1 in unsigned: a count read as the largest long has a line more.
                return refused(path + ": the signal file ends in line " + std::to_string(i + 2) +
                               " of " + std::to_string(static_cast<unsigned long>(count) + 1));
            }
            v = f32(d);
        }
    }
    const auto n = static_cast<std::size_t>(rows);
    auto col = [&](int j) {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = s[i][static_cast<std::size_t>(j)];
        return v;
    };
    auto modulus = [&](int re) {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            const float a = s[i][static_cast<std::size_t>(re)], b = s[i][static_cast<std::size_t>(re + 1)];
            v[i] = std::sqrt(a * a + b * b);
        }
        return v;
    };
    auto phase = [&](int re) {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            v[i] = signalPhase(s[i][static_cast<std::size_t>(re)], s[i][static_cast<std::size_t>(re + 1)]);
        }
        return v;
    };
    const std::vector<float> t = col(0);
    const int points = static_cast<int>(rows);
    auto fill = [&](int kind, std::initializer_list<std::vector<float>> curves) {
        clearKindData(m, kind);
        int c = 0;
        for (const std::vector<float>& y : curves) setKindCurve(m, kind, points, c++, t, y, 0.0f);
    };
    // Columns: 3, 4 noise; 5, 6 FID1; 7, 8 FID2; 9, 10 spin echo (real, imaginary).
    fill(kFid1XY, {col(5), col(6), col(3), col(4)});
    fill(kFid2XY, {col(7), col(8), col(3), col(4)});
    fill(kEchoXY, {col(9), col(10), col(3), col(4)});
    fill(kFid1Amplitude, {modulus(5), modulus(3)});
    fill(kFid2Amplitude, {modulus(7), modulus(3)});
    fill(kEchoAmplitude, {modulus(9), modulus(3)});
    fill(kFid1Phase, {phase(5), phase(3)});
    fill(kFid2Phase, {phase(7), phase(3)});
    fill(kEchoPhase, {phase(9), phase(3)});

    LoadOutcome out;
    if (count > rows) {
        out.note = path + ": " + std::to_string(count) + " samples, only the first " +
                   std::to_string(rows) + " are shown";
    }
    return out;
}

}  // namespace mrs::graphs
