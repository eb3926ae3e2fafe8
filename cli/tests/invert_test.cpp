#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
    EXPECT_NE(run.err.find("mrs invert: ERROR 6. Antenna size is wrong (the sounding file gives a loop size of 100 m, the matrix 75 m)\n"), std::string::npos) << run.err;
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
    EXPECT_NE(run.err.find("mrs invert: ERROR 6. Antenna size is wrong (the sounding file gives a loop size of 100 m, the matrix 75 m)\n"), std::string::npos) << run.err;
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

std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The appraisal adds B_appraisal.txt and nothing else: every other file of the run is the
// same byte for byte with and without it (and with --appraise 0, which also takes away the
// appraisal of the earlier run). The same seed gives the same file.
TEST_F(Invert, AppraisalLeavesTheResultFilesAsTheyAre) {
    writeMatrix(100.0);
    writeRecords(6);
    ToolRun plain = runMrs({"invert", base_ + ".inp", matrix_});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::map<std::string, std::string> without = filesIn(dir_);
    EXPECT_EQ(without.count("site_appraisal.txt"), 0u);

    ToolRun appraised = runMrs({"invert", base_ + ".inp", matrix_, "--appraise", "6", "--seed", "3"});
    ASSERT_EQ(appraised.code, 0) << appraised.err;
    std::map<std::string, std::string> with = filesIn(dir_);
    ASSERT_EQ(with.count("site_appraisal.txt"), 1u);
    const std::string appraisal = with["site_appraisal.txt"];
    EXPECT_EQ(appraisal.rfind("# top_m bottom_m w_median w_p05 w_p95 ", 0), 0u) << appraisal;
    EXPECT_NE(appraisal.find("\n# depth of investigation: "), std::string::npos) << appraisal;
    with.erase("site_appraisal.txt");
    // The manifest of the set names the appraisal with the other files.
    EXPECT_NE(with["site.qset"].find(" site_appraisal.txt\n"), std::string::npos) << with["site.qset"];
    std::map<std::string, std::string> withoutManifest = without;
    with.erase("site.qset");
    withoutManifest.erase("site.qset");
    EXPECT_EQ(with, withoutManifest);
    // The report first, as without the appraisal, then the appraisal's lines.
    EXPECT_EQ(appraised.out.rfind(plain.out, 0), 0u);
    EXPECT_NE(appraised.out.find("appraisal: 6 of 6 synthetic soundings inverted (parametric "
                                 "bootstrap, seed 3)"),
              std::string::npos) << appraised.out;
    EXPECT_NE(appraised.out.find("\ndepth of investigation: "), std::string::npos);

    ASSERT_EQ(runMrs({"invert", base_ + ".inp", matrix_, "--seed", "3", "--appraise", "6"}).code, 0);
    EXPECT_EQ(filesIn(dir_)["site_appraisal.txt"], appraisal);

    ToolRun zero = runMrs({"invert", base_ + ".inp", matrix_, "--appraise", "0"});
    ASSERT_EQ(zero.code, 0) << zero.err;
    EXPECT_EQ(zero.out, plain.out);
    EXPECT_EQ(filesIn(dir_), without);
}

TEST_F(Invert, AppraiseOptionsAreChecked) {
    writeMatrix(100.0);
    writeRecords(6);
    struct Row {
        Args args;
        const char* message;
    };
    const std::string data = base_ + ".inp";
    for (const Row& row : {Row{{"--appraise"}, "--appraise expects a whole number"},
                           Row{{"--appraise", "-1"}, "--appraise expects a whole number"},
                           Row{{"--appraise", "2.5"}, "--appraise expects a whole number"},
                           Row{{"--appraise", "x"}, "--appraise expects a whole number"},
                           Row{{"--appraise", "3", "--seed", "-2"}, "--seed expects a whole number"},
                           Row{{"--apraise", "3"}, "unknown option --apraise"}}) {
        Args args = {"invert", data, matrix_};
        args.insert(args.end(), row.args.begin(), row.args.end());
        ToolRun run = runMrs(args);
        EXPECT_EQ(run.code, 2) << row.message;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(base_ + ".qov"));
}

}  // namespace
}  // namespace mrs::cli
