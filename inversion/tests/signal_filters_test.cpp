#include "mrs/inversion/signal_filters.h"

#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

namespace mrs::inversion {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(RcFilter, ExponentialPassesWithTheGainOfBothPasses) {
    // For x_k = q^k (q = exp(-dt/T)) the forward pass y' = (1 - c) y + c x settles to
    // A x with A = c q / (q - 1 + c), the backward pass to B y with B = c / (1 - (1 - c) q);
    // the forward transient from y_1 = x_1 decays as (1 - c)^k, the backward one from the
    // end likewise. Away from both ends the filtered decay is A B x.
    const float dt = 2.0f;
    const double tau = 15.0, T = 150.0;
    const double c = static_cast<double>(1.0f - std::exp(-dt / static_cast<float>(tau)));
    const double q = std::exp(-static_cast<double>(dt) / T);
    const double gain = (c * q / (q - 1 + c)) * (c / (1 - (1 - c) * q));
    std::vector<double> x(400);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = 100.0 * std::pow(q, static_cast<double>(k));
    std::vector<double> y = x;
    rcFilter(y, tau, dt);
    for (std::size_t k = 150; k < 250; ++k) {
        // Transients: (1 - c)^150 = 5e-5 of the start value.
        EXPECT_NEAR(y[k], gain * x[k], 1e-3) << k;
    }
    EXPECT_EQ(y.back(), x.back());  // the last sample is left as it was
    EXPECT_NEAR(gain, 1.0 / (1.0 - (tau / T) * (tau / T)), 0.01);  // the continuous limit
}

TEST(RcFilter, ConstantAndDegenerateInput) {
    std::vector<double> flat(50, 3.5);
    rcFilter(flat, 15.0, 2.0f);
    for (double v : flat) EXPECT_NEAR(v, 3.5, 1e-12);
    std::vector<double> one{1.0}, same{1.0, 5.0, 2.0};
    rcFilter(one, 15.0, 2.0f);
    EXPECT_EQ(one[0], 1.0);
    std::vector<double> z = same;
    rcFilter(z, 0.0, 2.0f);  // no time constant: no filtering
    EXPECT_EQ(z, same);
}

// Band-pass on a sinusoid at p df, on the transform's own frequency grid (df = 1 / (n dt)
// with n = N - 1 = 499, dt = 1.975 ms: 1.0146 Hz), so that the transform separates it
// exactly. The filter passes it with the gain 1 inside +-B and exp(-0.05 (|f| - B)) up to
// B + 80 Hz, 0 beyond. The extra weight (4 - sqrt(df)) on the first sample adds a
// band-limited spike at the start whose tail falls as 2 |s_1| / (pi k); the middle of the
// record (samples 150..350) is within 1.5 % of the amplitude of the expected signal.
TEST(BandpassFilter, GainInsideAndOutsideTheBand) {
    const double f0 = 2025.0, B = 10.0;
    const int N = 500;
    const float dtS = 4.0f / static_cast<float>(f0);
    const double df = static_cast<double>(1.0f / (static_cast<float>(N - 1) * dtS));
    struct Case {
        int p;
        double gain;
    };
    const Case cases[] = {
        {0, 1.0},
        {4, 1.0},
        {-9, 1.0},
        {40, std::exp(-0.05 * (40 * df - B))},
        {-60, std::exp(-0.05 * (60 * df - B))},
        {120, 0.0},  // 121.8 Hz, beyond B + 80
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        std::vector<double> re(N), im(N);
        const double f = c.p * df;
        for (int k = 0; k < N; ++k) {
            auto v = std::polar(50.0, 2 * kPi * f * k * static_cast<double>(dtS) + 0.3);
            re[static_cast<std::size_t>(k)] = v.real();
            im[static_cast<std::size_t>(k)] = v.imag();
        }
        const std::vector<double> lastRe{re.back()};
        bandpassFilter(re, im, f0, B);
        for (int k = 150; k < 350; ++k) {
            auto expected = c.gain * std::polar(50.0, 2 * kPi * f * k * static_cast<double>(dtS) + 0.3);
            const std::size_t i = static_cast<std::size_t>(k);
            EXPECT_LT(std::abs(std::complex<double>(re[i], im[i]) - expected), 0.015 * 50.0) << k;
        }
        EXPECT_EQ(re.back(), lastRe[0]);  // sample N is left as it was
    }
}

TEST(BandpassFilter, EdgesAreRepairedFromTheUnfilteredSamples) {
    // A decay starting at t = 0 is what the band-pass rings on most: its ends are rebuilt
    // from the unfiltered samples by two RC smoothings with tau_e = 50 / (B + 0.1) ms
    // (4.95 ms for B = 10 Hz). Run backwards over a decay of T = 150 ms each lags by about
    // tau_e / T, so the head stays within 2 tau_e / T = 6.6 % of the input.
    const double f0 = 2000.0;
    std::vector<double> re(300), im(300, 0.0);
    for (std::size_t k = 0; k < re.size(); ++k) re[k] = 100.0 * std::exp(-2.0 * static_cast<double>(k) / 150.0);
    const std::vector<double> input = re;
    bandpassFilter(re, im, f0, 10.0);
    for (std::size_t k = 0; k < 20; ++k) EXPECT_NEAR(re[k], input[k], 0.066 * input[k]) << k;
    // The transform sees the record as periodic: the jump J from the last sample back to
    // the first rings near the end (a band-limited step overshoots by 9 % of J); after the
    // repair the last 20 samples stay within 4 % of J of the input.
    const double jump = input.front() - input.back();
    for (std::size_t k = 280; k < 300; ++k) EXPECT_NEAR(re[k], input[k], 0.04 * jump) << k;
    for (double v : re) EXPECT_TRUE(std::isfinite(v));
}

TEST(BandpassFilter, ShortSignalsAreLeftAlone) {
    std::vector<double> re(20, 1.0), im(20, 2.0);
    bandpassFilter(re, im, 2000.0, 10.0);
    EXPECT_EQ(re, std::vector<double>(20, 1.0));
    EXPECT_EQ(im, std::vector<double>(20, 2.0));
    std::vector<double> r21(21, 1.0), i21(21, 0.0);
    bandpassFilter(r21, i21, 2000.0, 10.0);  // the smallest filtered length
    for (double v : r21) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace mrs::inversion
