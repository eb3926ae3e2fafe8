// Appraisal of inversions: calibration of the bands against the scatter of independent noise,
// their shrinking with the noise, repeatability, the depth of investigation and the file.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "mrs/appraisal_file.h"
#include "mrs/file_io.h"
#include "mrs/inversion/appraisal.h"
#include "mrs/inversion/layer_kernel.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/results_file.h"
#include "synthetic_inversion.h"
#include "synthetic_records.h"

using namespace mrs;
using namespace mrs::inversion;
namespace fs = std::filesystem;

namespace {

// The truth of the synthetic soundings: a dry host with an aquifer, one T2* and T1 for all
// water, so that every record's FID is a single exponential.
struct Truth {
    std::vector<double> topM = {0.0, 10.0, 40.0};
    std::vector<double> bottomM = {10.0, 40.0, 150.0};
    std::vector<double> w = {0.03, 0.25, 0.03};
    double t2StarMs = 200.0;
    double t1Ms = 400.0;

    // Thickness-weighted mean water content over [top, bottom], %.
    double meanPercent(double top, double bottom) const {
        double sum = 0.0;
        for (std::size_t k = 0; k < w.size(); ++k) {
            const double overlap = std::min(bottom, bottomM[k]) - std::max(top, topM[k]);
            if (overlap > 0) sum += overlap * w[k];
        }
        return 100.0 * sum / (bottom - top);
    }
    // True when [top, bottom] and its neighbourhood of `margin` m lie in one layer.
    bool uniformAround(double top, double bottom, double margin) const {
        for (std::size_t k = 0; k < w.size(); ++k) {
            if (top - margin >= topM[k] && bottom + margin <= bottomM[k]) return true;
        }
        return false;
    }
};

class Appraise : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_appraisal_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        base_ = (dir_ / "site").string();
        matrixPath_ = (dir_ / "m100.mrm").string();
        matrix_ = mrs::testing::makeLoopKernel({});
        mrs::testing::writeMatrix(matrixPath_, matrix_);
        p_.matrixPath = matrixPath_;
        p_.dataPath = base_ + ".inp";
        p_.layers = 12;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Record files of the truth with uniform noise of the given half width (nV).
    void writeRecords(double noiseNv, std::uint64_t seed, int n = 16) {
        const std::vector<double> q = mrs::testing::logSpaced(50.0, 8000.0, n);
        LayerGeometry g;
        g.topM = truth_.topM;
        g.bottomM = truth_.bottomM;
        const LayerKernel G = integrateLayerKernel(matrix_, kernelAmplitudes(matrix_), q, g);
        const RecordHeader h = mrs::testing::makeHeader(200, 200, 200);
        const double tauMs = recoveryDelayMs(h, sampleIntervalMs(2000.0));
        std::vector<mrs::testing::SyntheticRecord> records;
        std::vector<int> numbers;
        for (int r = 0; r < n; ++r) {
            double e0 = 0.0;
            for (int k = 0; k < G.cols(); ++k) e0 += G.at(r, k) * truth_.w[static_cast<std::size_t>(k)];
            mrs::testing::SyntheticRecord rec;
            rec.header = h;
            rec.fid1 = {e0, truth_.t2StarMs, 1.5, 20.0};
            rec.fid2 = {e0 * (1.0 - std::exp(-tauMs / truth_.t1Ms)), truth_.t2StarMs, 1.5, 20.0};
            rec.q1 = rec.q2 = q[static_cast<std::size_t>(r)];
            rec.noiseNv = noiseNv;
            rec.seed = seed * 1000 + static_cast<std::uint64_t>(r + 1);
            records.push_back(rec);
            numbers.push_back(r + 1);
        }
        mrs::testing::writeSounding(base_, RawFormat::Dotted, records, numbers);
    }

    void useLayeredTruth();

    RunReport invert() {
        RunReport report;
        RunParameters p = p_;
        EXPECT_EQ(runInversion(p, {}, &report), ErrorCode::None) << report.detail;
        ranWith_ = p;
        return report;
    }

    Appraisal appraise(const RunReport& report, int runs, std::uint64_t seed = 1,
                       int threads = 0, AppraisalMethod method = AppraisalMethod::ParametricBootstrap) {
        AppraisalOptions o;
        o.runs = runs;
        o.seed = seed;
        o.threads = threads;
        o.method = method;
        const RunAppraisal a = appraiseRun(ranWith_, report, o);
        EXPECT_EQ(a.outcome.errorCode, 0) << a.outcome.detail;
        return a.outcome.appraisal;
    }

    fs::path dir_;
    std::string base_, matrixPath_;
    KernelMatrix matrix_;
    RunParameters p_, ranWith_;
    Truth truth_;
};

// The truth on the layers of the inversion itself (5 layers: 0-1, 1-7.4, 7.4-20.3,
// 20.3-55.4, 55.4-150 m), an aquifer of 25 % in a host of 5 %: every layer can be resolved,
// so what the band has to cover is the noise, not the discretisation.
void Appraise::useLayeredTruth() {
    p_.layers = 5;
    const LayerGeometry g = automaticLayers(p_.layers, matrix_.maxDepthM());
    truth_.topM = g.topM;
    truth_.bottomM = g.bottomM;
    truth_.w = {0.05, 0.05, 0.25, 0.25, 0.05};
}

// Well resolved: above the depth of investigation, band narrower than half its median.
bool wellResolved(const Appraisal& a, const LayerAppraisal& l) {
    return l.bottomM <= a.depthOfInvestigationM &&
           l.waterPercent.p95 - l.waterPercent.p05 < 0.5 * l.waterPercent.median;
}

double sampleSd(const std::vector<double>& v) {
    double mean = 0.0, sum = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    for (double x : v) sum += (x - mean) * (x - mean);
    return std::sqrt(sum / static_cast<double>(v.size() - 1));
}

// Calibration on a handful of noise seeds (the wide run is bench/appraisal_bench), at 20 nV
// and 2 nV: the band's width must match the scatter of the inverted water content over
// independent noise (a 90 % band of a normal error is 3.29 standard deviations wide), and
// the 90 % bands of well-resolved layers must hold the truth in most cases: at 0.85, the
// fraction of some 40 bands falls below 0.7 once in a few hundred sets of seeds, while the
// basic bootstrap band (0.3 to 0.7 in the benchmark) fails it. T2* is 300 ms: the decay fit
// changes its step at 200 ms, which gives the records of a T2* of just that a discrete error
// that no noise reproduces (the benchmark measures that case as well).
TEST_F(Appraise, BandsHoldTheTruthAndMatchTheScatterOfIndependentNoise) {
    useLayeredTruth();
    truth_.t2StarMs = 300.0;
    const int seeds = 8;
    int cases = 0, covered = 0;
    for (double noiseNv : {20.0, 2.0}) {
        SCOPED_TRACE(noiseNv);
        std::vector<std::vector<double>> inverted(5);
        std::vector<double> bandSd(5, 0.0);
        std::vector<int> resolvedCount(5, 0);
        for (int seed = 1; seed <= seeds; ++seed) {
            writeRecords(noiseNv, static_cast<std::uint64_t>(seed));
            const RunReport report = invert();
            const Appraisal a = appraise(report, 40, static_cast<std::uint64_t>(seed));
            ASSERT_EQ(a.layers.size(), 5u);
            EXPECT_EQ(a.runsUsed, 40);
            for (std::size_t k = 0; k < 5; ++k) {
                const LayerAppraisal& l = a.layers[k];
                inverted[k].push_back(100.0 * report.result.layers[k].w);
                if (!wellResolved(a, l)) continue;
                ++resolvedCount[k];
                bandSd[k] += (l.waterPercent.p95 - l.waterPercent.p05) / 3.29;
                const double t = truth_.meanPercent(l.topM, l.bottomM);
                ++cases;
                covered += l.waterPercent.p05 <= t && t <= l.waterPercent.p95;
            }
        }
        for (std::size_t k = 0; k < 5; ++k) {
            if (resolvedCount[k] < seeds / 2) continue;
            const double ratio = bandSd[k] / resolvedCount[k] / sampleSd(inverted[k]);
            EXPECT_GT(ratio, 0.4) << "layer " << k + 1 << ": band too narrow for the scatter";
            EXPECT_LT(ratio, 2.5) << "layer " << k + 1 << ": band too wide for the scatter";
        }
    }
    ASSERT_GE(cases, 4 * seeds);
    EXPECT_GE(covered, 0.7 * cases) << covered << " of " << cases << " bands hold the truth";
}

// Less noise, narrower bands and a deeper depth of investigation. Resampled residuals carry
// the fit's own misfit besides the noise, which does not fall with it: their bands need only
// be narrower.
TEST_F(Appraise, BandShrinksWithTheNoise) {
    useLayeredTruth();
    struct Row {
        AppraisalMethod method;
        const char* name;
        double narrowing;  // quiet band width below this fraction of the loud one
    };
    for (const Row& row : {Row{AppraisalMethod::ParametricBootstrap, "parametric", 0.5},
                           Row{AppraisalMethod::ResidualResampling, "residuals", 1.0}}) {
        SCOPED_TRACE(row.name);
        writeRecords(20.0, 3);
        const Appraisal loud = appraise(invert(), 30, 1, 0, row.method);
        writeRecords(2.0, 3);
        const Appraisal quiet = appraise(invert(), 30, 1, 0, row.method);
        if (row.method == AppraisalMethod::ParametricBootstrap) {
            EXPECT_GT(quiet.depthOfInvestigationM, loud.depthOfInvestigationM);
        }
        int compared = 0;
        for (std::size_t k = 0; k < loud.layers.size(); ++k) {
            if (!wellResolved(loud, loud.layers[k])) continue;
            const Band& a = loud.layers[k].waterPercent;
            const Band& b = quiet.layers[k].waterPercent;
            EXPECT_LT(b.p95 - b.p05, row.narrowing * (a.p95 - a.p05)) << "layer " << k + 1;
            ++compared;
        }
        EXPECT_GE(compared, 2);
        const Band& columnLoud = loud.layers.back().waterColumnM;
        const Band& columnQuiet = quiet.layers.back().waterColumnM;
        EXPECT_LT(columnQuiet.p95 - columnQuiet.p05,
                  row.narrowing * (columnLoud.p95 - columnLoud.p05));
    }
}

// A seed gives one file whatever the number of threads; another seed another file. Progress
// comes on the caller's thread, rising to the number of runs.
TEST_F(Appraise, SameSeedSameFileOnAnyNumberOfThreads) {
    useLayeredTruth();
    writeRecords(20.0, 1);
    const RunReport report = invert();
    const std::string one = formatAppraisalFile(appraisalFileOf(appraise(report, 12, 5, 1)));
    const std::string seven = formatAppraisalFile(appraisalFileOf(appraise(report, 12, 5, 7)));
    EXPECT_EQ(one, seven);
    EXPECT_NE(one, formatAppraisalFile(appraisalFileOf(appraise(report, 12, 6, 7))));

    AppraisalOptions o;
    o.runs = 12;
    o.threads = 4;
    const std::thread::id caller = std::this_thread::get_id();
    int last = 0;
    bool rising = true, onCaller = true;
    const RunAppraisal a = appraiseRun(ranWith_, report, o, [&](int done, int total) {
        rising = rising && done >= last && total == 12;
        onCaller = onCaller && std::this_thread::get_id() == caller;
        last = done;
    });
    EXPECT_TRUE(a.written);
    EXPECT_TRUE(rising);
    EXPECT_TRUE(onCaller);
    EXPECT_EQ(last, 12);
    EXPECT_EQ(readWholeFile(appraisalPath(base_)).value_or(""),
              formatAppraisalFile(appraisalFileOf(a.outcome.appraisal)));
}

// The appraisal is one of the run's set of files: written with it, named by its manifest,
// switched out by a run without one. A run killed before the appraisal's rename leaves an
// appraisal its manifest does not name as it is (the readers' check), and an appraisal made
// after the run is written only beside the results it describes.
TEST_F(Appraise, TheAppraisalSwitchesWithTheRunsFiles) {
    useLayeredTruth();
    writeRecords(20.0, 1);
    const std::string file = appraisalPath(base_), manifest = base_ + ".qset";
    AppraisalOptions o;
    o.runs = 0;
    RunParameters p = p_;
    RunReport report;
    RunAppraisal a;
    ASSERT_EQ(runAppraisedInversion(p, o, &report, &a), ErrorCode::None);
    EXPECT_FALSE(a.written);
    EXPECT_TRUE(a.outcome.appraisal.layers.empty());
    EXPECT_FALSE(fs::exists(file));

    o.runs = 3;
    p = p_;
    ASSERT_EQ(runAppraisedInversion(p, o, &report, &a), ErrorCode::None);
    ASSERT_TRUE(a.written);
    EXPECT_EQ(readWholeFile(file).value_or(""), formatAppraisalFile(appraisalFileOf(a.outcome.appraisal)));
    EXPECT_TRUE(fileSetNames(manifest, file));
    EXPECT_EQ(fileSetMismatch(manifest, {file}), "");
    const std::string first = *readWholeFile(file);

    // Killed just before the appraisal of another seed replaces the first one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileSet::setRenameSeamForTests([&](const std::string& path) {
            if (path == file) ::_exit(3);
        });
        RunParameters q = p_;
        AppraisalOptions other = o;
        other.seed = 9;
        runAppraisedInversion(q, other);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readWholeFile(file).value_or(""), first);
    EXPECT_EQ(fileSetMismatch(manifest, {file}), file);
    EXPECT_EQ(resultSetProblem(base_ + ".qov"), "");

    // Made afterwards: joins the set while its results are there, never beside others.
    p = p_;
    ASSERT_EQ(runInversion(p, {}, &report), ErrorCode::None);
    ranWith_ = p;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fileSetNames(manifest, file));
    ASSERT_TRUE(appraiseRun(ranWith_, report, o).written);
    EXPECT_TRUE(fileSetNames(manifest, file));
    EXPECT_EQ(fileSetMismatch(manifest, {file}), "");
    RunParameters replacing = p_;
    replacing.layers = 4;
    RunReport replaced;
    ASSERT_EQ(runInversion(replacing, {}, &replaced), ErrorCode::None);
    ASSERT_FALSE(fs::exists(file));
    const RunAppraisal late = appraiseRun(ranWith_, report, o);
    EXPECT_FALSE(late.written);
    ASSERT_EQ(late.fileErrors.size(), 1u);
    EXPECT_NE(late.fileErrors[0].find("is no longer the result of this run"), std::string::npos)
        << late.fileErrors[0];
    EXPECT_FALSE(fs::exists(file));
}

// The depth of investigation against an independent integration of the loop kernel: at the
// depth returned, 1 % of water below it changes the data by one e0 error on average.
TEST_F(Appraise, DepthOfInvestigationAgainstTheKernelIntegral) {
    const mrs::testing::LoopKernel spec;
    const std::vector<double> q = mrs::testing::logSpaced(50.0, 8000.0, 16);
    auto meanChange = [&](double z, const std::vector<double>& sigma, double w) {
        // 0.1 x the integral of |K| over depth in m: the layer kernel of the matrix (depths in
        // dm, trapezoids halved), K the loop kernel of the test matrix.
        const double kappa = 1.5707963267948966 / spec.qRightAngleAms;
        double sum = 0.0;
        for (std::size_t r = 0; r < q.size(); ++r) {
            const int steps = 20000;
            const double h = (spec.maxDepthM - z) / steps;
            double integral = 0.0;
            for (int i = 0; i <= steps; ++i) {
                const double depth = z + i * h;
                const double B = std::pow(1 + (depth / spec.radiusM) * (depth / spec.radiusM), -1.5);
                const double K = spec.amplitude * B * std::fabs(std::sin(kappa * q[r] * B));
                integral += (i == 0 || i == steps ? 0.5 : 1.0) * K * h;
            }
            sum += w * 0.1 * integral / sigma[r];
        }
        return sum / static_cast<double>(q.size());
    };
    struct Row {
        double sigmaNv, referenceWater;
    };
    for (const Row row : {Row{2.0, 0.01}, Row{10.0, 0.01}, Row{5.0, 0.002}}) {
        SCOPED_TRACE(row.sigmaNv);
        const std::vector<double> sigma(q.size(), row.sigmaNv);
        const double doi = depthOfInvestigationM(matrix_, q, sigma, row.referenceWater);
        ASSERT_GT(doi, 1.0);
        ASSERT_LT(doi, matrix_.maxDepthM());
        EXPECT_NEAR(meanChange(doi, sigma, row.referenceWater), 1.0, 0.03);
        // Twice the error and twice the water: the same depth.
        const std::vector<double> doubled(q.size(), 2.0 * row.sigmaNv);
        EXPECT_DOUBLE_EQ(depthOfInvestigationM(matrix_, q, doubled, 2.0 * row.referenceWater), doi);
    }
    // Noise so small that even the deepest slab is seen, so large that nothing is; records
    // without an error do not count.
    EXPECT_EQ(depthOfInvestigationM(matrix_, q, std::vector<double>(q.size(), 1e-9)),
              matrix_.maxDepthM());
    EXPECT_EQ(depthOfInvestigationM(matrix_, q, std::vector<double>(q.size(), 1e9)), 0.0);
    EXPECT_EQ(depthOfInvestigationM(matrix_, q, std::vector<double>(q.size(), 0.0)), 0.0);
}

TEST(Percentile, LinearBetweenOrderStatistics) {
    struct Row {
        std::vector<double> values;
        double p, expected;
    };
    const Row rows[] = {
        {{5, 1, 4, 2, 3}, 0.5, 3.0},  {{5, 1, 4, 2, 3}, 0.05, 1.2}, {{5, 1, 4, 2, 3}, 0.95, 4.8},
        {{5, 1, 4, 2, 3}, 0.0, 1.0},  {{5, 1, 4, 2, 3}, 1.0, 5.0},  {{7}, 0.05, 7.0},
        {{2, 4}, 0.25, 2.5},          {{}, 0.5, 0.0},
    };
    for (const Row& row : rows) {
        std::vector<double> v = row.values;
        EXPECT_DOUBLE_EQ(percentile(v, row.p), row.expected) << row.values.size() << " " << row.p;
    }
}

}  // namespace
