/*
 * Checks the text form of the run parameters and the rules applied to their values: the exact
 * layout written, a save and load into a fresh object, the limits, and the messages for damaged
 * files. The value -1 marks an automatic setting; it passes through formatting and limiting
 * unchanged, and resolveAutomatic then puts a number in its place. What the limits do to a value
 * depends on whether it came from the dialog or from a file.
 */
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"

namespace fs = std::filesystem;

namespace mrs::inversion {
namespace {

// The process id keeps test runs going on at the same time apart. Within one process the same name
// gives the same path, so each caller passes its own prefix and removes the file itself.
std::string tempPath(const std::string& name) {
    return (fs::temp_directory_path() / (name + std::to_string(::getpid()))).string();
}

TEST(RunParameterFile, FirstStartDefaultsAreSavedInTheFileLayout) {
    RunParameters p;  // no qua_ipar.qin: RC filter, everything automatic, notch off, 50 Hz, Wide
    EXPECT_EQ(formatRunParameters(p),
              "c:\nc:\n"
              "   -1   0  -1.00   -1.00     -1.00   -1   1  1  1  0 50.0  1 7.00e-09  3    -1.00\n");
    // Resolving comes after the formatting check because it overwrites the -1 marks, and the
    // expected text above must still show them.
    resolveAutomatic(p);
    EXPECT_EQ(p.windowMs, 200);
    EXPECT_EQ(p.timeConstantMs, 15.0f);
}

TEST(RunParameterFile, SaveAndLoadAgain) {
    RunParameters p;
    p.matrixPath = "/data/m100.mrm";
    p.dataPath = "/data/site.inp";
    p.windowMs = 300;
    p.filterMode = 1;
    p.bandHz = 12.5;
    p.regularizationW = 500;
    p.regularizationT1 = 0.0;  // reopens as a given parameter 0, not as automatic
    p.layers = 16;
    p.notchOn = true;
    p.notchFrequencyHz = 60;
    p.cpAutomatic = 0;
    p.cp = 8.5e-9;
    p.notchPasses = 1;
    const std::string path = tempPath("qua_ipar_save_");
    ASSERT_TRUE(saveRunParameters(path, p));
    RunParameters q;
    std::string problem;
    ASSERT_TRUE(loadRunParameters(path, q, &problem));
    fs::remove(path);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(q.matrixPath, p.matrixPath);
    EXPECT_EQ(q.dataPath, p.dataPath);
    EXPECT_EQ(q.windowMs, 300);
    EXPECT_EQ(q.filterMode, 1);
    // Exact comparison works because the chosen values fit the printed decimals: 12.5 is written
    // as 12.50 and 8.5e-9 as 8.50e-09. A value with more digits would come back rounded.
    EXPECT_EQ(q.bandHz, 12.5);
    EXPECT_EQ(q.regularizationW, 500.0);
    EXPECT_EQ(q.regularizationT1, 0.0);
    EXPECT_EQ(q.layers, 16);
    EXPECT_TRUE(q.notchOn);
    EXPECT_EQ(q.notchFrequencyHz, 60.0);
    EXPECT_EQ(q.cpAutomatic, 0);
    EXPECT_EQ(q.cp, 8.5e-9);
    EXPECT_EQ(q.notchPasses, 1);
}

TEST(RunParameterFile, LimitsWhenTheValuesAreTaken) {
    RunParameters p;
    p.windowMs = 5000;
    p.bandHz = 0.5;
    p.timeConstantMs = 70.0f;
    p.layers = 0;        // a layer text that is not a number reads as 0
    p.notchBandHz = 7.0;
    const std::vector<std::string> lines = applyRunLimits(p, ParameterSource::Dialog);
    EXPECT_EQ(p.windowMs, 1000);
    EXPECT_EQ(p.bandHz, 1.0);
    EXPECT_EQ(p.timeConstantMs, 50.0f);
    EXPECT_EQ(p.layers, 1);
    EXPECT_EQ(p.notchBandHz, 3.0);
    // One message for each changed value, in this fixed order; comparing whole vectors checks the
    // order too.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "window 5000 ms is limited to 1000 ms", "band 0.50 Hz is limited to 1.00 Hz",
                         "time constant 70.00 ms is limited to 50.00 ms", "layers 0 is limited to 1",
                         "notch band 7.0 Hz is limited to 3.0 Hz"}));
    // The limited values must still line up in their columns: 50.00 fills a field of six after two
    // blanks, hence three blanks before it.
    EXPECT_NE(formatRunParameters(p).find(" 1000   0  1.00   50.00"), std::string::npos);
    EXPECT_EQ(processingParameters(p).notchBandHz, 3.0);
    EXPECT_TRUE(applyRunLimits(p, ParameterSource::Dialog).empty());  // limited values stay

    RunParameters automatic;  // -1 stays automatic
    EXPECT_TRUE(applyRunLimits(automatic, ParameterSource::File).empty());
    EXPECT_EQ(automatic.windowMs, -1);
    EXPECT_EQ(automatic.layers, -1);
    EXPECT_EQ(limitWindowMs(0), 100);
    EXPECT_EQ(limitTimeConstantMs(1.0f), 2.0f);
}

// A file's values as the dialog shows them before "Run": a band or time constant of 0 or
// less and fewer than one layer are automatic there; other values get the limits.
TEST(RunParameterFile, FileValuesAreTakenAsTheDialogShowsThem) {
    struct Row {
        double band;
        float tau;
        int layers, window;
        double bandAfter;
        float tauAfter;
        int layersAfter, windowAfter;
        // Number of messages expected. Turning a value into automatic counts as a change, so the
        // first row gives four; the last row changes nothing and gives none.
        std::size_t lines;
    } rows[] = {
        {0.0, 0.0f, 0, 0, -1, -1.0f, -1, 100, 4},
        {-5.0, -3.0f, -7, -5, -1, -1.0f, -1, 100, 4},
        {0.5, 1.0f, 41, 99, 1.0, 2.0f, 40, 100, 4},
        {12.5, 20.0f, 16, 300, 12.5, 20.0f, 16, 300, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.band);
        RunParameters p;
        p.bandHz = r.band;
        p.timeConstantMs = r.tau;
        p.layers = r.layers;
        p.windowMs = r.window;
        EXPECT_EQ(applyRunLimits(p, ParameterSource::File).size(), r.lines);
        EXPECT_EQ(p.bandHz, r.bandAfter);
        EXPECT_EQ(p.timeConstantMs, r.tauAfter);
        EXPECT_EQ(p.layers, r.layersAfter);
        EXPECT_EQ(p.windowMs, r.windowAfter);
    }
}

TEST(RunParameterFile, IncompleteOrDamagedFilesAreNamed) {
    const std::string path = tempPath("qua_ipar_bad_");
    struct Row {
        const char* text;
        const char* problem;
    } rows[] = {
        {"/m.mrm\n", "1 of 2 path lines and 0 of 15 numbers"},
        {"/m.mrm\n/d.inp\n  200   1  10.00\n", "2 of 2 path lines and 3 of 15 numbers"},
        {"/m.mrm\n/d.inp\n  200   1  1o.00   -1.00    -1.00   -1   1  1  1  0 50.0  1 "
         "7.00e-09  3    -1.00\n",
         "'1o.00' in the parameter file is not a number"},
    };
    for (const Row& row : rows) {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the load, and each row replaces the one before.
        std::ofstream(path, std::ios::binary) << row.text;
        RunParameters p;
        std::string problem;
        // A damaged file still counts as loaded here and is reported through the problem text,
        // while runParametersFromFile refuses the same file. The text is checked before the second
        // call reuses the string.
        EXPECT_TRUE(loadRunParameters(path, p, &problem));
        EXPECT_NE(problem.find(row.problem), std::string::npos) << problem;
        EXPECT_FALSE(runParametersFromFile(path, &problem));
    }
    fs::remove(path);
    std::string problem;
    EXPECT_FALSE(runParametersFromFile(path, &problem));
    EXPECT_EQ(problem.rfind("could not open", 0), 0u) << problem;
}

}  // namespace
}  // namespace mrs::inversion
