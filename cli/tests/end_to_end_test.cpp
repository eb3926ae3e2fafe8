// The road of a survey on synthetic data: kernel of a 100 m circular loop, a model with one
// aquifer, a synthetic sounding with noise, processing and inversion; the inverted profile
// must show the aquifer where it is and the dry host around it. Also the demonstration
// command that runs the same road in one go.
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/model_file.h"
#include "mrs/paths.h"
#include "mrs/results_file.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = startFolder();
        dir_ = (fs::path(::testing::TempDir()) /
                ("mrs_e2e_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(getpid())))
                   .string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setStartFolder(dir_);
    }
    void TearDown() override {
        setStartFolder(saved_);
        fs::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    std::string saved_, dir_;
};

// Thickness-weighted mean of column 6 (water content corrected for the dead time, %) over
// [top, bottom], and the largest layer value that reaches into it.
struct ZoneValue {
    double mean = 0, largest = 0;
};
ZoneValue zone(const ResultsFile& r, double top, double bottom) {
    ZoneValue z;
    double sum = 0;
    for (const ResultsLayer& l : r.layers) {
        const double overlap = std::min(bottom, l.bottomM) - std::max(top, l.topM);
        if (overlap <= 0) continue;
        sum += overlap * l.waterCorrectedPercent;
        z.largest = std::max(z.largest, l.waterCorrectedPercent);
    }
    z.mean = sum / (bottom - top);
    return z;
}

TEST_F(EndToEnd, OneAquiferIsFoundWhereItIs) {
    ASSERT_EQ(runMrs({"kernel", "--example", path("job.qmc")}).code, 0);
    ToolRun kernel = runMrs({"kernel", path("job.qmc"), path("site.mrm"), "--threads", "2"});
    ASSERT_EQ(kernel.code, 0) << kernel.err;

    // Water between 10 and 30 m (w = 30 %, T2* = 200 ms, T1 = 500 ms) in a dry host.
    ModelFile model;
    model.pulseCount = 24;
    model.qmaxAms = 10000;
    model.model.layers = {{10, 30, 0.30, 0.200, 0, 0.500}};
    model.noisePath = "c:\\";
    model.comment = "one aquifer 10-30 m";
    std::string error;
    ASSERT_TRUE(writeModelFile(path("aquifer.mod"), model, &error)) << error;
    ToolRun made = runMrs({"model", path("aquifer.mod"), path("site.mrm"), path("syn.mod"), "--noise",
                           "20", "--seed", "20240621"});
    ASSERT_EQ(made.code, 0) << made.err;

    ToolRun inverted = runMrs({"invert", path("syn.inp"), path("site.mrm")});
    ASSERT_EQ(inverted.code, 0) << inverted.out << inverted.err;
    std::optional<std::string> text = readWholeFile(path("syn.qov"), &error);
    ASSERT_TRUE(text) << error;
    std::optional<ResultsFile> results = readResultsFile(*text, &error);
    ASSERT_TRUE(results) << error;
    ASSERT_GE(results->layers.size(), 4u);

    const ZoneValue aquifer = zone(*results, 12, 28);
    const ZoneValue above = zone(*results, 0, 5);
    const ZoneValue below = zone(*results, 45, results->layers.back().bottomM);
    std::printf("inverted water content: 12..28 m %.1f %% (true 30 %%), 0..5 m %.2f %% "
                "(largest layer %.2f %%), below 45 m %.2f %% (largest layer %.2f %%)\n",
                aquifer.mean, above.mean, above.largest, below.mean, below.largest);
    // Measured with this seed: 29.6 % (1.3 % low), 0.08 % above, 0.00 % below. The bounds
    // leave about twice that, so that a synthetic signal off by 5 % fails.
    EXPECT_NEAR(aquifer.mean, 30.0, 0.03 * 30.0);
    EXPECT_LT(above.mean, 0.5);
    EXPECT_LT(below.mean, 0.5);
}

TEST_F(EndToEnd, DemonstrationRunsTheWholeRoad) {
    const std::string demo = path("demo");
    ToolRun run = runMrs({"demo", demo});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    for (const char* f : {"example.qmc", "example.mrm", "example.mod", "sounding.mod", "sounding.eq",
                          "sounding.inp", "sounding.01", "sounding.024", "sounding.qov",
                          "sounding.qvi", "sounding.qid", "MRS_comp_param.qcc"}) {
        EXPECT_TRUE(fs::exists(demo + "/" + f)) << f;
    }
    EXPECT_NE(run.out.find("true w (%)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("files are in " + demo), std::string::npos) << run.out;
#ifdef MRS_HAVE_QT_CANVAS
    EXPECT_TRUE(fs::exists(demo + "/results.png"));
#endif
    // A second run into the same folder gives the same sounding (the seed is fixed).
    const std::string first = readWholeFile(demo + "/sounding.07").value_or("");
    ASSERT_EQ(runMrs({"demo", demo}).code, 0);
    EXPECT_EQ(readWholeFile(demo + "/sounding.07").value_or("-"), first);
}

}  // namespace
}  // namespace mrs::cli
