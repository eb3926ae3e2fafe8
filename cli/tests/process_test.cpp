#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "synthetic_records.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

class Process : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_cli_process_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        base_ = (dir_ / "site").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writeRecords(int n, double f0 = 2000.0) {
        std::vector<mrs::testing::SyntheticRecord> records;
        std::vector<int> numbers;
        for (int i = 0; i < n; ++i) {
            mrs::testing::SyntheticRecord r;
            r.f0 = f0;
            r.header = mrs::testing::makeHeader(200, 200, 200);
            r.fid1 = {50.0 * (i + 1), 150.0, 2.0, 30.0};
            r.q1 = 100.0 * (i + 1);
            records.push_back(r);
            numbers.push_back(i + 1);
        }
        mrs::testing::writeSounding(base_, RawFormat::Dotted, records, numbers);
    }
    fs::path dir_;
    std::string base_;
};

TEST_F(Process, PrintsOneLinePerRecordAndWritesTheFiles) {
    writeRecords(5);
    mrs::testing::writeText(base_ + ".qbl", "title\ngood\ngood\nbad\n");
    mrs::testing::writeText(base_ + ".qin",
                            "c:\nc:\n  200   1  10.00   -1.00    -1.00   -1   1  1  1  0 50.0  1 "
                            "7.00e-09  3    -1.00\n");
    ToolRun run = runMrs({"process", base_ + ".inp", base_ + ".qin"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Dotted records: 5 found, 4 in use"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("band-pass 10.00 Hz"), std::string::npos);
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 7u);  // summary, column titles, five records in reading order
    EXPECT_EQ(rows[2].substr(0, 4), "   1");
    EXPECT_EQ(rows[4].substr(0, 4), "   3");
    EXPECT_NE(rows[4].find("yes"), std::string::npos);
    EXPECT_NE(rows[5].find("no"), std::string::npos);
    EXPECT_NE(rows[4].find("1998.0"), std::string::npos);  // frequency f0 - 2 Hz
    for (const char* suffix : {".qbl", ".qid", ".f1", ".f5"}) {
        EXPECT_TRUE(fs::exists(base_ + suffix)) << suffix;
    }
}

TEST_F(Process, ErrorsAndUsage) {
    EXPECT_EQ(runMrs({"process"}).code, 2);
    EXPECT_EQ(runMrs({"process", "a", "b", "c"}).code, 2);

    ToolRun missing = runMrs({"process", base_ + ".inp"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("could not open"), std::string::npos);

    writeRecords(3);
    ToolRun few = runMrs({"process", base_ + ".inp", base_ + ".nothing"});
    EXPECT_EQ(few.code, 2);
    EXPECT_NE(few.err.find("could not open"), std::string::npos);  // the parameter file

    few = runMrs({"process", base_ + ".inp"});
    EXPECT_EQ(few.code, 2);
    // What was found and what was looked for, on one line.
    EXPECT_EQ(few.err, "mrs process: ERROR 2. Not enough data for inversion (3 record files found (" +
                           base_ + ".1, " + base_ + ".2, " + base_ + ".3), at least 4 needed; looked for " +
                           base_ + ".1 ... .40 and .01 ... .040)\n");
    EXPECT_FALSE(fs::exists(base_ + ".qbl"));
}

// A parameter file's line 3 with the given window, filter mode, band, time constant, layers
// and notch flag; the rest automatic.
std::string parameterText(const char* window, const char* mode, const char* band, const char* tau,
                          const char* layers, const char* notch) {
    return std::string("c:\nc:\n") + window + " " + mode + " " + band + " " + tau + " -1.00 " +
           layers + " 1 1 1 " + notch + " 50.0 1 7.00e-09 3 -1.00\n";
}

// The values that the dialog's "Run" would limit are limited here too, each with a line
// that gives both values. A band or time constant of 0 shows as automatic in the dialog.
TEST_F(Process, ParameterValuesGetTheLimitsOfTheDialogWithALineEach) {
    writeRecords(5);
    struct Case {
        std::string qin;
        const char* summary;              // in the first output line
        std::vector<const char*> lines;   // on the error stream
    } cases[] = {
        {parameterText("50", "1", "0.00", "-1.00", "55", "0"), "W = 50 samples, band-pass 10.00 Hz",
         {"window 50 ms is limited to 100 ms", "band 0.00 Hz is taken as automatic (10 Hz)",
          "layers 55 is limited to 40"}},
        {parameterText("-1", "0", "-1.00", "70.00", "-1", "0"), "W = 100 samples, RC filter 50.00 ms",
         {"time constant 70.00 ms is limited to 50.00 ms"}},
        {parameterText("-1", "1", "0.50", "-1.00", "0", "0"), "band-pass 1.00 Hz",
         {"band 0.50 Hz is limited to 1.00 Hz", "layers 0 is taken as automatic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qin);
        mrs::testing::writeText(base_ + ".qin", c.qin);
        ToolRun run = runMrs({"process", base_ + ".inp", base_ + ".qin"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
        for (const char* line : c.lines) {
            EXPECT_NE(run.err.find(std::string("mrs process: ") + line), std::string::npos) << run.err;
        }
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
                  static_cast<long>(c.lines.size())) << run.err;
    }
}

// With the notch on, the harmonic that sits on the signal (2000 Hz is the 40th of 50 Hz)
// is named; at 2025 Hz the nearest harmonics are 25 Hz away and nothing is said.
TEST_F(Process, NotchOnAHarmonicNearTheSignalIsWarned) {
    struct Case {
        double f0;
        bool warned;
    } cases[] = {{2000.0, true}, {2006.0, true}, {2025.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f0);
        writeRecords(5, c.f0);
        mrs::testing::writeText(base_ + ".qin", parameterText("-1", "1", "10.00", "-1.00", "-1", "1"));
        ToolRun run = runMrs({"process", base_ + ".inp", base_ + ".qin"});
        ASSERT_EQ(run.code, 0) << run.err;
        const std::size_t at = run.err.find("harmonic");
        EXPECT_EQ(at != std::string::npos, c.warned) << run.err;
        if (c.warned) {
            const std::string line = run.err.substr(run.err.rfind('\n', at) + 1,
                                                    run.err.find('\n', at) - run.err.rfind('\n', at) - 1);
            EXPECT_NE(line.find("notch"), std::string::npos) << line;
            EXPECT_NE(line.find("2000 Hz"), std::string::npos) << line;
        }
    }
}

// A record file that cannot be read is named once; a data path that names no sounding
// file (a record file) is refused.
TEST_F(Process, SkippedRecordNamedOnceAndRecordFileRefusedAsDataPath) {
    writeRecords(5);
    mrs::testing::writeText(base_ + ".6", "");
    ToolRun run = runMrs({"process", base_ + ".inp"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "mrs process: " + base_ + ".6: empty record file; record skipped\n");

    run = runMrs({"process", base_ + ".1"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("names no sounding file"), std::string::npos) << run.err;
    EXPECT_EQ(runMrs({"process", base_ + ".INP"}).code, 2);  // no such file
}

}  // namespace
}  // namespace mrs::cli
