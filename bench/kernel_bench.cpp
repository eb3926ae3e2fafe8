// Time of a whole kernel computation (fields and integration, no file) for the example job
// with each loop type, standard (BM_ComputeKernel) and accurate (BM_AccurateKernel), on one
// thread and on all cores.
//   build/bench/kernel_bench --benchmark_repetitions=3
//   build/bench/kernel_bench --benchmark_filter='threads:0'   (all cores only)
// The counters field_s and integration_s split the wall time of one run.
#include <benchmark/benchmark.h>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/run_sequence.h"

namespace {

using namespace mrs::kernel;

KernelInputs jobOf(int type, double azimuth) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    in.loopType = type;
    in.azimuthDeg = azimuth;
    if (type >= 3) in.sizeM = 50.0;  // lobes of 50 m
    return in;
}

void BM_ComputeKernel(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const double azimuth = static_cast<double>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    KernelInputs in = jobOf(type, azimuth);
    ComputeOptions options{fieldLibrary(), nullptr, threads, "."};
    double fieldSeconds = 0, integrationSeconds = 0;
    long calls = 0;
    for (auto _ : state) {
        mrs::KernelMatrix matrix;
        ComputeResult r = computeKernelMatrix(in, options, matrix);
        if (!r.ok) state.SkipWithError(r.message.c_str());
        fieldSeconds = r.fieldSeconds;
        integrationSeconds = r.integrationSeconds;
        calls = r.fieldCalls;
        benchmark::DoNotOptimize(matrix.re.data());
    }
    state.counters["field_s"] = fieldSeconds;
    state.counters["integration_s"] = integrationSeconds;
    state.counters["calls"] = static_cast<double>(calls);
}

void BM_AccurateKernel(benchmark::State& state) {
    KernelInputs in = jobOf(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)));
    ComputeOptions options{fieldLibrary(), nullptr, static_cast<int>(state.range(2)), "."};
    options.accurate = true;
    for (auto _ : state) {
        mrs::KernelMatrix matrix;
        ComputeResult r = computeKernelMatrix(in, options, matrix);
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(matrix.re.data());
    }
}

// type, azimuth, threads (0 = all cores)
BENCHMARK(BM_ComputeKernel)
    ->ArgNames({"type", "azimuth", "threads"})
    ->Args({1, 0, 1})->Args({1, 0, 0})
    ->Args({2, 0, 1})->Args({2, 0, 0})
    ->Args({2, 45, 1})->Args({2, 45, 0})
    ->Args({3, 0, 1})->Args({3, 0, 0})
    ->Args({3, 45, 1})->Args({3, 45, 0})
    ->Args({4, 0, 1})->Args({4, 0, 0})
    ->Args({4, 45, 1})->Args({4, 45, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// type, azimuth, threads (0 = all cores)
BENCHMARK(BM_AccurateKernel)
    ->ArgNames({"type", "azimuth", "threads"})
    ->Args({1, 0, 1})->Args({1, 0, 0})
    ->Args({2, 0, 1})->Args({2, 0, 0})->Args({2, 45, 0})
    ->Args({3, 0, 1})->Args({3, 0, 0})->Args({3, 45, 0})
    ->Args({4, 0, 0})->Args({4, 45, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
