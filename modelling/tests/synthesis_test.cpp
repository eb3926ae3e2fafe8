#include "mrs/modelling/synthesis.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/modelling/model_settings.h"
#include "mrs/record_file.h"
#include "test_kernels.h"

namespace mrs::modelling {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

struct Fixture {
    KernelMatrix matrix = testing::integerMatrix();
    WaterModel model;
    std::vector<double> q;
    RecordHeader header = headerFromTiming(SoundingTiming{}, 2000);
    LayerKernel kernel;
    SynthesisInput in;

    explicit Fixture(WaterModel m, int n = 6) : model(std::move(m)), q(pulseMoments(n, 9000)) {
        kernel = layerKernel(matrix, model, q);
        in.model = &model;
        in.kernel = &kernel;
        in.q = q;
        in.header = header;
        in.larmorHz = 2000;
        in.loopType = 1;
    }
    SynthesisOutput run(std::uint32_t seed = 1) const {
        NoiseSource noise(seed);
        return synthesizeRecords(in, noise);
    }
};

const WaterModel kTwoLayers{{{10, 30, 0.3, 0.2, 0, 0.5}, {40, 60, 0.1, 0.08, 2.0, 1.5}}};

TEST(NoiseDraws, UniformInMinusBToJustBelowB) {
    // r = 0 gives -b, r = 9999 gives 0.9998 b; 400000 draws reach both ends.
    NoiseSource noise(42);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 400000; ++i) {
        const double d = noise.draw(10.0);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_DOUBLE_EQ(lo, -10.0);
    EXPECT_DOUBLE_EQ(hi, 9.998);
}

TEST(NoiseDraws, OrderInARecordFidsFirstThenTheNoiseRecord) {
    Fixture f(WaterModel{{{10, 30, 0.0, 0.2, 0, 0.5}}}, 4);
    f.in.randomAmplitudeNv = 10;
    const SynthesisOutput out = f.run(7);
    NoiseSource replay(7);
    const SyntheticRecord& r = out.records[0];
    const auto rows = static_cast<std::size_t>(r.sampleLines());
    for (std::size_t m = 0; m < rows; ++m) {
        EXPECT_EQ(r.columns[kFid1Re][m], replay.draw(10));
        EXPECT_EQ(r.columns[kFid1Im][m], replay.draw(10));
        EXPECT_EQ(r.columns[kFid2Re][m], replay.draw(10));
        EXPECT_EQ(r.columns[kFid2Im][m], replay.draw(10));
    }
    for (std::size_t m = 0; m < rows; ++m) {
        EXPECT_EQ(r.columns[kNoiseRe][m], replay.draw(10));
        EXPECT_EQ(r.columns[kNoiseIm][m], replay.draw(10));
    }
    // Every noise sample of every record within [-b, 0.9998 b].
    for (const SyntheticRecord& rec : out.records) {
        for (int c : {kNoiseRe, kNoiseIm, kFid1Re, kFid1Im, kFid2Re, kFid2Im}) {
            for (double v : rec.columns[static_cast<std::size_t>(c)]) {
                EXPECT_GE(v, -10.0);
                EXPECT_LE(v, 9.998);
            }
        }
    }
}

TEST(Synthesis, DryModelGivesZeroFidsAndTheCurrentsOfThePulseMoments) {
    Fixture f(WaterModel{{{5, 50, 0.0, 0.2, 0, 0.5}, {60, 80, 0.0, 0.1, 0, 0.5}}});
    const SynthesisOutput out = f.run();
    ASSERT_EQ(out.records.size(), 6u);
    for (std::size_t k = 0; k < out.records.size(); ++k) {
        const SyntheticRecord& r = out.records[k];
        EXPECT_EQ(r.sampleLines(), 120);
        for (int c : {kNoiseRe, kNoiseIm, kFid1Re, kFid1Im, kFid2Re, kFid2Im, kEchoRe, kEchoIm,
                      kPulse1Im, kPulse2Im}) {
            for (double v : r.columns[static_cast<std::size_t>(c)]) ASSERT_EQ(v, 0.0) << c;
        }
        // 20 rows of current in each pulse; the reader's integration q = dt |sum| 15/16
        // 150/4096 gives q back.
        double sum1 = 0, sum2 = 0;
        for (int m = 0; m < r.sampleLines(); ++m) {
            const double i1 = r.columns[kPulse1Re][static_cast<std::size_t>(m)];
            const double i2 = r.columns[kPulse2Re][static_cast<std::size_t>(m)];
            EXPECT_EQ(i1 != 0, m < 20) << m;
            EXPECT_EQ(i2 != 0, m < 20) << m;
            sum1 += i1;
            sum2 += i2;
        }
        EXPECT_NEAR(2.0 * sum1 * kUncalibratedCurrentScale, f.q[k], 1e-9 * f.q[k]);
        EXPECT_NEAR(2.0 * sum2 * kUncalibratedCurrentScale, f.q[k], 1e-9 * f.q[k]);
    }
}

TEST(Synthesis, EnvelopesStartAtTheForwardAmplitudesAndDecay) {
    Fixture f(kTwoLayers);
    const Amplitudes a = forwardModel(f.model, f.kernel, f.header, 2000);
    const SynthesisOutput out = f.run();
    for (std::size_t k = 0; k < out.records.size(); ++k) {
        const auto& c = out.records[k].columns;
        // Row 0 is t = 0: FID1 = E1, FID2 = -E2 (opposite phase).
        EXPECT_NEAR(c[kFid1Re][0], a.e1[k].real(), 1e-9);
        EXPECT_NEAR(c[kFid1Im][0], a.e1[k].imag(), 1e-9);
        EXPECT_NEAR(c[kFid2Re][0], -a.e2[k].real(), 1e-9);
        EXPECT_NEAR(c[kFid2Im][0], -a.e2[k].imag(), 1e-9);
    }
    // One layer without frequency offset: the modulus decays with T2*, the phase stays.
    Fixture one(WaterModel{{{10, 30, 0.3, 0.2, 0, 0.5}}});
    const SynthesisOutput oneOut = one.run();
    const auto& c = oneOut.records[3].columns;
    const std::complex<double> z0(c[kFid1Re][0], c[kFid1Im][0]);
    for (std::size_t m : {10u, 50u, 119u}) {
        const std::complex<double> z(c[kFid1Re][m], c[kFid1Im][m]);
        EXPECT_NEAR(std::abs(z), std::abs(z0) * std::exp(-2.0 * m / 200.0), 1e-9 * std::abs(z0));
        EXPECT_NEAR(std::arg(z), std::arg(z0), 1e-12);
    }
    // A layer 2 Hz off turns by -2 pi 2 Hz t: after 10 samples (20 ms) by -0.08 pi.
    Fixture shifted(WaterModel{{{10, 30, 0.3, 0.2, 2.0, 0.5}}});
    const SynthesisOutput shiftedOut = shifted.run();
    const auto& s = shiftedOut.records[3].columns;
    const std::complex<double> s0(s[kFid1Re][0], s[kFid1Im][0]), s10(s[kFid1Re][10], s[kFid1Im][10]);
    EXPECT_NEAR(std::arg(s10 / s0), -2 * kPi * 2.0 * 0.020, 1e-12);
}

TEST(Synthesis, ManualSignalReplacesTheModelInBothFids) {
    Fixture f(kTwoLayers);
    f.in.manualSignal = true;
    f.in.options.v = {1, 100, 150, 30, 1.0, 2050, 0, 50};
    const SynthesisOutput out = f.run();
    const SyntheticRecord& r = out.records[2];
    EXPECT_EQ(r.frequencyHz, 2050);
    const double dt = 4000.0 / 2050;
    EXPECT_DOUBLE_EQ(r.dtMs, dt);
    for (std::size_t m : {0u, 7u, 60u}) {
        const double t = m * dt / 1000;
        const std::complex<double> expected =
            std::polar(100 * std::exp(-t / 0.150), 30 * 0.017453277777777776 - 2 * kPi * 1.0 * t);
        EXPECT_NEAR(r.columns[kFid1Re][m], expected.real(), 1e-9);
        EXPECT_NEAR(r.columns[kFid1Im][m], expected.imag(), 1e-9);
        EXPECT_EQ(r.columns[kFid2Re][m], r.columns[kFid1Re][m]);
        EXPECT_EQ(r.columns[kFid2Im][m], r.columns[kFid1Im][m]);
    }
}

TEST(Synthesis, SameSeedSameRecordsOtherSeedOtherNoise) {
    Fixture f(kTwoLayers);
    f.in.randomAmplitudeNv = 20;
    const auto text = [&](std::uint32_t seed) { return formatSyntheticRecord(f.run(seed).records[4]); };
    EXPECT_EQ(text(11), text(11));
    EXPECT_NE(text(11), text(12));
}

TEST(Synthesis, RecordsLongerThanAFileMayHoldAreRefused) {
    Fixture f(kTwoLayers);
    f.in.header[4] = kMaxSignalSamples + 1;
    const SynthesisOutput out = f.run();
    EXPECT_TRUE(out.records.empty());
    EXPECT_NE(out.error.find("longer than"), std::string::npos);
}

class FileNoise : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: ctest runs the tests of a program in parallel.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("file_noise_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // A noise record set: noise file P<j>.0<k> holding a value in every column.
    void writeNoiseRecord(const std::string& base, int k, double value, double humNv = 0) {
        SyntheticRecord r;
        r.frequencyHz = 2000;
        r.header = headerFromTiming(SoundingTiming{}, 2000);
        r.dtMs = 2;
        r.resize(120);
        for (int m = 0; m < 120; ++m) {
            const double t = m * 0.002;
            // A 2050 Hz harmonic (41 x 50 Hz) seen at an offset of 50 Hz from f0.
            const std::complex<double> hum = std::polar(humNv, -2 * kPi * 50.0 * t);
            for (int c : {kNoiseRe, kFid1Re, kFid2Re}) r.columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)] = value + hum.real();
            for (int c : {kNoiseIm, kFid1Im, kFid2Im}) r.columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)] = -value + hum.imag();
        }
        std::string error;
        ASSERT_TRUE(writeSyntheticRecord(base, k, r, &error)) << error;
    }
    fs::path dir_;
};

TEST_F(FileNoise, AveragedOverTheAnnouncedFilesAndScaled) {
    // Set "noise.inp": files noise1.01 .. noise1.06 exist, noise2.0k are missing.
    const std::string prefix = (dir_ / "noise").string();
    for (int k = 1; k <= 6; ++k) writeNoiseRecord(prefix + "1", k, 8.0 * k);
    Fixture f(WaterModel{{{10, 30, 0.0, 0.2, 0, 0.5}}});
    f.in.attenuation = 0.5;
    f.in.noisePath = prefix + ".inp";
    f.in.fileCount = 2;
    const SynthesisOutput out = f.run();
    ASSERT_EQ(out.records.size(), 6u);
    for (int k = 1; k <= 6; ++k) {
        const auto& c = out.records[static_cast<std::size_t>(k - 1)].columns;
        // 0.5 x 8k / 2 files announced, one found.
        EXPECT_DOUBLE_EQ(c[kNoiseRe][5], 2.0 * k);
        EXPECT_DOUBLE_EQ(c[kFid1Im][119], -2.0 * k);
        EXPECT_DOUBLE_EQ(c[kFid2Re][0], 2.0 * k);
        EXPECT_EQ(c[kPulse1Im][0], 0.0);
    }
    ASSERT_EQ(out.missingNoiseFiles.size(), 6u);
    EXPECT_EQ(out.missingNoiseFiles[0], prefix + "2.01");
}

TEST_F(FileNoise, NotchTakesThePowerLineOutOfTheRecordedNoise) {
    const std::string prefix = (dir_ / "hum").string();
    writeNoiseRecord(prefix + "1", 1, 0.0, 100.0);
    Fixture f(WaterModel{{{10, 30, 0.0, 0.2, 0, 0.5}}}, 4);
    f.in.attenuation = 1.0;
    f.in.noisePath = prefix + ".inp";
    const double withoutNotch = std::abs(f.run().records[0].columns[kFid1Re][40]);
    f.in.notch = true;
    const SynthesisOutput out = f.run();
    const auto& c = out.records[0].columns;
    double worst = 0;
    for (std::size_t m = 0; m < 119; ++m) worst = std::max(worst, std::hypot(c[kFid1Re][m], c[kFid1Im][m]));
    EXPECT_GT(withoutNotch, 10.0);
    EXPECT_LT(worst, 1.0) << "100 nV of hum left at " << worst << " nV";
}

}  // namespace
}  // namespace mrs::modelling
