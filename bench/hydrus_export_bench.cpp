// "HYD->Brv" of a long simulation: 1000 print times of a 256-node profile (25 m, 10 cm
// spacing) to 40-layer models, soundings and 20 record files each at 2000 Hz (h0 = 120
// sample lines), 22 000 files in all. The point is that the export is bound by writing files.
//   build/bench/hydrus_export_bench --benchmark_repetitions=3
// The 4096-time cases (90 000 files) measure what the tree's durability costs (one sync of
// the file system before the swap; BM_ExportSynced/4096/0 is the same export without it) and
// an export over a previous tree of the same size against a fresh one:
//   build/bench/hydrus_export_bench --benchmark_filter='Synced|Over'

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "mrs/file_io.h"
#include "mrs/hydconv/hydrus_export.h"

namespace fs = std::filesystem;
using namespace mrs;
using namespace mrs::hyd;

namespace {

HydrusRun longRun(int printTimes) {
    HydrusRun run;
    run.lengthUnit = "cm";
    run.timeUnit = "days";
    run.unitFactor = 100;
    run.nodeCount = kMaxNodes;
    for (int j = 0; j < kMaxNodes; ++j) run.nodeDepth.push_back(-10.0 * j);
    for (int t = 0; t < printTimes; ++t) {
        run.printTimes.push_back(0.5 * t);
        std::vector<double> theta;
        for (int j = 0; j < kMaxNodes; ++j) {
            theta.push_back(0.1 + 0.2 / (1 + std::exp((j - 50.0 - 0.1 * t) / 10.0)));
        }
        run.thetaByTime.push_back(theta);
    }
    run.observationNodes = {50};
    run.observationDepth = {run.nodeDepth[49]};
    return run;
}

KernelMatrix smoothMatrix() {
    KernelMatrix m;
    m.loopType = 1;
    m.loopSizeM = 100;
    m.larmorHz = 2000;
    for (int i = 0; i < kKernelGridSize; ++i) {
        m.depthsM[static_cast<std::size_t>(i)] = 0.05 + i;
        m.pulseMomentsAms[static_cast<std::size_t>(i)] = 1 + 100.0 * i;
    }
    for (int d = 0; d < kKernelGridSize; ++d) {
        for (int j = 0; j < kKernelGridSize; ++j) {
            const double q = m.pulseMomentsAms[static_cast<std::size_t>(j)];
            const double z = m.depthsM[static_cast<std::size_t>(d)];
            m.setKernel(d, j, std::polar(50.0 * std::sin(q / (200 * (z + 1))), z / 30));
        }
    }
    return m;
}

void BM_ExportToMrs(benchmark::State& state) {
    const HydrusRun run = longRun(static_cast<int>(state.range(0)));
    const KernelMatrix matrix = smoothMatrix();
    const fs::path dir =
        fs::temp_directory_path() / ("mrs_hydrus_export_bench_" + std::to_string(::getpid()));
    ExportRequest request;
    request.indexPath = (dir / "series.bhm").string();
    request.noiseNv = 5;
    request.seed = 1;
    request.confirm = [] { return true; };
    int files = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const ExportResult result = exportToMrs(run, matrix, request);
        if (!result.outcome.ok() || !result.skipped.empty()) state.SkipWithError("export failed");
        files = result.filesWritten;
    }
    state.counters["files"] = files;
    state.counters["files/s"] = benchmark::Counter(files, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportToMrs)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

ExportRequest benchRequest(const fs::path& dir) {
    ExportRequest request;
    request.indexPath = (dir / "series.bhm").string();
    request.noiseNv = 5;
    request.seed = 1;
    request.confirm = [] { return true; };
    return request;
}

// A fresh export with the sync before the swap (range 1) and without it (0).
void BM_ExportSynced(benchmark::State& state) {
    const HydrusRun run = longRun(static_cast<int>(state.range(0)));
    const KernelMatrix matrix = smoothMatrix();
    const fs::path dir = fs::temp_directory_path() / ("mrs_export_synced_" + std::to_string(::getpid()));
    const ExportRequest request = benchRequest(dir);
    setSyncForBenchmarks(state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::sync();
        state.ResumeTiming();
        const ExportResult result = exportToMrs(run, matrix, request);
        if (!result.outcome.ok()) state.SkipWithError("export failed");
    }
    setSyncForBenchmarks(true);
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportSynced)->Args({4096, 1})->Args({4096, 0})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Waits until no tree given up by an export is left in dir (they are removed in the
// background); the seconds it took.
double waitForRemovedTrees(const fs::path& dir) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        bool left = false;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            left = left || e.path().filename().string().find(".export-gone-") != std::string::npos;
        }
        if (!left) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An export over the tree of a previous one of the same size (range 1) and into an empty
// folder (0): the previous tree is swapped out and removed by a process of its own after the
// export has returned (the counter "removal_after_s" is how long that took from the return).
void BM_ExportOverPreviousTree(benchmark::State& state) {
    const HydrusRun run = longRun(static_cast<int>(state.range(0)));
    const KernelMatrix matrix = smoothMatrix();
    const fs::path dir = fs::temp_directory_path() / ("mrs_export_over_" + std::to_string(::getpid()));
    const ExportRequest request = benchRequest(dir);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (state.range(1) != 0 && !exportToMrs(run, matrix, request).outcome.ok()) {
            state.SkipWithError("first export failed");
        }
        ::sync();
        state.ResumeTiming();
        const ExportResult result = exportToMrs(run, matrix, request);
        state.PauseTiming();
        if (!result.outcome.ok()) state.SkipWithError("export failed");
        state.counters["removal_after_s"] = waitForRemovedTrees(dir);
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportOverPreviousTree)->Args({4096, 1})->Args({4096, 0})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
