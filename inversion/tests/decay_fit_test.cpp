#include "mrs/inversion/decay_fit.h"

#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

namespace mrs::inversion {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Envelope {
    std::vector<double> re, im;
};

// e0 exp(-t/T) exp(i (2 pi df t + phi)), t = (k - 1) dt, dt = 4000 / f0 ms.
Envelope decayEnvelope(int P, double f0, double e0, double t2Ms, double dfHz, double phiDeg) {
    Envelope e{std::vector<double>(static_cast<std::size_t>(P)),
               std::vector<double>(static_cast<std::size_t>(P))};
    const double dt = 4000.0 / f0;
    for (int k = 0; k < P; ++k) {
        const double t = k * dt;
        auto v = std::polar(e0 * std::exp(-t / t2Ms), 2 * kPi * dfHz * t * 1e-3 + phiDeg * kPi / 180);
        e.re[static_cast<std::size_t>(k)] = v.real();
        e.im[static_cast<std::size_t>(k)] = v.imag();
    }
    return e;
}

TEST(EstimateFrequencyPhase, FindsOffsetAndPhase) {
    // The last refinement step is 2.2 / 2^7 = 0.0171875 Hz, so the offset is found to
    // within 0.02 Hz. The phase is that of the demodulated sum; an offset error delta
    // turns it by about 360 delta t_c, t_c the centroid of the decay (< 150 ms): 1.1 deg.
    struct Case {
        double dfHz, phiDeg;
    };
    for (const Case& c : {Case{5.0, 0.0}, Case{5.0, 40.0}, Case{-3.3, -120.0},
                          Case{0.0, 170.0}, Case{12.7, 90.0}, Case{-15.5, -60.0}}) {
        SCOPED_TRACE(::testing::Message() << "df " << c.dfHz << " phi " << c.phiDeg);
        Envelope e = decayEnvelope(100, 2000.0, 200.0, 150.0, c.dfHz, c.phiDeg);
        FrequencyPhase fp = estimateFrequencyPhase(e.re, e.im, 2000.0);
        EXPECT_NEAR(fp.frequencyHz, 2000.0 - c.dfHz, 0.02);
        EXPECT_NEAR(fp.phaseDeg, c.phiDeg, 1.1);
        // Left demodulated and rotated: the real part is the decay, the imaginary part
        // small (it grows with t by 2 pi delta t, at most 2 pi 0.02 Hz 0.2 s = 2.5 %).
        EXPECT_NEAR(e.re[0], 200.0 * std::cos((fp.phaseDeg - c.phiDeg) * kPi / 180), 1e-6);
        for (std::size_t k = 0; k < e.re.size(); k += 9) {
            EXPECT_NEAR(e.re[k], 200.0 * std::exp(-2.0 * static_cast<double>(k) / 150.0), 5.0);
            EXPECT_LT(std::fabs(e.im[k]), 0.03 * 200.0);
        }
    }
}

TEST(EstimateFrequencyPhase, FewerThanTwentySamplesAreLeftAlone) {
    Envelope e = decayEnvelope(19, 2000.0, 200.0, 150.0, 5.0, 30.0);
    const Envelope before = e;
    FrequencyPhase fp = estimateFrequencyPhase(e.re, e.im, 2000.0);
    EXPECT_EQ(fp.frequencyHz, 2000.0);
    EXPECT_EQ(fp.phaseDeg, 0.0);
    EXPECT_EQ(e.re, before.re);
    EXPECT_EQ(e.im, before.im);
}

TEST(Correlation, DefinitionAndZeroCases) {
    std::vector<double> x{1, 2, 3}, y{2, 4, 6}, z{0, 0, 0}, w{3, 0, -1};
    EXPECT_DOUBLE_EQ(correlation(x, y), 1.0);
    EXPECT_DOUBLE_EQ(correlation(x, z), 0.0);  // denominator 1
    EXPECT_DOUBLE_EQ(correlation(x, w), 0.0);  // sum x y = 0: denominator 1
    std::vector<double> v{1, 0, 0};
    EXPECT_DOUBLE_EQ(correlation(x, v), 1.0 / std::sqrt(14.0));
}

TEST(FitDecay, NoiseFreeDecayOf150Ms) {
    // exp(-t / 150 ms), dt = 2 ms, 100 samples. The ascent stops when a 0.1 % change of T
    // changes the correlation by less than 1e-6. Near the optimum 1 - c = kappa (dT/T)^2
    // with kappa about 0.05 for a window of 1.3 T, so it may stop up to
    // 1e-6 / (2 kappa 0.001) = 1 % from the optimum: T2* within 2 ms, e0 (least squares
    // for that T) within 1 %.
    Envelope e = decayEnvelope(100, 2000.0, 80.0, 150.0, 0, 0);
    double t2 = 0;
    const double e0 = fitDecay(e.re, 99, 2000.0, t2);
    EXPECT_NEAR(t2, 150.0, 2.0);
    EXPECT_NEAR(e0, 80.0, 0.8);
}

TEST(FitDecay, ReportedDecayTimeStaysWithin20And1000) {
    struct Case {
        double trueT2, scale;
        double low, high;
    };
    // Very short and very long decays, a rising curve, a negative amplitude.
    for (const Case& c : {Case{4.0, 100, 20, 20}, Case{15.0, 100, 20, 30}, Case{5000, 50, 1000, 1000},
                          Case{-300, 10, 20, 1000}, Case{150, -60, 20, 1000}}) {
        SCOPED_TRACE(c.trueT2);
        Envelope e = decayEnvelope(200, 2000.0, c.scale, c.trueT2, 0, 0);
        double t2 = 0;
        fitDecay(e.re, 199, 2000.0, t2);
        EXPECT_GE(t2, c.low);
        EXPECT_LE(t2, c.high);
    }
    // All zero: no correlation, 100 ms and amplitude 0.
    std::vector<double> zero(50, 0.0);
    double t2 = 0;
    EXPECT_EQ(fitDecay(zero, 49, 2000.0, t2), 0.0);
    EXPECT_EQ(t2, 100.0);
}

TEST(FitDecay, TooFewSamplesOrTooShortModel) {
    Envelope e = decayEnvelope(30, 2000.0, 80.0, 150.0, 0, 0);
    double t2 = 0;
    EXPECT_EQ(fitDecay(std::span<const double>(e.re).first(19), 29, 2000.0, t2), 0.0);
    EXPECT_EQ(t2, 100.0);
    EXPECT_EQ(fitDecay(e.re, 19, 2000.0, t2), 0.0);
    EXPECT_EQ(t2, 100.0);
    EXPECT_GT(fitDecay(std::span<const double>(e.re).first(20), 20, 2000.0, t2), 0.0);
}

}  // namespace
}  // namespace mrs::inversion
