// mrs hydrus compare and to-hydrus on a copy of a HYDRUS example project.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

#include "mrs/file_io.h"
#include "mrs/file_lock.h"
#include "mrs/hydconv/hydrus_export.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"
#include "tool_run.h"

namespace mrs::cli {
namespace {

namespace fs = std::filesystem;

const std::string kHydData = std::string(MRS_HYD_DATA_DIR);

std::string scratch(const std::string& name) { return mrs::testing::scratchFolder(name); }

std::string copyProject(const std::string& project, const std::string& name) {
    const std::string root = scratch(name);
    fs::copy(kHydData + "/" + project, root + "/project");
    return root + "/project";
}

TEST(HydrusCommand, ToHydrusFromTheSimulation) {
    const std::string project = copyProject("evapor", "to_hydrus");
    const std::string fitPath = project + "/Fit.in";
    const std::string before = *readWholeFile(fitPath);
    // Without --yes: what would be rewritten, and nothing is.
    ToolRun run = runMrs({"hydrus", "to-hydrus", project, "--from-hydrus", fitPath});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "mrs hydrus: would rewrite " + fitPath + " (the previous version kept as " +
                           fitPath + ".bak)\nmrs hydrus: not confirmed; give --yes to rewrite the "
                           "files of the HYDRUS project\n");
    EXPECT_EQ(*readWholeFile(fitPath), before);
    EXPECT_FALSE(fs::exists(fitPath + ".bak"));

    run = runMrs({"hydrus", "to-hydrus", project, "--from-hydrus", fitPath, "--yes"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("HYDRUS: 5 observation nodes, 2 print times, 101 nodes (cm, days)"),
              std::string::npos);
    EXPECT_EQ(*readWholeFile(fitPath + ".bak"), before);
    const std::string fit = *readWholeFile(fitPath);
    // Two print times, the first at 0 (written as 0.1), five observation nodes, after the 181
    // observations of the file that are no water contents at those nodes (its pressure heads
    // and the water content at position 0); the file's CRLF line ends kept.
    EXPECT_NE(run.out.find("10 observations written, 181 observations of Fit.in kept"), std::string::npos) << run.out;
    EXPECT_NE(fit.find("\r\n   191     100     1\r\n"), std::string::npos) << fit.substr(0, 200);
    EXPECT_NE(fit.find("WTS\r\n    0.001389       -19.73     1     1        1 \r\n"), std::string::npos);
    EXPECT_NE(fit.find("     4.16666     0.183675     2     0        1 \r\n   0.100000      0.306500     2    1    1\r\n"),
              std::string::npos);
    EXPECT_NE(fit.find("   0.100000      0.306500     2    1    1\r\n"), std::string::npos);
    const std::size_t countLine = before.find("   NOBB");
    EXPECT_EQ(fit.substr(0, countLine), before.substr(0, countLine));
    // to-hydrus writes into the project only.
    EXPECT_FALSE(fs::exists(fs::path(project).parent_path() / "HYDRUS_to_Surfer"));

    // A second rewrite leaves the first original in Fit.in.bak, and says so.
    run = runMrs({"hydrus", "to-hydrus", project, "--from-model", fitPath, "--yes"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(fitPath + ": rewritten (the original kept in " + fitPath +
                           ".bak from an earlier rewrite)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(*readWholeFile(fitPath), fit);
    EXPECT_EQ(*readWholeFile(fitPath + ".bak"), before);
}

// Where HYDRUS_to_Surfer cannot be made beside the project, the commands that write it fail
// and to-hydrus, which does not, works.
TEST(HydrusCommand, OnlyTheSurferCommandsNeedTheFolderBesideTheProject) {
    const std::string project = copyProject("evapor", "no_surfer");
    const std::string blocker = fs::path(project).parent_path().string() + "/HYDRUS_to_Surfer";
    ASSERT_TRUE(writeFileAtomic(blocker, "a file where the folder would be\n"));
    ToolRun run = runMrs({"hydrus", "to-hydrus", project, "--from-model", project + "/Fit.in", "--yes"});
    EXPECT_EQ(run.code, 0) << run.err;
    run = runMrs({"hydrus", "compare", project, project + "/none.bhm"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "mrs hydrus: Could not Open File: " + blocker + "\n");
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
    EXPECT_TRUE(fileExists(root + "/HYDRUS_to_Surfer/HYDRUS_to_Surfer.dat"));

    // A second export over the tree is refused without confirmation, and nothing is deleted.
    ASSERT_TRUE(writeFileAtomic(root + "/mrs/series/Time_1/MRS_Mod_Time_1.qov", "old"));
    run = runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "5", "--noise", "2"});
    EXPECT_EQ(run.code, 2);  // as to-hydrus without --yes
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

// The water columns printed by compare: (MRS, HYDRUS) per result time.
std::vector<std::pair<double, double>> waterColumns(const std::string& out) {
    std::vector<std::pair<double, double>> columns;
    std::istringstream in(out.substr(out.find(" N  time      V-Brevant")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind(" ", 0) == 0 && line.find('=') == std::string::npos) {
        std::istringstream row(line);
        double n, time, mrs, hydrus;
        if (row >> n >> time >> mrs >> hydrus) columns.push_back({mrs, hydrus});
    }
    return columns;
}

// HYDRUS -> synthetic soundings -> inversion -> comparison: the inverted water columns follow
// the simulated ones as the infiltration front moves down.
TEST(HydrusCommand, RoundTripThroughTheInversion) {
    const std::string project = copyProject("1infiltr", "round_trip");
    const std::string root = fs::path(project).parent_path().string();
    const std::string matrix = exampleMatrix(root);
    const std::string index = root + "/mrs/series.bhm";
    ToolRun run = runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    run = runMrs({"invert-series", index, matrix, "--jobs", "3"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("3 of 3 soundings inverted"), std::string::npos) << run.out;
    run = runMrs({"hydrus", "compare", project, index});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto columns = waterColumns(run.out);
    ASSERT_EQ(columns.size(), 3u) << run.out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Measured with seed 1: the inverted columns are 5.1-7.3 % below the simulated ones (the
        // smoothed inversion of a sharp front); the band leaves about 2 % either side, so that a
        // synthetic signal 5 % too large or too small fails.
        const double relative = columns[i].first / columns[i].second - 1.0;
        EXPECT_GT(relative, -0.095) << i << ": " << columns[i].first << " " << columns[i].second;
        EXPECT_LT(relative, -0.03) << i << ": " << columns[i].first << " " << columns[i].second;
        if (i > 0) {
            EXPECT_GT(columns[i].first - columns[i - 1].first, 150) << i;
        }
    }
    EXPECT_TRUE(fileExists(root + "/mrs/series/All_zud/MRS_Mod_Time_3.qov"));
    EXPECT_TRUE(fileExists(root + "/mrs/series/Brevant_to_Surfer/Volume_to_Grapher.dat"));

    // Appraised, every time step gets its appraisal beside results that stay as they were;
    // inverted again without, the appraisals go.
    const std::string qov3 = *readWholeFile(root + "/mrs/series/Time_3/MRS_Mod_Time_3.qov");
    run = runMrs({"invert-series", index, matrix, "--appraise", "4", "--jobs", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (int t = 1; t <= 3; ++t) {
        const std::string step = root + "/mrs/series/Time_" + std::to_string(t) + "/MRS_Mod_Time_" +
                                 std::to_string(t);
        EXPECT_EQ(readWholeFile(step + "_appraisal.txt").value_or("").rfind("# top_m bottom_m ", 0), 0u) << t;
    }
    EXPECT_EQ(*readWholeFile(root + "/mrs/series/Time_3/MRS_Mod_Time_3.qov"), qov3);
    ASSERT_EQ(runMrs({"invert-series", index, matrix}).code, 0);
    EXPECT_FALSE(fileExists(root + "/mrs/series/Time_2/MRS_Mod_Time_2_appraisal.txt"));

    // The inversion writes the classic layout; read as the later one it is refused.
    run = runMrs({"hydrus", "compare", project, index, "--version", "12"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "mrs hydrus: Error: " + root + "/mrs/series/Time_1/MRS_Mod_Time_1.qov: line 3 holds more "
                       "values than the Brevant 12.x header (a results file of the Brevant 6.6 "
                       "layout?)\n");
}

// "Brv->HYD": the first inverted profile becomes the initial condition of PROFILE.DAT and the
// MRS series at the observation nodes the data of Fit.in.
TEST(HydrusCommand, ToHydrusFromTheResults) {
    const std::string project = copyProject("evapor", "from_results");
    const std::string root = fs::path(project).parent_path().string();
    const std::string matrix = exampleMatrix(root);
    const std::string index = root + "/mrs/series.bhm";
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "2"}).code, 0);
    ToolRun run = runMrs({"hydrus", "to-hydrus", project, "--from-results", index,
                          project + "/Fit.in"});
    // Without inverted soundings there are no results to write.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "mrs hydrus: Could not Open File: " + root + "/mrs/series/Time_1/MRS_Mod_Time_1.qov\n");
    ASSERT_EQ(runMrs({"invert-series", index, matrix}).code, 0);
    const std::string profileBefore = *readWholeFile(project + "/PROFILE.DAT");
    const std::string fitBefore = *readWholeFile(project + "/Fit.in");

    // EVAPOR gives its initial condition in pressure head: no water content goes into it,
    // and Fit.in is not written either.
    run = runMrs({"hydrus", "to-hydrus", project, "--from-results", index, project + "/Fit.in", "--yes"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("mrs hydrus: Error: PROFILE.DAT gives the initial condition as pressure head "
                           "(InitCond = f in SELECTOR.IN): water contents are not written into it ("),
              std::string::npos)
        << run.err;
    EXPECT_EQ(*readWholeFile(project + "/PROFILE.DAT"), profileBefore);
    EXPECT_EQ(*readWholeFile(project + "/Fit.in"), fitBefore);

    // The same project with InitCond = t.
    std::string selector = *readWholeFile(project + "/Selector.in");
    const std::string flags = " t     t      -1       f\r\n";
    ASSERT_NE(selector.find(flags), std::string::npos);
    selector.replace(selector.find(flags), flags.size(), " t     t      -1       t\r\n");
    ASSERT_TRUE(writeFileAtomic(project + "/Selector.in", selector));
    run = runMrs({"hydrus", "to-hydrus", project, "--from-results", index, project + "/Fit.in"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("would rewrite " + project + "/PROFILE.DAT"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("would rewrite " + project + "/Fit.in"), std::string::npos);
    EXPECT_EQ(*readWholeFile(project + "/PROFILE.DAT"), profileBefore);
    run = runMrs({"hydrus", "to-hydrus", project, "--from-results", index, project + "/Fit.in", "--yes"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("10 observations written"), std::string::npos) << run.out;
    EXPECT_EQ(*readWholeFile(project + "/PROFILE.DAT.bak"), profileBefore);
    EXPECT_EQ(*readWholeFile(project + "/Fit.in.bak"), fitBefore);
    const std::string profile = *readWholeFile(project + "/PROFILE.DAT");
    // Node 1 (0 cm) of the older layout: water content of the first inverted layer in place of h.
    const std::string node1 = profile.substr(profile.find("\n  1  ") + 1, 40);
    EXPECT_EQ(node1.substr(0, 20), "  1  0.000000e+000  ");
    // The 10 cm soil column reaches no 0.5 m layer of the MRS models, so the soundings carry no
    // signal, the inversion finds no water and the floor thr + 0.001 (thr = 0.095) applies.
    EXPECT_DOUBLE_EQ(toDouble(node1.substr(20, 13)), 0.096);
    // The fixed points before the nodes and the lines after them are byte for byte the same.
    const std::size_t nodes = profileBefore.find("\r\n    1  0.000000e+000 -");
    ASSERT_NE(nodes, std::string::npos);
    EXPECT_EQ(profile.substr(0, nodes), profileBefore.substr(0, nodes));
    const std::string tail = profileBefore.substr(profileBefore.rfind("\r\n  101 "));
    const std::string tailAfterNodes = tail.substr(tail.find("\r\n", 2));
    EXPECT_EQ(profile.substr(profile.size() - tailAfterNodes.size()), tailAfterNodes);
    const std::string fit = *readWholeFile(project + "/Fit.in");
    EXPECT_NE(fit.find("\r\n   191     100     1\r\n"), std::string::npos);
    EXPECT_NE(fit.find("   0.100000      "), std::string::npos);
}

// Links to files outside in place of the tree's own files and folders: the result files of
// a time step, the collected copies of All_zud, the tables of Brevant_to_Surfer. Each is
// refused; nothing outside changes.
TEST(HydrusCommand, LinksInTheTreeAreNotWrittenThrough) {
    const std::string project = copyProject("1infiltr", "tree_links");
    const std::string root = fs::path(project).parent_path().string();
    const std::string matrix = exampleMatrix(root);
    const std::string index = root + "/mrs/series.bhm";
    const std::string tree = root + "/mrs/series";
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index}).code, 0);
    const std::string precious = root + "/precious.txt";
    ASSERT_TRUE(writeFileAtomic(precious, "keep\n"));
    fs::create_symlink(precious, tree + "/Time_1/MRS_Mod_Time_1.qov");
    ToolRun run = runMrs({"invert-series", index, matrix});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(tree + "/Time_1/MRS_Mod_Time_1.qov: is a symbolic link; it is not "
                                  "written through"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(*readWholeFile(precious), "keep\n");
    EXPECT_TRUE(fs::is_symlink(tree + "/Time_1/MRS_Mod_Time_1.qov"));
    fs::remove(tree + "/Time_1/MRS_Mod_Time_1.qov");
    ASSERT_EQ(runMrs({"invert-series", index, matrix}).code, 0);

    for (const char* folder : {"All_zud", "Brevant_to_Surfer"}) {
        SCOPED_TRACE(folder);
        const std::string outside = root + "/outside_" + folder;
        fs::create_directories(outside);
        std::error_code ec;
        fs::remove_all(tree + "/" + folder, ec);
        fs::create_directory_symlink(outside, tree + "/" + folder);
        run = runMrs({"hydrus", "compare", project, index});
        EXPECT_NE(run.code, 0);
        EXPECT_NE(run.err.find("The folder " + tree + "/" + folder +
                               " of the export tree is a symbolic link; nothing is written through it"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_empty(outside));
        fs::remove(tree + "/" + folder);
    }
    // A link in place of a collected copy in All_zud.
    fs::create_directories(tree + "/All_zud");
    fs::create_symlink(precious, tree + "/All_zud/MRS_Mod_Time_1.qov");
    run = runMrs({"hydrus", "compare", project, index});
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.err.find(tree + "/All_zud/MRS_Mod_Time_1.qov: is a symbolic link; it is not written through"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(*readWholeFile(precious), "keep\n");
    fs::remove(tree + "/All_zud/MRS_Mod_Time_1.qov");
    ASSERT_EQ(runMrs({"hydrus", "compare", project, index}).code, 0);
}

// A series inversion and an export of the same index never overlap: each is turned away
// while the other holds the tree (an inversion holds it shared, so that inversions of one
// series may run side by side), and the one turned away writes nothing.
TEST(HydrusCommand, InvertSeriesAndExportTakeTurns) {
    const std::string project = copyProject("1infiltr", "series_lock");
    const std::string root = fs::path(project).parent_path().string();
    const std::string matrix = exampleMatrix(root);
    const std::string index = root + "/mrs/series.bhm";
    const std::string tree = root + "/mrs/series";
    const std::string lockPath = hyd::exportLockPath(tree);
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index}).code, 0);
    {
        std::optional<FileLock> exporting = FileLock::acquireRemoved(lockPath, FileLock::Wait::No);
        ASSERT_TRUE(exporting);
        ToolRun run = runMrs({"invert-series", index, matrix});
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "mrs invert-series: an export to " + index +
                               " is running; nothing was inverted (run it again once the export has ended)\n");
        EXPECT_FALSE(fs::exists(tree + "/Time_1/MRS_Mod_Time_1.qov"));
        // The comparison reads (and writes into) the tree too.
        run = runMrs({"hydrus", "compare", project, index});
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("mrs hydrus: an export to " + index + " is running; nothing was compared"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(tree + "/Brevant_to_Surfer"));
    }
    EXPECT_FALSE(fs::exists(lockPath));
    {
        std::optional<FileLock> inverting =
            FileLock::acquireRemoved(lockPath, FileLock::Wait::No, nullptr, nullptr, FileLock::Mode::Shared);
        ASSERT_TRUE(inverting);
        const std::string before = *readWholeFile(tree + "/Time_2/MRS_Mod_Time_2.01");
        ToolRun run = runMrs({"hydrus", "to-mrs", project, matrix, index, "--yes", "--seed", "7"});
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("The series " + index + " is being inverted; nothing was written"), std::string::npos)
            << run.err;
        EXPECT_EQ(*readWholeFile(tree + "/Time_2/MRS_Mod_Time_2.01"), before);
        // A second inversion of the series runs beside the first, and leaves the lock to it.
        run = runMrs({"invert-series", index, matrix});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(fs::exists(lockPath));
    }
    EXPECT_FALSE(fs::exists(lockPath));
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index, "--yes"}).code, 0);
}

TEST(HydrusCommand, InvertSeriesReportsFailedSteps) {
    const std::string project = copyProject("1infiltr", "series_failure");
    const std::string root = fs::path(project).parent_path().string();
    const std::string matrix = exampleMatrix(root);
    const std::string index = root + "/mrs/series.bhm";
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index}).code, 0);
    // Time step 2 loses its records.
    for (int k = 1; k <= 20; ++k) {
        fs::remove(root + "/mrs/series/Time_2/MRS_Mod_Time_2.0" + std::to_string(k));
    }
    ToolRun run = runMrs({"invert-series", index, matrix});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("2 of 3 soundings inverted, 1 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("mrs invert-series: Time_2: ERROR 2. Not enough data for inversion ("), std::string::npos)
        << run.err;
    EXPECT_TRUE(fileExists(root + "/mrs/series/Time_3/MRS_Mod_Time_3.qov"));

    // Time step 3 becomes a link to a copy elsewhere: its results are not written through it.
    fs::rename(root + "/mrs/series/Time_3", root + "/elsewhere");
    fs::remove(root + "/elsewhere/MRS_Mod_Time_3.qov");
    fs::create_directory_symlink(root + "/elsewhere", root + "/mrs/series/Time_3");
    run = runMrs({"invert-series", index, matrix});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("mrs invert-series: Time_3: " + root + "/mrs/series/Time_3 is a symbolic link; the results "
                           "are not written through it"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fileExists(root + "/elsewhere/MRS_Mod_Time_3.qov"));

    ASSERT_TRUE(writeFileAtomic(index, "   N   Time ( days )  Brevant files: 1\n   1  0.0  ../x.mod\n"));
    run = runMrs({"invert-series", index, matrix});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("Model file name '../x.mod' of the index file leaves its Time folder"),
              std::string::npos);
}

TEST(HydrusCommand, RefusalsAndUsage) {
    const std::string project = copyProject("phydrus_example", "refusals");
    ToolRun run = runMrs({"hydrus", "to-hydrus", project, "--from-model", project + "/Fit.in"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err.rfind("mrs hydrus: Error: Cannot recognize format of the file Obs_Node.out (line ", 0), 0u)
        << run.err;
    const std::string infiltr = copyProject("1infiltr", "compare_noindex");
    run = runMrs({"hydrus", "compare", infiltr, "/nonexistent/x.bhm"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "mrs hydrus: Could not Open File: /nonexistent/x\n");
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
