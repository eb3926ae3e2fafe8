/*
 * Follows run parameters from the file, or from the defaults, through resolveAutomatic to the
 * ProcessingParameters handed to the processing. Automatic values must be resolved first, and only
 * the selected filter gets its value filled in.
 */
#include "mrs/inversion/run_parameters.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace mrs::inversion {
namespace {

// Writes in binary mode so that line ends such as CR LF reach the reader unchanged. The caller
// removes the file.
std::string tempFile(const std::string& name, const std::string& text) {
    fs::path p = fs::temp_directory_path() / (name + std::to_string(::getpid()));
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

TEST(RunParameters, DefaultsWithoutAFile) {
    RunParameters p;
    EXPECT_FALSE(loadRunParameters("/nonexistent/qua_ipar.qin", p));
    resolveAutomatic(p);
    EXPECT_EQ(p.windowMs, 200);
    EXPECT_EQ(p.filterMode, 0);
    EXPECT_EQ(p.timeConstantMs, 15.0f);
    EXPECT_EQ(p.bandHz, -1);  // only the band-pass resolves the band
    ProcessingParameters q = processingParameters(p);
    EXPECT_EQ(q.windowMs, 200);
    // One signed number carries the filter choice: the RC filter gives its time constant negated,
    // 15 ms as -15, and the band-pass its band as a positive number.
    EXPECT_EQ(q.filter, -15.0);
    EXPECT_FALSE(q.notchOn);
    EXPECT_EQ(q.notchFrequencyHz, 50.0);
    EXPECT_EQ(q.notchPasses, 3);
    EXPECT_EQ(q.notchBandHz, 3.0);
}

TEST(RunParameters, ReadsTheFileWrittenByTheDialog) {
    // The layout of line 3: "%5i  %2i  %4.2f  %6.2f  %8.2f  %3i  %2i %2i %2i %2i %4.1f
    // %2i %3.2e %2i %8.2f".
    const std::string path = tempFile(
        "qua_ipar_",
        "/data/m100.mrm\r\n/data/site.inp\n"
        "  300   1  12.50   15.00    -1.00   -1   0  1  7  1 60.0  0 8.00e-09  1     0.00\n");
    RunParameters p;
    ASSERT_TRUE(loadRunParameters(path, p));
    fs::remove(path);
    // The first line ends in CR LF, and the CR must not become part of the path.
    EXPECT_EQ(p.matrixPath, "/data/m100.mrm");
    EXPECT_EQ(p.dataPath, "/data/site.inp");
    EXPECT_EQ(p.windowMs, 300);
    EXPECT_EQ(p.filterMode, 1);
    EXPECT_EQ(p.bandHz, 12.5);
    EXPECT_EQ(p.timeConstantMs, 15.0f);
    EXPECT_EQ(p.regularizationW, -1.0);
    EXPECT_EQ(p.layers, -1);
    // The seventh number in the text is 0, yet the field reads 1.
    EXPECT_EQ(p.reservedFlag, 1);  // whatever the file says
    EXPECT_EQ(p.fitToPage, 1);
    EXPECT_TRUE(p.printHeader);    // any non-zero value
    EXPECT_TRUE(p.notchOn);
    EXPECT_EQ(p.notchFrequencyHz, 60.0);
    EXPECT_EQ(p.cpAutomatic, 0);
    EXPECT_EQ(p.cp, 8e-9);
    EXPECT_EQ(p.notchPasses, 1);
    EXPECT_EQ(p.regularizationT1, 0.0);
    ProcessingParameters q = processingParameters(p);
    // Filter mode 1 takes the band of 12.5 Hz; the time constant of 15 ms, though also given in
    // the file, has no effect.
    EXPECT_EQ(q.filter, 12.5);
    EXPECT_EQ(q.notchFrequencyHz, 60.0);
    EXPECT_EQ(q.notchPasses, 1);
}

TEST(RunParameters, AutomaticValuesAndOddNotchSettings) {
    RunParameters p;
    p.filterMode = 1;
    p.notchFrequencyHz = 0;   // anything but 60 is the 50 Hz setting
    p.notchPasses = 7;        // anything but 1 is "Wide"
    p.notchBandHz = 7;        // at most 3
    resolveAutomatic(p);
    EXPECT_EQ(p.bandHz, 10);
    // The RC time constant stays automatic because the band-pass is selected.
    EXPECT_EQ(p.timeConstantMs, -1.0f);
    ProcessingParameters q = processingParameters(p);
    EXPECT_EQ(q.filter, 10.0);
    EXPECT_EQ(q.notchFrequencyHz, 50.0);
    EXPECT_EQ(q.notchPasses, 3);
    EXPECT_EQ(q.notchBandHz, 3.0);
}

}  // namespace
}  // namespace mrs::inversion
