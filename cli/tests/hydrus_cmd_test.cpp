// mrs hydrus compare and to-hydrus on a copy of a HYDRUS example project.
#include <filesystem>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "tool_run.h"

namespace mrs::cli {
namespace {

namespace fs = std::filesystem;

const std::string kHydData = std::string(MRS_HYD_DATA_DIR);

std::string scratch(const std::string& name) {
    const fs::path p = fs::path(::testing::TempDir()) / "mrs_hydrus_cmd" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

std::string copyProject(const std::string& project, const std::string& name) {
    const std::string root = scratch(name);
    fs::copy(kHydData + "/" + project, root + "/project");
    return root + "/project";
}

TEST(HydrusCommand, ToHydrusFromTheSimulation) {
    const std::string project = copyProject("evapor", "to_hydrus");
    const ToolRun run = runMrs({"hydrus", "to-hydrus", project, "--from-hydrus", project + "/Fit.in"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("HYDRUS: 5 observation nodes, 2 print times, 101 nodes (cm, days)"),
              std::string::npos);
    const std::string fit = *readWholeFile(project + "/Fit.in");
    // Two print times, the first at 0 (written as 0.1), five observation nodes.
    EXPECT_NE(fit.find("\n   10     100     1\n"), std::string::npos) << fit.substr(0, 200);
    EXPECT_NE(fit.find("   0.100000      0.306500     2    1    1\n"), std::string::npos);
    // The HYDRUS profile export beside the project.
    EXPECT_TRUE(fileExists(fs::path(project).parent_path().string() +
                           "/HYDRUS_to_Surfer/HYDRUS_to_Surfer.dat"));
}

// A kernel matrix of the example job (100 m circular loop, 2000 Hz, to 100 m and 10000 A-ms).
std::string exampleMatrix(const std::string& folder) {
    EXPECT_EQ(runMrs({"kernel", "--example", folder + "/job.qmc"}).code, 0);
    const ToolRun run = runMrs({"kernel", folder + "/job.qmc", folder + "/loop.mrm", "--threads", "4"});
    EXPECT_EQ(run.code, 0) << run.err;
    return folder + "/loop.mrm";
}

TEST(HydrusCommand, ToMrsWritesTheTreeAndAsksBeforeCleaning) {
    const std::string project = copyProject("1infiltr", "to_mrs");
    const std::string root = fs::path(project).parent_path().string();
    const std::string matrix = exampleMatrix(root);
    const std::string index = root + "/mrs/series.bhm";
    ToolRun run = runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "5", "--noise", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("3 print times: 66 files written under " + root + "/mrs/series (Brevant 6.6)"),
              std::string::npos)
        << run.out;
    const std::string first = *readWholeFile(root + "/mrs/series/Time_3/MRS_Mod_Time_3.07");
    EXPECT_EQ(readWholeFile(index)->substr(0, 41), "   N   Time ( hours, )  Brevant files: 3\n");

    // A second export over the tree is refused without confirmation, and nothing is deleted.
    ASSERT_TRUE(writeFileAtomic(root + "/mrs/series/Time_1/MRS_Mod_Time_1.qov", "old"));
    run = runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "5", "--noise", "2"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("All existing BREVANT data will be deleted"), std::string::npos);
    EXPECT_TRUE(fileExists(root + "/mrs/series/Time_1/MRS_Mod_Time_1.qov"));
    run = runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "5", "--noise", "2",
                  "--yes", "--version", "12"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(fileExists(root + "/mrs/series/Time_1/MRS_Mod_Time_1.qov"));
    // The same seed gives the same noise.
    EXPECT_EQ(*readWholeFile(root + "/mrs/series/Time_3/MRS_Mod_Time_3.07"), first);

    run = runMrs({"hydrus", "to-mrs", project, root + "/none.mrm", index});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("Could not Open File: " + root + "/none.mrm"), std::string::npos);
}

TEST(HydrusCommand, RefusalsAndUsage) {
    const std::string project = copyProject("phydrus_example", "refusals");
    ToolRun run = runMrs({"hydrus", "to-hydrus", project, "--from-model", project + "/Fit.in"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "Error: Cannot recognize format of the file Obs_Node.out\n");
    const std::string infiltr = copyProject("1infiltr", "compare_noindex");
    run = runMrs({"hydrus", "compare", infiltr, "/nonexistent/x.bhm"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "Could not Open File: /nonexistent/x\n");
    run = runMrs({"hydrus", "compare", infiltr});
    EXPECT_EQ(run.code, 2);
    run = runMrs({"hydrus", "frobnicate"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("unknown sub-command frobnicate"), std::string::npos);
    const std::string evapor = copyProject("evapor", "nofit");
    run = runMrs({"hydrus", "to-hydrus", evapor, "--from-hydrus", evapor + "/PROFILE.DAT"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("Error: Cannot read HYDRUS input file 'Fit.in' "), std::string::npos);
}

}  // namespace
}  // namespace mrs::cli
