// invertSounding for 40 records, 40 layers and W = 250 time samples over the loop kernel of
// the tests: the first pass, the T1 solve, the 103 solves of the trade-off table and the
// 250 solves of the time-sample inversion, each a small dense problem on preallocated arrays.
//   build/bench/inversion_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include "mrs/inversion/inversion.h"
#include "synthetic_inversion.h"

using namespace mrs;

namespace {

void BM_InvertSounding(benchmark::State& state) {
    const KernelMatrix m = testing::makeLoopKernel({});
    const std::vector<testing::ModelLayer> model = {
        {0.0, 15.0, 0.05, 120.0, 300.0},
        {15.0, 45.0, 0.30, 200.0, 400.0},
        {45.0, 150.0, 0.02, 100.0, 300.0},
    };
    testing::SoundingSpec spec;
    spec.q1 = testing::logSpaced(30.0, 9000.0, 40);
    spec.header = testing::inversionHeader(600);
    spec.windowSamples = 250;
    spec.relativeNoise = 0.05;
    const inversion::Sounding s = testing::makeSounding(m, model, spec);
    inversion::InversionSettings settings;
    settings.layers = 40;
    for (auto _ : state) {
        inversion::InversionOutcome out = inversion::invertSounding(s, m, settings);
        benchmark::DoNotOptimize(out.result.layers.data());
        if (out.errorCode != 0) state.SkipWithError(out.detail.c_str());
    }
}
BENCHMARK(BM_InvertSounding)->Unit(benchmark::kMillisecond);

}  // namespace
