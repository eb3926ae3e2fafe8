#include "mrs/inversion/sounding_processing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/inversion/processing_files.h"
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

TEST_F(Processing, BlacklistIsReadThenRewritten) {
    std::vector<SyntheticRecord> records = typicalSounding();
    writeSounding(base_, RawFormat::DotZero, records, {1, 2, 3, 4});
    // Line k + 1 belongs to record k. "Bad" anywhere in the first 11 characters excludes;
    // a 'b' from character 12 on does not; lines beyond the records are ignored.
    writeText(base_ + ".qbl",
              "qualite  record    q(A-ms)   E(nV)   T2(ms)    freq(Hz)   phase(degr)\n"
              "good       1\n"
              "  x  Bad   2\n"
              "good       b3\n"
              "bad        4\n"
              "bad        5\n"
              "bad        6\n");
    ProcessingParameters p;
    p.filter = -2.0;
    ProcessingOutcome out = run(p);
    const Sounding& s = out.sounding;
    ASSERT_EQ(s.records.size(), 4u);
    EXPECT_EQ(s.count, 2);
    // In use, ascending q1: records 3 (q1 = 2000) and 1 (4000); then 2 and 4 behind.
    EXPECT_EQ(s.records[0].recordNumber, 3);
    EXPECT_EQ(s.records[1].recordNumber, 1);
    EXPECT_EQ(s.records[2].recordNumber, 2);
    EXPECT_EQ(s.records[3].recordNumber, 4);
    EXPECT_TRUE(s.records[2].blacklisted);
    EXPECT_EQ(s.records[2].q1, 0.0);
    EXPECT_EQ(s.records[2].q2, 0.0);
    EXPECT_NEAR(s.records[2].q1Read, 3000.0, 0.1);

    std::istringstream qbl(read(".qbl"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(qbl, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(0, 12), "good       1");
    EXPECT_EQ(lines[2].substr(0, 10), "bad      2");
    EXPECT_EQ(lines[3].substr(0, 12), "good       3");
    EXPECT_EQ(lines[4].substr(0, 10), "bad      4");
    EXPECT_NE(lines[2].find(" 3000.00 "), std::string::npos);  // q1 as read

    // The stacked-signal file holds only the records in use.
    std::istringstream qid(read(".qid"));
    std::getline(qid, line);
    EXPECT_EQ(line, " 100");
    std::getline(qid, line);
    EXPECT_EQ(std::count(line.begin(), line.end(), '.'), 3);  // n + 1 = 3 offsets
}

TEST_F(Processing, RecordsWithoutEnoughSamplesOrPulseMoment) {
    std::vector<SyntheticRecord> records = typicalSounding();
    // Record 2: FID1 of 21 lines (20 usable samples). Record 3: no sample lines at all
    // (t9 = 0: no samples, no pulse moment). Record 4: the same q1 as record 1.
    records[1].header[4] = 21;
    records[2].sampleLines = 0;
    records[3].q1 = records[0].q1;
    writeSounding(base_, RawFormat::DotZero, records, {1, 2, 3, 4});
    ProcessingParameters p;
    p.filter = 10.0;
    ProcessingOutcome out = run(p);
    const Sounding& s = out.sounding;
    ASSERT_EQ(s.records.size(), 4u);
    EXPECT_EQ(s.count, 3);
    const RecordFit* shortFid = nullptr;
    for (const RecordFit& r : s.records) {
        if (r.recordNumber == 2) shortFid = &r;
        EXPECT_GE(r.t2StarMs, 20.0);
        EXPECT_LE(r.t2StarMs, 1000.0);
    }
    ASSERT_NE(shortFid, nullptr);
    EXPECT_EQ(shortFid->e0, 0.0);
    EXPECT_EQ(shortFid->t2StarMs, 100.0);
    EXPECT_EQ(shortFid->frequencyHz, 2000.0);
    EXPECT_EQ(shortFid->meanFid1Nv, 0.0);
    EXPECT_GT(shortFid->q1, 0.0);  // stays in the sounding
    // Record 3 without a pulse moment is behind the records in use.
    EXPECT_EQ(s.records[3].recordNumber, 3);
    EXPECT_EQ(s.records[3].q1, 0.0);
    // Records 1 and 4 share q1 = 4000 and both stay, after record 2 (q1 = 3000).
    EXPECT_EQ(s.records[0].recordNumber, 2);
    EXPECT_EQ(s.records[1].q1, s.records[2].q1);
}

TEST_F(Processing, DamagedRecordsAreSkippedOrLimitedWithAMessage) {
    std::vector<SyntheticRecord> records = typicalSounding();
    records.push_back(records[0]);
    records.push_back(records[1]);
    records.push_back(records[2]);
    writeSounding(base_, RawFormat::Dotted, records, {1, 2, 3, 4, 5, 6, 7});
    // 2: empty; 3: binary; 4: cut in the middle of a sample line; 5: a token of 100 digits;
    // 6: header counts negative and in the millions; 7: currents that overflow.
    writeText(base_ + ".2", "");
    writeText(base_ + ".3", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    std::string cut = testing::recordText(RawFormat::Dotted, records[3]);
    cut.resize(cut.size() / 2);
    cut.resize(cut.rfind(' '));
    writeText(base_ + ".4", cut);
    std::string longToken = testing::recordText(RawFormat::Dotted, records[4]);
    longToken.replace(longToken.find("\n", longToken.find("\n") + 1) + 1, 1, std::string(100, '7'));
    writeText(base_ + ".5", longToken);
    SyntheticRecord wild = records[5];
    wild.header.h = {-40, 224, 20, 0, 4'000'000, 16, 20, 0, -3, 0, 9'999'999};
    wild.sampleLines = 50;
    writeText(base_ + ".6", testing::recordText(RawFormat::Dotted, wild));
    std::string overflow = testing::recordText(RawFormat::Dotted, records[6]);
    const std::size_t line3 = overflow.find("\n", overflow.find("\n") + 1) + 1;
    const std::size_t current = overflow.find(' ', overflow.find(' ', overflow.find(' ', line3) + 1) + 1) + 1;
    overflow.replace(current, overflow.find(' ', current) - current, "1e60");
    writeText(base_ + ".7", overflow);

    ProcessingParameters p;
    p.filter = 10.0;
    p.notchOn = true;
    ProcessingOutcome out = run(p);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(scan_.count, 4);  // 1, 4, 6 and 7; 2, 3 and 5 are skipped
    EXPECT_EQ(scan_.skipped.size(), 3u);
    std::string all;
    for (const std::string& w : out.warnings) all += w + "\n";
    EXPECT_NE(all.find("site.2: empty record file"), std::string::npos) << all;
    EXPECT_NE(all.find("site.3: not a text record file"), std::string::npos) << all;
    EXPECT_NE(all.find("site.5: token longer than 64 characters"), std::string::npos) << all;
    EXPECT_NE(all.find("site.4: the file ends inside its sample lines"), std::string::npos) << all;
    EXPECT_NE(all.find("site.6: sample counts of the record header outside 0..500"),
              std::string::npos) << all;
    EXPECT_NE(all.find("site.7: pulse moment out of range"), std::string::npos) << all;
    const Sounding& s = out.sounding;
    ASSERT_EQ(s.records.size(), 4u);
    EXPECT_EQ(s.count, 3);  // record 7 lost its pulse moment
    for (const RecordFit& r : s.records) {
        EXPECT_TRUE(std::isfinite(r.e0));
        EXPECT_TRUE(std::isfinite(r.phaseDeg));
        EXPECT_GE(r.t2StarMs, 20.0);
        EXPECT_LE(r.t2StarMs, 1000.0);
    }
}

// Inside a sounding: a record of words only is skipped with a warning, as an empty one is;
// a sample that is not a finite number reads as 0 with a warning naming file and line.
TEST_F(Processing, JunkRecordsAndNonFiniteSamplesAreNamed) {
    std::vector<SyntheticRecord> records = typicalSounding();
    writeSounding(base_, RawFormat::Dotted, records, {1, 2, 3, 4});
    writeText(base_ + ".2", "transfer error\nno data\n");
    std::string nan = testing::recordText(RawFormat::Dotted, records[2]);
    const std::size_t line4 = nan.find('\n', nan.find('\n', nan.find('\n') + 1) + 1) + 1;
    const std::size_t noise = nan.find_first_not_of(' ', nan.find(' ', nan.find_first_not_of(' ', line4)));
    nan.replace(noise, nan.find(' ', noise) - noise, "nan");
    writeText(base_ + ".3", nan);
    ProcessingParameters p;
    p.filter = -2.0;
    ProcessingOutcome out = run(p);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.sounding.records.size(), 3u);
    std::string all;
    for (const std::string& w : out.warnings) all += w + "\n";
    EXPECT_NE(all.find(base_ + ".2: no number in the record file; record skipped"), std::string::npos) << all;
    EXPECT_NE(all.find(base_ + ".3, line 4: 'nan' is not a finite number, read as 0\n"),
              std::string::npos) << all;
}

// The outputs are written as one set; temporaries that a killed run of this data set left
// (of a process that has ended) are removed, those of a running process are not.
TEST_F(Processing, TemporariesOfAKilledRunAreRemoved) {
    writeSounding(base_, RawFormat::Dotted, typicalSounding(), {1, 2, 3, 4});
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string stale = base_ + ".qid.tmp" + std::to_string(ended) + "-4";
    const std::string running = base_ + ".f2.tmp" + std::to_string(::getpid()) + "-9";
    writeText(stale, "half a file");
    writeText(running, "being written");
    ProcessingParameters p;
    p.filter = -2.0;
    ASSERT_EQ(run(p).error, "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(base_ + ".qid"));
}

TEST_F(Processing, HeadersThatCannotSizeTheTablesStopTheRun) {
    RecordHeader h = makeHeader(500, 500, 500);
    ProcessingParameters p;
    struct Case {
        double f0;
        RecordHeader header;
        int W;
        const char* message;
    };
    RecordHeader huge = h;
    huge[4] = 2'000'000;
    const Case cases[] = {
        {0.0, h, 100, "reference frequency of the records (0 Hz) is not a positive number"},
        {-2000.0, h, 100, "is not a positive number"},
        {NAN, h, 100, "is not a positive number"},
        {2000.0, huge, 100, "sample counts of the record header exceed 16384 samples"},
        {2000.0, h, 1'000'000, "processing window of 1000000 samples is outside 1..16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProcessingOutcome out = processSounding(base_, RawFormat::DotZero, 4, c.f0, c.header, p, c.W);
        EXPECT_NE(out.error.find(c.message), std::string::npos) << out.error;
        EXPECT_FALSE(fs::exists(base_ + ".qbl"));
    }
}

// Through the scan: a skipped file is named once (the scan and the reader both meet it), and
// a last record whose header cannot size the tables stops the data set naming that file.
TEST_F(Processing, ScannedDataSetNamesSkippedFilesOnceAndTheHeaderSource) {
    std::vector<SyntheticRecord> records = typicalSounding();
    records.push_back(records[0]);
    writeSounding(base_, RawFormat::Dotted, records, {1, 2, 3, 4, 6});
    writeText(base_ + ".5", "");
    scan_ = scanDataSet(base_);
    ProcessingParameters p;
    const int W = windowSamples(p.windowMs, scan_.header, sampleIntervalMs(scan_.f0));
    ProcessingOutcome out = processDataSet(dataSetPathsOfBase(base_), scan_, p, W);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(std::count_if(out.warnings.begin(), out.warnings.end(),
                            [](const std::string& w) {
                                return w.find("site.5: empty record file") != std::string::npos;
                            }),
              1);

    SyntheticRecord huge = records[4];
    huge.header[4] = 2'000'000;
    huge.sampleLines = 10;
    writeText(base_ + ".6", testing::recordText(RawFormat::Dotted, huge));
    scan_ = scanDataSet(base_);
    out = processDataSet(dataSetPathsOfBase(base_), scan_, p, 100);
    EXPECT_NE(out.error.find(base_ + ".6: sample counts of the record header exceed 16384"),
              std::string::npos) << out.error;
}

// Records of an absurd reference frequency: the phase correction over the pulse grows to
// some 1e35 degrees, which still wraps into -180..180, and the frequency is named.
TEST_F(Processing, AbsurdReferenceFrequencyWrapsThePhaseAndIsNamed) {
    writeSounding(base_, RawFormat::Dotted, typicalSounding(), {1, 2, 3, 4});
    for (int n = 1; n <= 4; ++n) {
        std::string text = read("." + std::to_string(n));
        text.replace(0, text.find(' '), "1e-30");
        writeText(base_ + "." + std::to_string(n), text);
    }
    ProcessingOutcome out = run(ProcessingParameters{});
    ASSERT_EQ(out.error, "");
    ASSERT_EQ(out.sounding.records.size(), 4u);
    for (const RecordFit& r : out.sounding.records) {
        EXPECT_GE(r.phaseDeg, -180.0);
        EXPECT_LE(r.phaseDeg, 180.0);
    }
    ASSERT_FALSE(out.warnings.empty());
    EXPECT_EQ(out.warnings[0].rfind("reference frequency of the records 1e-30 Hz is outside the "
                                    "instrument's range 500..5000 Hz", 0),
              0u) << out.warnings[0];

    writeSounding(base_, RawFormat::Dotted, typicalSounding(4999.0), {1, 2, 3, 4});
    EXPECT_TRUE(run(ProcessingParameters{}).warnings.empty());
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
