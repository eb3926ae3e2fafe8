#include "mrs/inversion/result_files.h"

#include <algorithm>
#include <cmath>

#include "mrs/file_io.h"

namespace mrs::inversion {
namespace {

// 1 / 1.96: the mean noise of the report is the RMS of the records' noise over 1.96.
constexpr double kNoiseScale = 0.5102040816326531;

int recordsInUse(const Sounding& s, const InversionResult& r) {
    return std::min<int>(std::min<int>(s.count, static_cast<int>(s.records.size())),
                         static_cast<int>(r.records.size()));
}

}  // namespace

std::string resultsPath(const std::string& basePath) { return basePath + ".qov"; }
std::string reportPath(const std::string& basePath) { return basePath + ".qvi"; }
std::string tradeOffPath(const std::string& basePath) { return basePath + "_TF.txt"; }

ResultsFile resultsFileOf(const Sounding& s, const InversionResult& r, const ResultContext& c) {
    ResultsFile out;
    for (std::size_t i = 0; i < out.header.size(); ++i) out.header[i] = s.header[i];
    out.inclinationDeg = r.inclinationDeg;
    out.f0Hz = s.f0;
    out.loopType = c.dataLoopType;
    out.loopSizeM = r.matrixLoopSizeM;

    // A FID1 of 20 samples or fewer was not fitted: c w and v are taken as 1.
    const bool unfitted = s.header[4] <= 20;
    const double frequencyFactor =
        s.f0 > 0.0 ? (r.matrixLarmorHz / s.f0) * (r.matrixLarmorHz / s.f0) : 1.0;
    const double deadTimeMs = s.f0 > 0.0 ? s.header[3] * 250.0 / s.f0 : 0.0;
    for (const LayerResult& l : r.layers) {
        ResultsLayer line;
        line.topM = l.topM;
        line.bottomM = l.bottomM;
        line.middleM = l.topM + (l.bottomM - l.topM) * 0.5;
        const double cw = unfitted ? 1.0 : frequencyFactor * l.w;
        const double v = unfitted ? 1.0 : std::exp(deadTimeMs / (l.t2StarMs + 1.0));
        line.waterPercent = 100.0 * cw;
        line.t2StarMs = l.t2StarMs;
        line.waterCorrectedPercent = 100.0 * cw * v;
        line.t1Ms = l.t1Ms;
        line.permeability = c.cp * cw * v * l.t1Ms * l.t1Ms;
        line.transmissivity = line.permeability * (l.bottomM - l.topM);
        out.layers.push_back(line);
    }

    const int n = recordsInUse(s, r);
    for (int i = 0; i < n; ++i) {
        const RecordFit& d = s.records[static_cast<std::size_t>(i)];
        const RecordResult& m = r.records[static_cast<std::size_t>(i)];
        ResultsRecord rec;
        rec.values = {m.q1,
                      d.e0,
                      m.modelE0,
                      d.t2StarMs,
                      d.frequencyHz,
                      d.phaseDeg,
                      d.noiseNv,
                      d.meanFid1Nv,
                      d.meanFid1Nv / (d.noiseNv + 0.001),
                      d.auxA,
                      m.q2,
                      m.e2,
                      m.t1DataMs,
                      m.lastSolveModelE0,
                      m.modelE2,
                      m.t1ModelMs,
                      d.meanFid2Nv,
                      d.e0FirstPass,
                      d.fid2E0Fid1Length};
        out.records.push_back(rec);
    }
    out.layerCount = static_cast<long>(out.layers.size());
    out.recordCount = static_cast<long>(out.records.size());
    return out;
}

InversionReport reportOf(const Sounding& s, const InversionResult& r, const ResultContext& c) {
    InversionReport rep;
    rep.soundingLine1 = c.soundingLine1;
    rep.loopSizeLine = c.loopSizeLine;
    rep.basePath = c.basePath;
    rep.matrixPath = c.matrixPath;
    rep.dataLoopType = c.dataLoopType;
    rep.matrixLoopSizeM = r.matrixLoopSizeM;
    rep.inclinationDeg = r.inclinationDeg;
    rep.f0Hz = s.f0;
    rep.filteringWindowMs = s.windowSamples * static_cast<double>(s.dtMs);
    rep.bandPass = c.bandPass;
    rep.bandHz = c.bandHz;
    rep.timeConstantMs = c.timeConstantMs;
    rep.cp = c.cp;

    // With a FID1 too short to fit, the signal level of the report is that of FID2.
    const bool useFid2 = s.header[4] < 20;
    const int n = std::min<int>(s.count, static_cast<int>(s.records.size()));
    double signal = 0.0, noise = 0.0, noise2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const RecordFit& d = s.records[static_cast<std::size_t>(i)];
        signal += useFid2 ? d.meanFid2Nv : d.meanFid1Nv;
        noise += d.noiseNv;
        noise2 += d.noiseNv * d.noiseNv;
    }
    rep.averageSnr = signal / (noise + 0.1);
    rep.enIn = n > 0 ? 0.2 * noise / n : 0.0;
    rep.meanNoiseNv = n > 0 ? std::sqrt(noise2 / n) * kNoiseScale : 0.0;
    rep.rmseFid1Nv = r.rmseFid1;
    rep.rmseFid2Nv = r.rmseFid2;
    rep.rmseT1Ms = r.rmseT1;
    rep.parameterW = r.parameterW;
    rep.parameterT1 = r.parameterT1;
    rep.layers = static_cast<int>(r.layers.size());
    rep.pulseMoments = n;
    return rep;
}

void addResultFiles(const Sounding& s, const InversionResult& r, const ResultContext& c,
                    FileSet& set) {
    auto write = [&](const std::string& path, const std::string& text) { set.add(path, text); };
    if (r.tradeOff.size() > 1) {
        std::vector<TradeOffLine> rows;
        for (const TradeOffRow& row : r.tradeOff) {
            rows.push_back({row.parameter, row.tf, row.rmseNv, row.roughnessNorm, row.waterNorm});
        }
        write(tradeOffPath(c.basePath),
              formatTradeOffTable(r.parameterOptimal, r.parameterAutomatic, rows));
    }
    write(resultsPath(c.basePath), formatResultsFile(resultsFileOf(s, r, c)));
    write(reportPath(c.basePath), formatReport(reportOf(s, r, c)));
}

std::vector<std::string> writeResultFiles(const Sounding& s, const InversionResult& r,
                                          const ResultContext& c) {
    FileSet set;
    set.setManifest(setManifestPath(c.basePath));
    addResultFiles(s, r, c, set);
    std::vector<std::string> problems;
    set.commit(&problems);
    return problems;
}

}  // namespace mrs::inversion
