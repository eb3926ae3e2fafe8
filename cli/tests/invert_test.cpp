#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/kernel_matrix.h"
#include "synthetic_records.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

class Invert : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_cli_invert_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        base_ = (dir_ / "site").string();
        matrix_ = (dir_ / "m.mrm").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A flat kernel of a 100 m circular loop: |K| = 500 everywhere.
    void writeMatrix(double loopSizeM) {
        KernelMatrix m;
        m.inclinationDeg = 60;
        m.loopType = 1;
        m.loopSizeM = loopSizeM;
        m.larmorHz = 2000;
        for (int j = 0; j < 100; ++j) {
            m.pulseMomentsAms[static_cast<std::size_t>(j)] = 20.0 * (j + 1);
            m.depthsM[static_cast<std::size_t>(j)] = 1.0 + j;
        }
        std::fill(m.re.begin(), m.re.end(), 300);
        std::fill(m.im.begin(), m.im.end(), 400);
        std::ofstream(matrix_, std::ios::binary) << formatKernelMatrix(m);
    }
    void writeRecords(int n) {
        std::vector<mrs::testing::SyntheticRecord> records;
        std::vector<int> numbers;
        for (int i = 0; i < n; ++i) {
            mrs::testing::SyntheticRecord r;
            r.header = mrs::testing::makeHeader(200, 200, 200);
            r.fid1 = {500.0, 180.0, 2.0, 30.0};
            r.fid2 = {300.0, 180.0, 2.0, 30.0};
            r.q1 = r.q2 = 100.0 * (i + 1);
            records.push_back(r);
            numbers.push_back(i + 1);
        }
        mrs::testing::writeSounding(base_, RawFormat::Dotted, records, numbers);
    }
    fs::path dir_;
    std::string base_, matrix_;
};

TEST_F(Invert, PrintsTheReportAndWritesTheResultFiles) {
    writeMatrix(100.0);
    writeRecords(6);
    ToolRun run = runMrs({"invert", base_ + ".inp", matrix_});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 13), "Model: test s");
    EXPECT_NE(run.out.find("\nmatrix: " + matrix_ + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ntime constant = 15.00 ms \n"), std::string::npos);
    EXPECT_NE(run.out.find("\nnumber of layers =   6 \n"), std::string::npos);
    for (const char* suffix : {".qov", ".qvi", "_TF.txt", ".qid", ".qbl"}) {
        EXPECT_TRUE(fs::exists(base_ + suffix)) << suffix;
    }
}

TEST_F(Invert, ErrorCodesAndBadInput) {
    EXPECT_EQ(runMrs({"invert", "a"}).code, 2);
    writeRecords(6);
    ToolRun run = runMrs({"invert", base_ + ".inp", matrix_});
    EXPECT_EQ(run.code, 2);  // no matrix: the input check stops before any computation
    EXPECT_NE(run.err.find("Could not open file " + matrix_), std::string::npos) << run.err;

    // The sounding file gives 100.0 m, the matrix is of a 75 m loop.
    writeMatrix(75.0);
    mrs::testing::writeText(base_ + ".inp", "Field\nSite 7\nside of the loop - 100.0\nx\ny\n");
    run = runMrs({"invert", base_ + ".inp", matrix_});
    EXPECT_EQ(run.code, 6);
    EXPECT_NE(run.err.find("ERROR 6. Antenna size is wrong \n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(base_ + ".qov"));

    // A parameter file with a missing line is refused.
    mrs::testing::writeText(base_ + ".qin", "c:\n  200   1  10.00   -1.00    -1.00\n");
    run = runMrs({"invert", base_ + ".inp", matrix_, base_ + ".qin"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("incomplete"), std::string::npos) << run.err;
    run = runMrs({"invert", base_, matrix_});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("no extension"), std::string::npos) << run.err;
}

// The sounding file is the file named, whatever the case of its extension: site.INP with a
// 100 m loop stops against a 75 m matrix with ERROR 6.
TEST_F(Invert, SoundingFileNamedWithAnyCaseOfItsExtension) {
    writeMatrix(75.0);
    writeRecords(6);
    fs::remove(base_ + ".inp");
    mrs::testing::writeText(base_ + ".INP", "Field\nSite 7\nside of the loop - 100.0\nFile\ny\n");
    ToolRun run = runMrs({"invert", base_ + ".INP", matrix_});
    EXPECT_EQ(run.code, 6) << run.err;
    EXPECT_NE(run.err.find("ERROR 6. Antenna size is wrong \n"), std::string::npos) << run.err;
    run = runMrs({"invert", base_ + ".2", matrix_});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("names no sounding file"), std::string::npos) << run.err;
}

// A parameter file of values that the dialog would limit: the run uses the limited values
// (the report says so) and a line names each change; the notch on the 40th harmonic of
// 50 Hz at f0 = 2000 Hz is warned.
TEST_F(Invert, ParameterValuesAreLimitedAndTheNotchHarmonicWarned) {
    writeMatrix(100.0);
    writeRecords(6);
    mrs::testing::writeText(base_ + ".qin", "c:\nc:\n 200 1 0.00 -1.00 -1.00 55 1 1 1 1 50.0 1 "
                                            "7.00e-09 3 -1.00\n");
    ToolRun run = runMrs({"invert", base_ + ".inp", matrix_, base_ + ".qin"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\nbandpass = 10.00 Hz \n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nnumber of layers =  40 \n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("mrs invert: band 0.00 Hz is taken as automatic (10 Hz)"),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("mrs invert: layers 55 is limited to 40"), std::string::npos) << run.err;
    const std::size_t notch = run.err.find("harmonic at 2000 Hz");
    ASSERT_NE(notch, std::string::npos) << run.err;
    EXPECT_NE(run.err.substr(run.err.rfind('\n', notch)).find("notch"), std::string::npos);
}

}  // namespace
}  // namespace mrs::cli
