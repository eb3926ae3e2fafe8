#include <filesystem>

#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

#include "mrs/file_io.h"
#include "tool_run.h"

namespace mrs::cli {
namespace {

std::string scratch(const std::string& name) { return mrs::testing::scratchPath(name); }

// Seven record lines of a job, the third (computing parameters) and fourth (section) given.
std::string jobText(const std::string& computing, const std::string& section) {
    return "1 100 0 1 0 0 0\n0 0 0 0 0 0 0\n" + computing + "\n" + section + "\n" +
           "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
           "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

TEST(MrsValidate, TheBundledExampleJobIsValid) {
    ToolRun r = runMrs({"validate", MRS_EXAMPLES_DIR "/job.qmc"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "OK\n");
    EXPECT_EQ(r.err, "");
}

TEST(MrsValidate, PrintsTheFirstFailingCheckAndExitsWithTwo) {
    struct Row {
        const char* name;
        std::string text;
        const char* printed;
    };
    const Row rows[] = {
        {"frequency", jobText("400 -60 100 40 10000 0 0", "1 150 100 0 0 0 0 0 0 0 0 0 0"),
         "Frequency is wrong (500Hz < frequency < 3000Hz)\n"},
        // The inclination is shown without sign, so a southern 95 degrees fails as 95.
        {"inclination", jobText("2000 95 100 40 10000 0 0", "1 150 100 0 0 0 0 0 0 0 0 0 0"),
         "GMF inclination is wrong (0\u00b0 < inclination < 90\u00b0)\n"},
        // A negative stored depth is the single-depth mode with its own bounds.
        {"single depth", jobText("2000 -60 -0.05 40 10000 0 0", "1 150 100 0 0 0 0 0 0 0 0 0 0"),
         "OK\n"},
        {"depth", jobText("2000 -60 0.05 40 10000 0 0", "1 150 100 0 0 0 0 0 0 0 0 0 0"),
         "Max. depth is wrong (5m < depth < 500m)\n"},
        {"thickness", jobText("2000 -60 100 40 10000 0 0", "2 10 100 10 20 0 0 0 0 0 0 0 0"),
         "Thickness of conductive layers is wrong (thickness > 0.1m)\n"},
    };
    for (const Row& row : rows) {
        std::string path = scratch(std::string(row.name) + ".qmc");
        ASSERT_TRUE(writeFileAtomic(path, row.text));
        ToolRun r = runMrs({"validate", path});
        EXPECT_EQ(r.out, row.printed) << row.name;
        EXPECT_EQ(r.code, std::string(row.printed) == "OK\n" ? 0 : 2) << row.name;
    }
}

TEST(MrsValidate, ALayerCountOfABillionIsReportedAndShownAsOneLayer) {
    std::string path = scratch("billion.qmc");
    ASSERT_TRUE(writeFileAtomic(
        path, jobText("2000 -60 100 40 10000 0 0", "1e9 150 100 0 0 0 0 0 0 0 0 0 0")));
    ToolRun r = runMrs({"validate", path});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "OK\n");
    EXPECT_NE(r.err.find("1000000000 layers"), std::string::npos) << r.err;
}

TEST(MrsValidate, MissingMalformedOrNoFileExitsWithTwoAndAMessage) {
    std::string missing = scratch("missing.qmc");
    std::string empty = scratch("empty.qmc");
    ASSERT_TRUE(writeFileAtomic(empty, ""));
    std::string longToken = scratch("token.qmc");
    ASSERT_TRUE(writeFileAtomic(longToken, std::string(30, '7') + "\n"));
    struct Row {
        Args args;
        const char* inErr;
    };
    const Row rows[] = {
        {{"validate", missing}, "cannot open"},
        {{"validate", empty}, "the file is empty"},
        {{"validate", longToken}, "token longer than 19 characters"},
        {{"validate", std::filesystem::current_path().string()}, "is a folder"},
        {{"validate"}, "usage: mrs validate JOB.qmc"},
        {{"validate", "a.qmc", "b.qmc"}, "usage: mrs validate JOB.qmc"},
    };
    for (const Row& row : rows) {
        ToolRun r = runMrs(row.args);
        EXPECT_EQ(r.code, 2) << row.inErr;
        EXPECT_EQ(r.out, "") << row.inErr;
        EXPECT_NE(r.err.find(row.inErr), std::string::npos) << r.err;
    }
    EXPECT_NE(runMrs({"validate", missing}).err.find(missing), std::string::npos);
}

TEST(MrsValidate, HelpIsAnsweredByTheTool) {
    ToolRun r = runMrs({"validate", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: mrs validate JOB.qmc"), std::string::npos);
    ToolRun all = runMrs({"--help"});
    EXPECT_NE(all.out.find("mrs validate JOB.qmc"), std::string::npos);
}

}  // namespace
}  // namespace mrs::cli
