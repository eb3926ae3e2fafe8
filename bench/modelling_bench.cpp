// Forward modelling: the layer kernel of a model (the interpolation of the whole kernel to
// every pulse moment and the integration over each layer) and the synthesis of all records
// of a sounding with random noise, as one press of "Make" computes them (files not written).
#include <benchmark/benchmark.h>

#include "mrs/modelling/model_settings.h"
#include "mrs/modelling/synthesis.h"

namespace {

using namespace mrs;
using namespace mrs::modelling;

// A smooth kernel on the grid of the example job: q from 1 to 10000 A-ms, depths 0.05 to
// 100 m; the values only need to be realistic in size for the timing.
KernelMatrix benchMatrix() {
    KernelMatrix m;
    m.loopType = 1;
    m.loopSizeM = 100;
    m.larmorHz = 2000;
    for (int j = 0; j < kKernelGridSize; ++j) m.pulseMomentsAms[static_cast<std::size_t>(j)] = 1.0 + j * j * 1.0203;
    for (int i = 0; i < kKernelGridSize; ++i) {
        m.depthsM[static_cast<std::size_t>(i)] = 0.05 + (i * i) / 99.0 / 99.0 * 99.95;
        for (int j = 0; j < kKernelGridSize; ++j) {
            const auto idx = static_cast<std::size_t>(KernelMatrix::index(i, j));
            m.re[idx] = 40 * (j + 1) * (100 - i) % 5000;
            m.im[idx] = (j + 1) * (i + 1) % 700 - 350;
        }
    }
    return m;
}

WaterModel benchModel(int layers) {
    WaterModel model;
    for (int l = 0; l < layers; ++l) {
        model.layers.push_back({0.5 + 2.0 * l, 2.5 + 2.0 * l, 0.1 + 0.005 * l, 0.15, 0.5, 0.5});
    }
    return model;
}

void BM_LayerKernel(benchmark::State& state) {
    const KernelMatrix m = benchMatrix();
    const WaterModel model = benchModel(static_cast<int>(state.range(0)));
    const std::vector<double> q = pulseMoments(40, 10000);
    for (auto _ : state) benchmark::DoNotOptimize(layerKernel(m, model, q));
}
BENCHMARK(BM_LayerKernel)->Arg(2)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_SynthesizeRecords(benchmark::State& state) {
    const KernelMatrix m = benchMatrix();
    const WaterModel model = benchModel(static_cast<int>(state.range(0)));
    const std::vector<double> q = pulseMoments(40, 10000);
    const LayerKernel kernel = layerKernel(m, model, q);
    SynthesisInput in;
    in.model = &model;
    in.kernel = &kernel;
    in.q = q;
    in.header = headerFromTiming(SoundingTiming{}, 2000);
    in.larmorHz = 2000;
    in.randomAmplitudeNv = 20;
    in.notch = state.range(1) != 0;
    for (auto _ : state) {
        NoiseSource noise(1);
        benchmark::DoNotOptimize(synthesizeRecords(in, noise));
    }
}
// Layers, notch off/on; 40 records of 120 samples.
BENCHMARK(BM_SynthesizeRecords)->Args({2, 0})->Args({40, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

}  // namespace
