#include "mrs/inversion/processing_files.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/inversion/run_parameters.h"
#include "mrs/file_io.h"

namespace fs = std::filesystem;

namespace mrs::inversion {
namespace {

TEST(Blacklist, LineRule) {
    struct Case {
        const char* line;
        bool bad;
    };
    const Case cases[] = {
        {"good       1        850.00", false},
        {"bad        1        850.00", true},
        {"Bad 1", true},
        {"goodbye", true},       // the 'b' of "goodbye" is within the first 11 characters
        {"good      B", true},   // character 11
        {"good       B", false}, // character 12
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(blacklistLineMarksBad(c.line), c.bad);
    }
}

// A small DotZero sounding (fixture written from known envelopes: f0 = 2025 Hz, 60 noise,
// 80 FID1 and 50 FID2 samples, a 12 nV line at 2050 Hz, 8 nV noise, records 1, 2, 4, 5 with
// record 4 blacklisted) processed with the band-pass of 10 Hz and three notch passes. The
// expected files were checked by hand against the formats: B.qbl "bad    "/"good     " and
// the fixed columns, B.f2 with L = (81 - 1) - trunc(30 / 1.975) = 65 lines, B.qid with
// W = 63 (126 ms of the 156 ms FID) and three records in use.
TEST(ProcessingGolden, BlacklistSignalAndStackedFiles) {
    const fs::path source = fs::path(MRS_TEST_DATA_DIR) / "golden";
    const fs::path dir =
        fs::temp_directory_path() / ("mrs_processing_golden_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(source / "input", dir);
    const std::string base = (dir / "site").string();

    RunParameters parameters;
    ASSERT_TRUE(loadRunParameters((source / "params.qin").string(), parameters));
    resolveAutomatic(parameters);
    const DataSetScan scan = scanDataSet(base);
    ASSERT_EQ(scan.count, 4);
    const int W = windowSamples(parameters.windowMs, scan.header, sampleIntervalMs(scan.f0));
    const ProcessingOutcome out = processSounding(base, scan.format, scan.count, scan.f0,
                                                  scan.header, processingParameters(parameters), W);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.sounding.count, 3);
    for (const char* name : {"site.qbl", "site.f2", "site.qid"}) {
        SCOPED_TRACE(name);
        auto expected = readWholeFile((source / "expected" / name).string());
        auto actual = readWholeFile((dir / name).string());
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(*actual, *expected);
    }
    // Every record read has its signal file.
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(fs::exists(dir / ("site.f" + std::to_string(k))));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mrs::inversion
