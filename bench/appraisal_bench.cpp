// Appraisal of inversions.
//
// Demo: one inversion of the demonstration sounding (mrs demo, 20 nV) against a 100-run
// appraisal of it on all cores; the ratio of the two times is the cost of the appraisal in
// inversions.
// Calibration: coverage of the 90 % bands of well-resolved layers (above the depth of
// investigation, band narrower than half its median) on synthetic soundings of known truth
// (a 25 % aquifer at 7.4-55.4 m in a 5 % host, on the five automatic layers of the
// inversion, 16 pulse moments, the loop kernel of the tests, one T2* of 150, 200 or 300 ms)
// with uniform noise of 20 nV and 2 nV, 40 runs each, by both methods and for the double
// bootstrap band against the basic and the percentile bands; the counters are the fraction
// of bands that hold the truth and the number of bands, for the well-resolved layers and for
// every layer above the depth of investigation.
//   build/bench/appraisal_bench --benchmark_filter=Demo
//   build/bench/appraisal_bench --benchmark_filter=Calibration
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "commands.h"
#include "mrs/inversion/appraisal.h"
#include "mrs/inversion/layer_kernel.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/kernel_matrix.h"
#include "mrs/record_file.h"
#include "synthetic_inversion.h"
#include "synthetic_records.h"

using namespace mrs;
namespace fs = std::filesystem;

namespace {

struct Inverted {
    inversion::RunParameters parameters;
    inversion::RunReport report;
    KernelMatrix matrix;
};

// The demonstration's sounding, inverted once.
const Inverted& demo() {
    static const Inverted d = [] {
        Inverted out;
        const fs::path dir = fs::temp_directory_path() / ("mrs_appraisal_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        std::ostringstream o, e;
        if (cli::runTool({"demo", dir.string()}, o, e) != 0) throw std::runtime_error(e.str());
        out.parameters.matrixPath = (dir / "example.mrm").string();
        out.parameters.dataPath = (dir / "sounding.inp").string();
        inversion::runInversion(out.parameters, {}, &out.report);
        std::string error;
        out.matrix = *readKernelMatrix(out.parameters.matrixPath, &error);
        fs::remove_all(dir);
        return out;
    }();
    return d;
}

void BM_DemoOneInversion(benchmark::State& state) {
    const Inverted& d = demo();
    for (auto _ : state) {
        inversion::InversionOutcome o =
            inversion::invertSounding(d.report.sounding, d.matrix, d.report.settings);
        benchmark::DoNotOptimize(o.result.layers.data());
    }
}
BENCHMARK(BM_DemoOneInversion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoAppraisal100(benchmark::State& state) {
    const Inverted& d = demo();
    inversion::AppraisalOptions o;
    o.runs = 100;
    o.threads = static_cast<int>(state.range(0));
    o.processing = inversion::processingParameters(d.parameters);
    for (auto _ : state) {
        inversion::AppraisalOutcome a = inversion::appraiseInversion(
            d.report.sounding, d.matrix, d.report.settings, d.report.result, o);
        benchmark::DoNotOptimize(a.appraisal.layers.data());
        if (a.errorCode != 0) state.SkipWithError(a.detail.c_str());
    }
}
// 0: every core.
BENCHMARK(BM_DemoAppraisal100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Record files of the calibration truth with uniform noise of half width noiseNv.
void writeTruth(const std::string& base, const KernelMatrix& m, const std::vector<double>& w,
                const inversion::LayerGeometry& g, double noiseNv, std::uint64_t seed,
                double t2StarMs = 200.0) {
    const std::vector<double> q = testing::logSpaced(50.0, 8000.0, 16);
    const inversion::LayerKernel G =
        inversion::integrateLayerKernel(m, inversion::kernelAmplitudes(m), q, g);
    const RecordHeader h = testing::makeHeader(200, 200, 200);
    const double tauMs = inversion::recoveryDelayMs(h, sampleIntervalMs(2000.0));
    std::vector<testing::SyntheticRecord> records;
    std::vector<int> numbers;
    for (int r = 0; r < 16; ++r) {
        double e0 = 0.0;
        for (int k = 0; k < G.cols(); ++k) e0 += G.at(r, k) * w[static_cast<std::size_t>(k)];
        testing::SyntheticRecord rec;
        rec.header = h;
        rec.fid1 = {e0, t2StarMs, 1.5, 20.0};
        rec.fid2 = {e0 * (1.0 - std::exp(-tauMs / 400.0)), t2StarMs, 1.5, 20.0};
        rec.q1 = rec.q2 = q[static_cast<std::size_t>(r)];
        rec.noiseNv = noiseNv;
        rec.seed = seed * 1000 + static_cast<std::uint64_t>(r + 1);
        records.push_back(rec);
        numbers.push_back(r + 1);
    }
    testing::writeSounding(base, RawFormat::Dotted, records, numbers);
}

// range(0): noise in nV; range(1): 0 parametric, 1 residual resampling; range(2): seeds;
// range(3): T2* of the truth in ms; range(4): the band (AppraisalBand).
void BM_Calibration(benchmark::State& state) {
    const double noiseNv = static_cast<double>(state.range(0));
    const double t2Truth = static_cast<double>(state.range(3));
    const fs::path dir = fs::temp_directory_path() / ("mrs_calibration_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string base = (dir / "site").string();
    const KernelMatrix m = testing::makeLoopKernel({});
    testing::writeMatrix((dir / "m.mrm").string(), m);
    inversion::RunParameters p;
    p.matrixPath = (dir / "m.mrm").string();
    p.dataPath = base + ".inp";
    p.layers = 5;
    const inversion::LayerGeometry g = inversion::automaticLayers(5, m.maxDepthM());
    const std::vector<double> w = {0.05, 0.05, 0.25, 0.25, 0.05};
    int cases = 0, covered = 0, t2Cases = 0, t2Covered = 0, doiCases = 0, doiCovered = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= state.range(2); ++seed) {
            writeTruth(base, m, w, g, noiseNv, static_cast<std::uint64_t>(seed), t2Truth);
            inversion::RunParameters run = p;
            inversion::RunReport report;
            inversion::runInversion(run, {}, &report);
            inversion::AppraisalOptions o;
            o.runs = 40;
            o.seed = static_cast<std::uint64_t>(seed);
            o.method = state.range(1) ? inversion::AppraisalMethod::ResidualResampling
                                      : inversion::AppraisalMethod::ParametricBootstrap;
            o.band = static_cast<inversion::AppraisalBand>(state.range(4));
            const inversion::RunAppraisal a = inversion::appraiseRun(run, report, o);
            const inversion::Appraisal& r = a.outcome.appraisal;
            for (std::size_t k = 0; k < r.layers.size(); ++k) {
                const inversion::LayerAppraisal& l = r.layers[k];
                const inversion::Band& b = l.waterPercent;
                const double truth = 100.0 * w[k];
                if (l.bottomM > r.depthOfInvestigationM) continue;
                ++doiCases;
                doiCovered += b.p05 <= truth && truth <= b.p95;
                if (!(b.p95 - b.p05 < 0.5 * b.median)) continue;
                ++cases;
                covered += b.p05 <= truth && truth <= b.p95;
                ++t2Cases;
                t2Covered += l.t2StarMs.p05 <= t2Truth && t2Truth <= l.t2StarMs.p95;
            }
        }
    }
    fs::remove_all(dir);
    state.counters["w_coverage"] = cases ? static_cast<double>(covered) / cases : 0.0;
    state.counters["t2_coverage"] = t2Cases ? static_cast<double>(t2Covered) / t2Cases : 0.0;
    state.counters["bands"] = cases;
    state.counters["w_coverage_above_doi"] = doiCases ? static_cast<double>(doiCovered) / doiCases : 0.0;
    state.counters["bands_above_doi"] = doiCases;
}
BENCHMARK(BM_Calibration)
    ->ArgsProduct({{20, 2}, {0, 1}, {100}, {150, 200, 300}, {2}})
    ->ArgsProduct({{20, 2}, {0}, {100}, {150, 200, 300}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

