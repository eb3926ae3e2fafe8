#include "mrs/notch_filter.h"

#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

namespace mrs {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Envelope samples k = 0..m-1 at dt = 4 / f0 s of a component at absolute frequency f:
// exp(-i 2 pi (f - f0) t) on the instrument's convention.
struct Record {
    std::vector<double> re, im;
    void add(double f0, double amplitude, double absoluteHz, double phase, double t2StarS = 0) {
        const double dt = 4.0 / f0;
        for (std::size_t k = 0; k < re.size(); ++k) {
            const double t = static_cast<double>(k) * dt;
            const double decay = t2StarS > 0 ? std::exp(-t / t2StarS) : 1.0;
            std::complex<double> v =
                std::polar(amplitude * decay, -2 * kPi * (absoluteHz - f0) * t + phase);
            re[k] += v.real();
            im[k] += v.imag();
        }
    }
    explicit Record(std::size_t m) : re(m, 0.0), im(m, 0.0) {}
};

double maxModulus(const Record& a, const Record& b) {
    double worst = 0;
    for (std::size_t k = 0; k < a.re.size(); ++k) {
        worst = std::max(worst, std::hypot(a.re[k] - b.re[k], a.im[k] - b.im[k]));
    }
    return worst;
}

// f0 = 2025 Hz: the harmonics treated are 2000, 2050 and 2100 Hz (h = 41), 25 and 75 Hz
// from f0, so an FID near f0 lies well outside the +-3 Hz searches. 500 samples at
// dt = 1.975 ms make a record of M = 0.9875 s.
constexpr double kF0 = 2025.0;
constexpr std::size_t kSamples = 500;
constexpr double kRecordS = 500 * 4.0 / kF0;

Record humRecord(double humHz, int passes) {
    Record r(kSamples);
    r.add(kF0, 50.0, humHz, -2.0);
    for (int p = 0; p < passes; ++p) notchFilter(r.re, r.im, kF0, 50.0, 3.0);
    return r;
}

TEST(NotchFilter, RemovesAHarmonicOnTheSearchGrid) {
    // Each pass estimates the three harmonics at once, so each estimate also holds the
    // leakage of the other two lines 50 Hz away: |sin(pi 50 M)| / (m sin(pi 50 dt)) = 0.6 %
    // of their amplitude. One pass therefore leaves about 1.2 % of a line; the next pass
    // sees only that residue, and three passes leave far below 1 %.
    const Record zero(kSamples);
    for (double hum : {2000.0, 2050.0, 2100.0}) {
        SCOPED_TRACE(hum);
        EXPECT_LT(maxModulus(humRecord(hum, 1), zero), 0.02 * 50.0);
        EXPECT_LT(maxModulus(humRecord(hum, 3), zero), 0.001 * 50.0);
    }
}

TEST(NotchFilter, OffGridLineIsReducedPassByPass) {
    // A line delta Hz from the nearest candidate offset (grid step 0.075 Hz) leaves after
    // one pass up to pi delta M of its amplitude (the phase drift over the record);
    // further passes remove part of that: three passes leave about 0.3 pi delta M.
    // At the worst place, half a step off (delta = 0.0375 Hz), that is 3.3 %.
    const Record zero(kSamples);
    struct Case {
        double humHz, deltaHz;
    };
    for (const Case& c : {Case{2050.02, 0.02}, Case{2050.0375, 0.0375},
                          Case{41 * 50.03, 0.03}}) {
        SCOPED_TRACE(c.humHz);
        const double onePass = kPi * c.deltaHz * kRecordS;
        EXPECT_LT(maxModulus(humRecord(c.humHz, 1), zero), 1.05 * onePass * 50.0);
        EXPECT_LT(maxModulus(humRecord(c.humHz, 3), zero), 0.35 * onePass * 50.0);
    }
}

TEST(NotchFilter, DecayIsNearlyUntouched) {
    // Each pass subtracts, per harmonic, the projection of the record onto the sinusoid
    // of the strongest candidate. For a decay e0 exp(-t/T) at a distance d from that
    // candidate the projection is about e0 / (M |1/T - i 2 pi d|). A decay 2 Hz below f0
    // is 20, 24 and 74 Hz from the nearest candidates of the three searches, which bounds
    // one pass at 1.7 nV for e0 = 100 nV, T2* = 150 ms; each further pass can take about as
    // much again (three passes: 4.9 nV, the value at time zero 97.3 nV).
    for (double df : {-2.0, 0.0, 2.0}) {
        SCOPED_TRACE(df);
        Record decay(kSamples);
        decay.add(kF0, 100.0, kF0 + df, 0.5, 0.15);
        double bound = 0;
        for (double candidate : {-22.0, 22.0, 72.0}) {
            const double d = std::fabs(candidate - df);
            bound += 100.0 / (kRecordS * std::abs(std::complex<double>(1 / 0.15, 2 * kPi * d)));
        }
        Record once = decay;
        notchFilter(once.re, once.im, kF0, 50.0, 3.0);
        EXPECT_LT(maxModulus(once, decay), 1.1 * bound);
        Record thrice = once;
        notchFilter(thrice.re, thrice.im, kF0, 50.0, 3.0);
        notchFilter(thrice.re, thrice.im, kF0, 50.0, 3.0);
        EXPECT_LT(maxModulus(thrice, decay), 3.3 * bound);

        // With a 50 nV line at 2050 Hz on top, three passes give back the decay to the
        // same few nV.
        Record withHum = decay;
        withHum.add(kF0, 50.0, 2050.0, 1.0);
        for (int p = 0; p < 3; ++p) notchFilter(withHum.re, withHum.im, kF0, 50.0, 3.0);
        EXPECT_LT(maxModulus(withHum, decay), 3.3 * bound + 0.5);
    }
}

TEST(NotchFilter, SixtyHertzWithoutSearch) {
    // 60 Hz lines: f0 = 2130 Hz, h = 36, harmonics 2100, 2160 and 2220 Hz. A band of 0
    // tries only the nominal offsets.
    Record record(kSamples);
    record.add(2130.0, 30.0, 2160.0, 0.3);
    record.add(2130.0, 30.0, 2100.0, 0.3);
    for (int p = 0; p < 3; ++p) notchFilter(record.re, record.im, 2130.0, 60.0, 0.0);
    EXPECT_LT(maxModulus(record, Record(kSamples)), 0.01);
}

TEST(NotchFilter, DegenerateInputIsLeftAlone) {
    std::vector<double> re, im;
    notchFilter(re, im, kF0, 50.0, 3.0);  // no samples
    std::vector<double> one{1.0}, two{2.0};
    notchFilter(one, two, 0.0, 50.0, 3.0);  // no reference frequency
    EXPECT_EQ(one[0], 1.0);
    notchFilter(one, two, kF0, 50.0, 1e12);  // a band beyond any use is limited
    EXPECT_TRUE(std::isfinite(one[0]));
}

// Harmonics treated by a pass (h - 1, h, h + 1, h = round(f0 / fn)) within band + 5 Hz of
// f0 are named, with their frequency; distances worked out by hand.
TEST(NotchFilter, HarmonicsNearTheSignalAreNamed) {
    struct Row {
        double f0, lineHz, bandHz;
        const char* named;  // the harmonic named, or nullptr for none
    } rows[] = {
        {2000.0, 50, 3, "harmonic at 2000 Hz (40 x 50 Hz) lies 0.0 Hz"},
        {2006.0, 50, 3, "harmonic at 2000 Hz (40 x 50 Hz) lies 6.0 Hz"},
        {1992.0, 50, 3, "harmonic at 2000 Hz (40 x 50 Hz) lies 8.0 Hz"},  // at band + 5
        {2008.5, 50, 3, nullptr},
        {2025.0, 50, 3, nullptr},                                         // 25 Hz either side
        {2005.0, 50, 1, "harmonic at 2000 Hz (40 x 50 Hz) lies 5.0 Hz"},
        {2007.0, 50, 1, nullptr},
        {1983.0, 60, 3, "harmonic at 1980 Hz (33 x 60 Hz) lies 3.0 Hz"},
        {2010.0, 60, 3, nullptr},                                         // 30 Hz either side
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.f0);
        const std::vector<std::string> lines = notchHarmonicWarnings(r.f0, r.lineHz, r.bandHz);
        if (!r.named) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("notch: the ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(r.named), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(notchHarmonicWarnings(0.0, 50, 3).empty());
}

}  // namespace
}  // namespace mrs
