#include "inversion/core/sounding_processing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "inversion/core/processing_files.h"
#include "mrs/file_io.h"
#include "synthetic_records.h"

namespace fs = std::filesystem;

namespace mrs::inversion {
namespace {

using testing::Envelope;
using testing::Hum;
using testing::SyntheticRecord;
using testing::makeHeader;
using testing::writeSounding;
using testing::writeText;

constexpr double kPi = 3.14159265358979323846;

class Processing : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_processing_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        base_ = (dir_ / "site").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Scans the data set and processes it with the given parameters and window.
    ProcessingOutcome run(const ProcessingParameters& p, std::vector<int>* progress = nullptr) {
        scan_ = scanDataSet(base_);
        const int W = windowSamples(p.windowMs, scan_.header, sampleIntervalMs(scan_.f0));
        ProgressFn callback;
        if (progress) callback = [progress](int percent) { progress->push_back(percent); };
        return processSounding(base_, scan_.format, scan_.count, scan_.f0, scan_.header, p, W,
                               callback);
    }

    std::string read(const std::string& suffix) {
        auto text = readWholeFile(base_ + suffix);
        return text ? *text : std::string("<missing>");
    }

    fs::path dir_;
    std::string base_;
    DataSetScan scan_;
};

// Four records of a typical sounding: e0 = 100..400 nV on FID1, half of it on FID2,
// T2* = 150 ms, the FID 2 Hz above f0 (frequency f0 - 2 Hz), phase 30 degrees, 500 samples
// of each signal, pulse moments written in the current columns.
std::vector<SyntheticRecord> typicalSounding(double f0 = 2000.0, double noiseNv = 0.0,
                                             Hum hum = {}) {
    std::vector<SyntheticRecord> records;
    for (int i = 0; i < 4; ++i) {
        SyntheticRecord r;
        r.f0 = f0;
        r.header = makeHeader(500, 500, 500);
        r.fid1 = Envelope{100.0 * (i + 1), 150.0, 2.0, 30.0};
        r.fid2 = Envelope{50.0 * (i + 1), 150.0, 2.0, 30.0};
        r.q1 = 1000.0 * (4 - i);  // written in descending order of q1
        r.q2 = 2000.0 * (4 - i);
        r.phaseOffset1 = 10.0;
        r.phaseOffset2 = 5.0;
        r.auxA = 0.5 * i;
        r.noiseNv = noiseNv;
        r.hum = hum;
        r.seed = 100 + static_cast<std::uint64_t>(i);
        records.push_back(r);
    }
    return records;
}

// The corrected phase of a record: the fitted phase minus both offsets, moved back over the
// dead time (h3 / 16 samples) and the pulse (h2 samples) at the frequency offset f - f0.
double expectedPhase(double phiDeg, double offsets, double df, const RecordHeader& h, double f0) {
    const double ms = h[3] * 250.0 / f0 + h[2] * 4000.0 / f0;
    double p = phiDeg - offsets + 360.0 * (-df) * 0.001 * ms;
    while (p > 180) p -= 360;
    while (p < -180) p += 360;
    return p;
}

// Cramer-Rao bounds (standard deviations) for e0, T2*, frequency and phase of
// e0 exp(-t/T) exp(i (2 pi df t + phi)) from P samples at dt with complex white noise of
// standard deviation sigma per component.
std::array<double, 4> cramerRao(double e0, double tMs, double dtMs, int P, double sigma) {
    double J[4][8] = {};
    for (int k = 0; k < P; ++k) {
        const double t = k * dtMs;
        const std::complex<double> s = e0 * std::exp(-t / tMs);
        const std::complex<double> d[4] = {s / e0, s * t / (tMs * tMs),
                                           s * std::complex<double>(0, 2 * kPi * t * 1e-3),
                                           s * std::complex<double>(0, 1)};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) J[i][j] += std::real(std::conj(d[i]) * d[j]) / (sigma * sigma);
    }
    for (int i = 0; i < 4; ++i) J[i][4 + i] = 1;
    for (int c = 0; c < 4; ++c) {  // Gauss-Jordan; J is positive definite
        const double pivot = J[c][c];
        for (double& v : J[c]) v /= pivot;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = J[r][c];
            for (int j = 0; j < 8; ++j) J[r][j] -= f * J[c][j];
        }
    }
    return {std::sqrt(J[0][4]), std::sqrt(J[1][5]), std::sqrt(J[2][6]),
            std::sqrt(J[3][7]) * 180 / kPi};
}

TEST_F(Processing, RecoversKnownEnvelopesInEachLayout) {
    // Noise-free records with the mildest filter (RC, 2 ms). Tolerances from the
    // algorithm: frequency 0.02 Hz (last search step 0.0172 Hz); phase 0.5 degree (an
    // offset error of 0.02 Hz turns the summed phase by 360 * 0.02 Hz * t_c with the decay's
    // centroid t_c ~ 60 ms, and the correction over the 40 ms pulse by 0.3 degree);
    // T2* 2 % and e0 1 % (the ascent stops once a 0.1 % step changes the correlation by
    // less than 1e-6, about 1 % from the optimum for a window of 1.3 T2*); the 2 ms RC
    // filter scales an exponential by 1 / (1 - (dt' / T)^2) with dt' about 2 ms: 0.02 %.
    for (RawFormat format : {RawFormat::Dotted, RawFormat::DotZero, RawFormat::Legacy}) {
        SCOPED_TRACE(static_cast<int>(format));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<SyntheticRecord> records = typicalSounding();
        writeSounding(base_, format, records, {1, 2, 3, 4});
        ProcessingParameters p;
        p.filter = -2.0;
        std::vector<int> progress;
        ProcessingOutcome out = run(p, &progress);
        ASSERT_EQ(out.error, "");
        EXPECT_TRUE(out.warnings.empty());
        EXPECT_TRUE(out.fileErrors.empty());
        EXPECT_EQ(scan_.format, format);
        EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75}));
        const Sounding& s = out.sounding;
        ASSERT_EQ(s.count, 4);
        EXPECT_EQ(s.windowSamples, 100);  // 200 ms at dt = 2 ms
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            const RecordFit& fit = s.records[static_cast<std::size_t>(r)];
            const SyntheticRecord& truth = records[static_cast<std::size_t>(3 - r)];
            // Ascending q1: record 4 (q1 = 1000) first.
            EXPECT_EQ(fit.recordNumber, 4 - r);
            EXPECT_EQ(fit.readIndex, 4 - r);
            EXPECT_NEAR(fit.q1, truth.q1, 1e-5 * truth.q1);  // single-precision sums
            EXPECT_NEAR(fit.q2, format == RawFormat::Legacy ? 0.0 : truth.q2, 1e-5 * truth.q2);
            EXPECT_NEAR(fit.frequencyHz, 2000.0 - 2.0, 0.02);
            EXPECT_NEAR(fit.t2StarMs, 150.0, 3.0);
            EXPECT_NEAR(fit.e0, truth.fid1.e0Nv, 0.01 * truth.fid1.e0Nv);
            EXPECT_NEAR(fit.e0FirstPass, fit.e0, 1e-9);
            EXPECT_NEAR(fit.fid2E0, truth.fid2.e0Nv, 0.01 * truth.fid2.e0Nv);
            EXPECT_NEAR(fit.fid2E0Fid1Length, fit.fid2E0, 1e-9);
            const double offsets = format == RawFormat::Legacy ? 15.0 : 15.0;
            EXPECT_NEAR(fit.phaseDeg, expectedPhase(30.0, offsets, 2.0, truth.header, 2000.0), 0.5);
            EXPECT_EQ(fit.noiseNv, 0.0);
            EXPECT_EQ(fit.auxA, format == RawFormat::Legacy ? 0.0 : truth.auxA);
            // Mean modulus over the 100 window samples: e0 (1 - q^P) / (P (1 - q)).
            const double q = std::exp(-2.0 / 150.0);
            EXPECT_NEAR(fit.meanFid1Nv, truth.fid1.e0Nv * (1 - std::pow(q, 100)) / (100 * (1 - q)),
                        0.002 * truth.fid1.e0Nv);
            ASSERT_EQ(fit.fittedCurve.size(), 100u);
            EXPECT_DOUBLE_EQ(fit.fittedCurve[0], fit.e0);
            EXPECT_NEAR(fit.fittedCurve[50], fit.e0 * std::exp(-100.0 / fit.t2StarMs), 1e-9);
            ASSERT_EQ(fit.processedSignal.size(), 100u);
            EXPECT_NEAR(fit.processedSignal[50], truth.fid1.e0Nv * std::exp(-100.0 / 150.0),
                        0.02 * truth.fid1.e0Nv);
        }
    }
}

TEST_F(Processing, PhaseCorrectionOverDeadTimeAndPulse) {
    // h3 = 80 sixteenths (10 ms) and h2 = 20 samples (40 ms) at f - f0 = -2 Hz turn the
    // phase by -360 * 2 Hz * 0.05 s = -36 degrees; offsets 10 + 5 degrees.
    std::vector<SyntheticRecord> records = typicalSounding();
    for (auto& r : records) r.header[3] = 80;
    writeSounding(base_, RawFormat::DotZero, records, {1, 2, 3, 4});
    ProcessingParameters p;
    p.filter = -2.0;
    ProcessingOutcome out = run(p);
    ASSERT_EQ(out.sounding.count, 4);
    for (const RecordFit& fit : out.sounding.records) {
        EXPECT_NEAR(fit.phaseDeg, 30.0 - 15.0 - 36.0, 0.5);
    }
}

TEST_F(Processing, NoiseAndPowerLineHum) {
    // f0 = 2025 Hz, a 20 nV line at 2050 Hz (41 x 50 Hz) on every signal, then the same
    // with uniform noise of +-30 nV (17.3 nV standard deviation per component); three
    // notch passes. The noise-free run shows what the filters do to the line itself; the
    // noisy run must stay within 6 standard deviations (Cramer-Rao bound of the 101-sample
    // window) of it: the fit is least squares and the frequency search a periodogram, and
    // over 100 noise draws their spread was 0.9 to 1.4 times the bound.
    struct Case {
        const char* name;
        double filter;
        double e0Rel, t2Rel, fHz, phaseDeg;  // allowed effect of the filters, noise-free
    };
    const Case cases[] = {
        // RC 2 ms: the notch takes up to 1.5 % of the decay (see the notch tests); the
        // line's residue after three passes is below 1 %.
        {"RC 2 ms and notch", -2.0, 0.02, 0.03, 0.02, 0.5},
        // Band-pass 10 Hz: B damps the wings of the line (2 % of e0), and the edge repair
        // blends the unfiltered first 20 samples (40 ms) back in, hum included, which is
        // where the fit weighs most: up to 6 % of e0 and 10 % of T2* for the weakest record.
        {"band-pass 10 Hz and notch", 10.0, 0.07, 0.10, 0.1, 5.0},
    };
    const double f0 = 2025.0;
    const Hum hum{20.0, 2050.0, 40.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessingParameters p;
        p.filter = c.filter;
        p.notchOn = true;
        writeSounding(base_, RawFormat::DotZero, typicalSounding(f0, 0.0, hum), {1, 2, 3, 4});
        const ProcessingOutcome clean = run(p);
        writeSounding(base_, RawFormat::DotZero, typicalSounding(f0, 30.0, hum), {1, 2, 3, 4});
        const ProcessingOutcome noisy = run(p);
        ASSERT_EQ(clean.sounding.count, 4);
        ASSERT_EQ(noisy.sounding.count, 4);
        const double dt = 4000.0 / f0;
        const double phase = expectedPhase(30.0, 15.0, 2.0, makeHeader(500, 500, 500), f0);
        for (std::size_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            const RecordFit& a = clean.sounding.records[r];
            const RecordFit& b = noisy.sounding.records[r];
            const double e0 = 100.0 * static_cast<double>(4 - r);  // ascending q1
            EXPECT_NEAR(a.e0, e0, c.e0Rel * e0);
            EXPECT_NEAR(a.t2StarMs, 150.0, c.t2Rel * 150.0);
            EXPECT_NEAR(a.frequencyHz, f0 - 2.0, c.fHz);
            EXPECT_NEAR(a.phaseDeg, phase, c.phaseDeg);
            const auto sd = cramerRao(e0, 150.0, dt, 101, 30.0 / std::sqrt(3.0));
            EXPECT_NEAR(b.e0, a.e0, 6 * sd[0]);
            EXPECT_NEAR(b.t2StarMs, a.t2StarMs, 6 * sd[1]);
            EXPECT_NEAR(b.frequencyHz, a.frequencyHz, 6 * sd[2]);
            // The correction over the 40 ms pulse adds 360 * 0.04 s per Hz of error.
            EXPECT_NEAR(b.phaseDeg, a.phaseDeg, 6 * (sd[3] + 14.4 * sd[2]));
            // Mean modulus of the filtered noise record: the noise (filtered) and what is
            // left of the line; more than zero, less than the raw noise's 23 nV.
            EXPECT_GT(b.noiseNv, 2.0);
            EXPECT_LT(b.noiseNv, 23.0);
        }
    }
}

TEST(WindowSamples, NeverBelow21NorIntoTheLast30Ms) {
    struct Case {
        int windowMs, fid1, fid2;
        float dt;
        int expected;
    };
    const Case cases[] = {
        {200, 500, 500, 2.0f, 100},   // window fits
        {1000, 300, 0, 2.0f, 284},    // tmax 598 ms: cut to 568 ms
        {200, 100, 300, 2.0f, 100},   // the longer FID counts
        {200, 60, 0, 2.0f, 44},       // tmax 118 ms: 88 ms
        {200, 10, 0, 2.0f, 21},       // tmax at least 50 ms: 20 ms is 10 samples -> 21
        {200, -5, -9, 2.0f, 21},
        {100, 500, 0, 1.92f, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowMs << " " << c.fid1 << " " << c.fid2);
        RecordHeader h = makeHeader(0, c.fid1, c.fid2);
        const int W = windowSamples(c.windowMs, h, c.dt);
        EXPECT_EQ(W, c.expected);
        EXPECT_GE(W, 21);
        const float tmax = static_cast<float>(std::max(c.fid1, c.fid2) - 1) * c.dt;
        if (tmax - 30.0f >= 21 * c.dt) {
            EXPECT_LE(static_cast<float>(W) * c.dt, tmax - 30.0f);
        }
    }
}

}  // namespace
}  // namespace mrs::inversion
