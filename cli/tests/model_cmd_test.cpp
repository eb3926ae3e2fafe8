#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

class ModelCommand : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = startFolder();
        dir_ = (fs::path(::testing::TempDir()) / ("mrs_model_cmd_" + std::string(
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(getpid()))).string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setStartFolder(dir_);
        // The example kernel: a fraction of a second.
        ASSERT_EQ(runMrs({"kernel", "--example", path("job.qmc")}).code, 0);
        ToolRun kernel = runMrs({"kernel", path("job.qmc"), path("site.mrm"), "--threads", "2"});
        ASSERT_EQ(kernel.code, 0) << kernel.err;
        ASSERT_EQ(runMrs({"model", "--example", path("ex.mod")}).code, 0);
    }
    void TearDown() override {
        setStartFolder(saved_);
        fs::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    std::string read(const char* name) const { return readWholeFile(path(name)).value_or(""); }
    // The example model with one line changed.
    void writeVariant(const char* name, const std::string& from, const std::string& to) {
        std::string text = read("ex.mod");
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), to);
        ASSERT_TRUE(writeFileAtomic(path(name), text));
    }
    std::string saved_, dir_;
};

TEST_F(ModelCommand, ExampleModelToASyntheticSounding) {
    ToolRun run = runMrs({"model", path("ex.mod"), path("site.mrm"), path("syn.mod"), "--noise",
                          "20", "--seed", "3", "--notch", "50"});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("24 pulse moments up to 10000.0 A-ms, f = 2000.00 Hz, 120 samples per record, seed 3"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("   k    q(A-ms)   |E1|(nV)   |E2|(nV)\n   1      60.00 "), std::string::npos)
        << run.out;
    for (const char* f : {"syn.mod", "syn.eq", "syn.inp", "syn.01", "syn.024"}) {
        EXPECT_TRUE(fs::exists(path(f))) << f;
    }
    EXPECT_FALSE(fs::exists(path("syn.025")));
    // The settings of the run are kept in the output model: random noise 20 nV, notch 50 Hz.
    std::string error;
    std::optional<ModelFile> out = readModelFile(path("syn.mod"), &error);
    ASSERT_TRUE(out) << error;
    EXPECT_TRUE(out->randomNoise);
    EXPECT_EQ(out->randomAmplitudeNv, 20);
    EXPECT_TRUE(out->noiseOptions.notch());
    EXPECT_EQ(out->noiseOptions[NoiseOptions::NotchHz], 50);
    // The paths of the session, as Make keeps them.
    EXPECT_EQ(read("qua_ipar.qim"), path("site.mrm") + "\n" + path("syn.mod") + "\nc:\\\n");

    // The same seed gives the same records.
    const std::string first = read("syn.05");
    ASSERT_EQ(runMrs({"model", path("ex.mod"), path("site.mrm"), path("syn.mod"), "--noise", "20",
                      "--seed", "3", "--notch", "50"}).code, 0);
    EXPECT_EQ(read("syn.05"), first);
}

TEST_F(ModelCommand, BadInput) {
    // 200 layer lines: refused beyond the 40 the file holds.
    std::string many = "  240    40   240    20    40   240     0     0 \n"
                       " 0   0.00   0.00  0.0   0.00    0.00  0  50.00\n"
                       "200 16  10000.0  0     0.00  0  0.00000\n";
    for (int i = 0; i < 200; ++i) many += "10.0 11.0 0.1000 0.2000 0.000 0.5000\n";
    many += "c:\\\nModel: many\n";
    ASSERT_TRUE(writeFileAtomic(path("many.mod"), many));
    ToolRun r = runMrs({"model", path("many.mod"), path("site.mrm"), path("out.mod")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("many.mod: model file announces 200 layers; a model file holds at most 40"),
              std::string::npos)
        << r.err;

    // A missing matrix.
    r = runMrs({"model", path("ex.mod"), path("none.mrm"), path("out.mod")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("mrs model: Matrix has not been loaded (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("none.mrm"), std::string::npos) << r.err;

    // A missing model file.
    r = runMrs({"model", path("nothing.mod"), path("site.mrm"), path("out.mod")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("nothing.mod"), std::string::npos);

    // Noise from files switched on with a noise path that does not exist.
    writeVariant("filenoise.mod", " 2 24  10000.0  0     0.00  0  0.00000",
                 " 2 24  10000.0  0     0.00  1  0.50000");
    std::string text = read("filenoise.mod");
    text.replace(text.find("c:\\\n"), 4, path("nowhere/noise.inp") + "\n");
    ASSERT_TRUE(writeFileAtomic(path("filenoise.mod"), text));
    r = runMrs({"model", path("filenoise.mod"), path("site.mrm"), path("out.mod")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("noise from file is on but the noise record " + path("nowhere/noise1.01") +
                         " of the noise path " + path("nowhere/noise.inp") + " does not exist"),
              std::string::npos)
        << r.err;

    // Nothing was written by any of them.
    EXPECT_FALSE(fs::exists(path("out.mod")));
    EXPECT_FALSE(fs::exists(path("out.01")));

    // Bad options.
    EXPECT_EQ(runMrs({"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--notch", "55"}).code, 2);
    EXPECT_EQ(runMrs({"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--noise", "-1"}).code, 2);
    EXPECT_EQ(runMrs({"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--seed", "1.5"}).code, 2);
    EXPECT_EQ(runMrs({"model", path("ex.mod"), path("site.mrm")}).code, 2);
}

// A value that is not finite, where the computation needs it, stops the command with a
// message instead of giving NaN signals, results or records with exit 0.
TEST_F(ModelCommand, ValuesThatAreNotFiniteAreRefused) {
    ASSERT_EQ(runMrs({"model", path("ex.mod"), path("site.mrm"), path("syn.mod"), "--seed", "1"}).code, 0);
    writeVariant("nanlayer.mod", "25.0 45.0 0.3000 0.3000", "25.0 45.0 0.3000 nan");
    std::string matrix = read("site.mrm");
    const std::size_t header = matrix.find("2000.00");
    ASSERT_LT(header, matrix.find('\n'));
    std::string nanHeader = matrix, infLoop = matrix;
    nanHeader.replace(header, 7, "nan");
    infLoop.replace(infLoop.find("100.00"), 6, "inf");
    ASSERT_TRUE(writeFileAtomic(path("nan.mrm"), nanHeader));
    ASSERT_TRUE(writeFileAtomic(path("inf.mrm"), infLoop));
    std::string qin = inversion::formatRunParameters(inversion::RunParameters{});
    std::string tokens[20];
    std::string numbers = qin.substr(qin.find('\n', qin.find('\n') + 1) + 1);
    ASSERT_EQ(splitTokens(numbers, tokens, 20), 15u);
    qin.replace(qin.rfind(tokens[12] + " "), tokens[12].size(), "nan");  // Cp
    ASSERT_TRUE(writeFileAtomic(path("cp.qin"), qin));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"T2* = nan in a model layer", {"model", path("nanlayer.mod"), path("site.mrm"), path("out.mod")}, 2,
         path("nanlayer.mod") + ": model file, line 5: 'nan' is not a finite number"},
        {"NaN Larmor frequency in the matrix header", {"model", path("ex.mod"), path("nan.mrm"), path("out.mod")}, 2,
         "line 1: 'nan' is not a number"},
        {"infinite loop size", {"invert", path("syn.inp"), path("inf.mrm")}, 3, "line 1: 'inf' is not a number"},
        {"Cp = nan", {"invert", path("syn.inp"), path("site.mrm"), path("cp.qin")}, 2,
         "'nan' in the parameter file is not a number"},
        {"--noise inf", {"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--noise", "inf"}, 2,
         "--noise"},
        {"--noise nan", {"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--noise", "nan"}, 2,
         "--noise"},
    };
    ASSERT_EQ(runMrs({"invert", path("syn.inp"), path("site.mrm")}).code, 0);
    const std::string results = read("syn.qov");
    ASSERT_NE(results, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runMrs(c.args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(fs::exists(path("out.mod")));
        EXPECT_FALSE(fs::exists(path("out.01")));
        EXPECT_EQ(read("syn.qov"), results);
    }
}

TEST_F(ModelCommand, ModelMadeToADataSetPrintsTheMisfit) {
    // A results file of four records: the pulse moments and the timing come from it.
    std::string qov = "  120  112   20  320  120  160   20  320  120    0    0\n"
                      "   1    4 -60 2000.0   1 100.0 \n"
                      "0.0 100.0 50.0 10.0000 200.0 12.0000   500.0 1.0e-05 1.0e-03\n";
    const char* rows[] = {"80", "400", "2000", "6000"};
    for (const char* q : rows) {
        qov += std::string(q) + " 100 1 1 1 1 1 1 1 1 " + q + " 1 1 1 1 1 1 1 40\n";
    }
    ASSERT_TRUE(writeFileAtomic(path("data.qov"), qov));
    ToolRun r = runMrs({"model", path("ex.mod"), path("site.mrm"), path("fit.mod"), "--data",
                        path("data.qov"), "--seed", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("4 pulse moments up to 6000.0 A-ms"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   4    6000.00 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mean misfit to the data: FID1 "), std::string::npos) << r.out;
    EXPECT_EQ(read("qua_ipar.qim"), path("site.mrm") + "\n" + path("fit.mod") + "\n" + path("data.qov") + "\n");

    r = runMrs({"model", path("ex.mod"), path("site.mrm"), path("fit.mod"), "--data", path("no.qov")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no.qov"), std::string::npos);
}

TEST_F(ModelCommand, NegativeThicknessIsTurnedIntoAThinLayerWithANotice) {
    writeVariant("neg.mod", "25.0 45.0 0.3000", "45.0 25.0 0.3000");
    ToolRun r = runMrs({"model", path("neg.mod"), path("site.mrm"), path("out.mod"), "--seed", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("layer 1: bottom 25 m not below the top 45 m -> 45.1"), std::string::npos) << r.err;
    // The model file is written with the layer 0.1 m thick.
    EXPECT_NE(read("out.mod").find("\n45.0 45.1 0.3000 0.3000 0.000 0.7000\n"), std::string::npos);
}

// The notch at 2000 Hz treats the 40th harmonic of 50 Hz, which sits on the signal: a line
// says so. Without the notch nothing is said. The session's paths are read before they are
// written, so the data path of an earlier session stays.
TEST_F(ModelCommand, NotchOnTheSignalIsWarnedAndTheSessionDataPathKept) {
    ASSERT_TRUE(writeFileAtomic(path("qua_ipar.qim"), "/old/site.mrm\n/old/m.mod\n/old/data.qov\n"));
    ToolRun r = runMrs({"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--seed", "1",
                        "--notch", "50"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::size_t at = r.err.find("harmonic at 2000 Hz");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.rfind('\n', at) + 1, 19), "mrs model: notch: t") << r.err;
    EXPECT_EQ(read("qua_ipar.qim"), path("site.mrm") + "\n" + path("out.mod") + "\n/old/data.qov\n");

    r = runMrs({"model", path("ex.mod"), path("site.mrm"), path("out.mod"), "--seed", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("harmonic"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace mrs::cli
