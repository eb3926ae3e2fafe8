#include "mrs/inversion/signal_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "mrs/text_reader.h"

namespace mrs::inversion {
namespace {

using Complex = std::complex<double>;

// 2 pi as the transform has always been written; kept so results stay comparable.
constexpr double kTwoPi = 6.28318;

// Samples at each end of a record that the band-pass repairs.
constexpr int kEdge = 20;

// The algorithms count samples from 1; this view maps s[1..m] onto a span.
struct OneBased {
    double* data;
    double& operator[](int i) const { return data[i - 1]; }
};

// Repairs the ends of one part (real or imaginary) of a band-passed signal. s is 1-based
// over s[1..N]; head and tail hold the unfiltered samples 1..20 and N-20..N-1 in slots
// 1..20 and 21..40.
void repairEdges(OneBased s, int N, const std::array<double, 41>& original, double a) {
    std::array<double, 41> slot = original;

    // Tail: restart the smoothing from the filtered sample N - 20 and run it over the
    // unfiltered tail, take its last ten values, then smooth the filtered samples forward.
    slot[21] = s[N - 20];
    for (int i = 21; i <= 39; ++i) slot[i + 1] = slot[i] + (slot[i + 1] - slot[i]) * a;
    for (int t = 31; t <= 40; ++t) s[N - 41 + t] = slot[t];
    s[N - 9] = (s[N - 10] + s[N - 8]) / 2;
    for (int i = std::max(1, N - 21); i <= N - 2; ++i) s[i + 1] = s[i] + (s[i + 1] - s[i]) * a;

    // Head: the same backwards from the filtered sample 20.
    slot[20] = s[20];
    for (int i = 20; i >= 2; --i) slot[i - 1] = slot[i] + (slot[i - 1] - slot[i]) * a;
    for (int t = 1; t <= 10; ++t) s[t] = slot[t];
    s[9] = (s[8] + s[10]) / 2;
    for (int i = 20; i >= 2; --i) s[i - 1] = s[i] + (s[i - 1] - s[i]) * a;
}

}  // namespace

void rcFilter(std::span<double> x, double tauMs, float dtMs) {
    const int m = static_cast<int>(x.size());
    if (m < 2 || !(tauMs > 0.0)) return;
    const float c = 1.0f - std::exp(-dtMs / static_cast<float>(tauMs));
    OneBased s{x.data()};
    for (int i = 1; i <= m - 2; ++i) s[i + 1] = s[i] + (s[i + 1] - s[i]) * c;
    // Backward over the forward result; writing z into s in place is safe because each
    // step reads the forward value s[i - 1] before overwriting it.
    for (int i = m - 1; i >= 2; --i) s[i - 1] = s[i] + (s[i - 1] - s[i]) * c;
}

void bandpassFilter(std::span<double> re, std::span<double> im, double f0, double bandHz) {
    const int N = static_cast<int>(std::min(re.size(), im.size()));
    if (N < kEdge + 1 || !(f0 > 0.0)) return;
    const int n = N - 1;
    const float dt = 4.0f / static_cast<float>(f0);                  // s
    const float df = 1.0f / (static_cast<float>(n) * dt);            // Hz
    const int K = std::max(0, std::min(truncToInt((bandHz + 80.0) / df), n / 2 - 1));
    const double tauE = std::clamp(50.0 / (bandHz + 0.1), 2.0, 8.0);  // ms
    OneBased sr{re.data()}, si{im.data()};

    std::array<double, 41> keptRe{}, keptIm{};
    for (int t = 1; t <= kEdge; ++t) {
        keptRe[t] = sr[t];
        keptIm[t] = si[t];
        keptRe[20 + t] = sr[N - 21 + t];
        keptIm[20 + t] = si[N - 21 + t];
    }

    // Forward transform at 2K + 1 frequencies. The first sample is weighted by
    // (4 - sqrt(df)), as the instrument's processing has always done.
    std::vector<Complex> spectrum(static_cast<std::size_t>(2 * K + 1));
    std::vector<Complex> input(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) input[static_cast<std::size_t>(k - 1)] = Complex(sr[k], si[k]);
    input[0] *= 4.0 - std::sqrt(static_cast<double>(df));
    for (int j = 0; j <= 2 * K; ++j) {
        const double f = static_cast<double>(static_cast<float>(j - K) * df);
        const Complex step = std::polar(1.0, -kTwoPi * f * dt);
        Complex phasor(1.0, 0.0), sum(0.0, 0.0);
        for (const Complex& v : input) {
            sum += v * phasor;
            phasor *= step;
        }
        Complex S = sum / static_cast<double>(n);
        if (std::abs(f) > bandHz) S *= std::exp(-0.05 * (std::abs(f) - bandHz));
        spectrum[static_cast<std::size_t>(j)] = S;
    }

    // Inverse: the sum of the kept (and damped) components.
    std::vector<Complex> output(static_cast<std::size_t>(n), Complex(0.0, 0.0));
    for (int j = 0; j <= 2 * K; ++j) {
        const double f = static_cast<double>(static_cast<float>(j - K) * df);
        const Complex step = std::polar(1.0, kTwoPi * f * dt);
        Complex value = spectrum[static_cast<std::size_t>(j)];
        for (Complex& out : output) {
            out += value;
            value *= step;
        }
    }
    for (int k = 1; k <= n; ++k) {
        sr[k] = output[static_cast<std::size_t>(k - 1)].real();
        si[k] = output[static_cast<std::size_t>(k - 1)].imag();
    }

    const double a = 1.0 - std::exp(-(4000.0 / f0) / tauE);
    repairEdges(sr, N, keptRe, a);
    repairEdges(si, N, keptIm, a);
}

}  // namespace mrs::inversion
