// Processing of a 40-record sounding: 500-sample noise, FID1 and FID2 records at
// f0 = 2025 Hz, band-pass 10 Hz and three notch passes, the whole record loop including
// reading the files and writing B.qbl, B.f<k> and B.qid.
//   build/bench/processing_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "mrs/inversion/signal_filters.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/notch_filter.h"
#include "synthetic_records.h"

namespace fs = std::filesystem;
using namespace mrs;

namespace {

struct DataSet {
    fs::path dir;
    std::string base;
    DataSet() {
        dir = fs::temp_directory_path() / ("mrs_processing_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        base = (dir / "site").string();
        std::vector<testing::SyntheticRecord> records;
        std::vector<int> numbers;
        for (int i = 0; i < 40; ++i) {
            testing::SyntheticRecord r;
            r.f0 = 2025.0;
            r.header = testing::makeHeader(500, 500, 500);
            r.fid1 = {20.0 + 10.0 * i, 150.0, 2.0, 30.0};
            r.fid2 = {10.0 + 5.0 * i, 150.0, 2.0, 30.0};
            r.q1 = 100.0 * (i + 1);
            r.q2 = 200.0 * (i + 1);
            r.noiseNv = 20.0;
            r.hum = {20.0, 2050.0, 0.0};
            r.seed = static_cast<std::uint64_t>(i + 1);
            records.push_back(r);
            numbers.push_back(i + 1);
        }
        testing::writeSounding(base, RawFormat::DotZero, records, numbers);
    }
    ~DataSet() { fs::remove_all(dir); }
};

void BM_ProcessSounding(benchmark::State& state) {
    static DataSet data;
    inversion::ProcessingParameters p;
    p.filter = 10.0;
    p.notchOn = state.range(0) != 0;
    p.notchPasses = 3;
    const DataSetScan scan = scanDataSet(data.base);
    const int W = inversion::windowSamples(200, scan.header, sampleIntervalMs(scan.f0));
    for (auto _ : state) {
        inversion::ProcessingOutcome out = inversion::processSounding(
            data.base, scan.format, scan.count, scan.f0, scan.header, p, W);
        benchmark::DoNotOptimize(out.sounding.count);
    }
    state.SetLabel(p.notchOn ? "band-pass + notch x3" : "band-pass");
}
BENCHMARK(BM_ProcessSounding)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The band-pass and the notch on one 500-sample signal.
void BM_Filters(benchmark::State& state) {
    std::vector<double> re(499), im(499);
    testing::Uniform u(3);
    for (std::size_t k = 0; k < re.size(); ++k) {
        re[k] = u.next();
        im[k] = u.next();
    }
    for (auto _ : state) {
        std::vector<double> a = re, b = im;
        if (state.range(0) == 0) {
            inversion::bandpassFilter(a, b, 2025.0, 10.0);
        } else {
            notchFilter(a, b, 2025.0, 50.0, 3.0);
        }
        benchmark::DoNotOptimize(a.data());
    }
    state.SetLabel(state.range(0) == 0 ? "bandpassFilter" : "notchFilter (one pass)");
}
BENCHMARK(BM_Filters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
