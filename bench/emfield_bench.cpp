// One EMFIELD call as the kernel program makes it: 75 receivers on one ray at one depth over
// a 3-layer section (skin layer, 20 m of 50 ohm-m, 10 ohm-m below), for a 30-segment circle
// and a 4-segment square of 100 m.
//   build/bench/emfield_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "emfield.h"

namespace {

constexpr double kPi = 3.1415926536;

// Radii of the kernel program's polar grid for a loop of size s (m) and reference radius m:
// dense near the wire, out to 5 s.
std::vector<double> rayRadii(double s, double m) {
    std::vector<double> r(75);
    for (int i = 0; i <= 30; ++i) r[30 - i] = m * std::cos(kPi * i / 60);
    for (int i = 0; i <= 21; ++i) r[31 + i] = s + std::cos(kPi * (i + 1) / 44) * (m - s);
    for (int i = 0; i <= 21; ++i) r[53 + i] = 5 * s + std::cos(kPi * (i + 1) / 44) * (s - 5 * s);
    r[0] = 0.0;
    return r;
}

std::vector<float> block(int segments, double depthM) {
    std::vector<float> b(EMFIELD_BLOCK_WORDS, 0.0f);
    const double size = 100.0;
    const float layers[3][2] = {{0.02f, 1e8f}, {20.0f, 50.0f}, {0.0f, 10.0f}};
    b[EMFIELD_WORD_NS] = static_cast<float>(segments);
    b[EMFIELD_WORD_NL] = 3;
    b[EMFIELD_WORD_NR] = 75;
    b[EMFIELD_WORD_F] = 2000.0f;
    b[EMFIELD_WORD_I] = 1.0f;
    for (int j = 0; j < 3; ++j) {
        b[EMFIELD_WORD_LAYERS + 2 * j] = layers[j][0];
        b[EMFIELD_WORD_LAYERS + 2 * j + 1] = layers[j][1];
    }
    const double a = segments == 4 ? size * std::sqrt(2.0) / 2 : size / 2;
    int w = emfield_vertex_word(3);
    for (int i = 0; i <= segments; ++i) {
        const double phi = 2 * kPi * (i % segments) / segments;
        b[w++] = static_cast<float>(a * std::cos(phi));
        b[w++] = static_cast<float>(a * std::sin(phi));
        b[w++] = 0.01f;
    }
    const double ref = segments == 4 ? 1.21 * size / 2 : size / 2;
    const double ray = 2 * kPi * 3 / 32;  // one of the rays of the polar grid
    for (double r : rayRadii(size, ref)) {
        b[w++] = static_cast<float>(r * std::cos(ray));
        b[w++] = static_cast<float>(r * std::sin(ray));
        b[w++] = static_cast<float>(depthM);
    }
    return b;
}

void runCalls(benchmark::State& state, int segments) {
    const std::vector<float> input = block(segments, static_cast<double>(state.range(0)));
    std::vector<float> b = input;
    char path[EMFIELD_PATH_CHARS];
    for (char& c : path) c = ' ';
    path[0] = '\0';
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), b.begin());
        EMFIELD(b.data(), path, EMFIELD_PATH_CHARS);
        benchmark::DoNotOptimize(b.data());
    }
    if (b[0] != 0.0f) state.SkipWithError("EMFIELD refused the block");
}

void BM_Emfield30Segments(benchmark::State& state) { runCalls(state, 30); }
void BM_Emfield4Segments(benchmark::State& state) { runCalls(state, 4); }

}  // namespace

// Argument: receiver depth in m.
BENCHMARK(BM_Emfield30Segments)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Emfield4Segments)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
