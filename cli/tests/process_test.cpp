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

    void writeRecords(int n) {
        std::vector<mrs::testing::SyntheticRecord> records;
        std::vector<int> numbers;
        for (int i = 0; i < n; ++i) {
            mrs::testing::SyntheticRecord r;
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
    EXPECT_EQ(few.err, "ERROR 2. Not enough data for inversion \n");
    EXPECT_FALSE(fs::exists(base_ + ".qbl"));
}

}  // namespace
}  // namespace mrs::cli
