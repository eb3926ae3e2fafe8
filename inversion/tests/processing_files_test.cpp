#include "mrs/inversion/processing_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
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
    // Checked from the definitions, independently of the processing code:
    // - q1 of each B.qbl line is dt sqrt((sum s4)^2 + (sum s5)^2) over the record's sample
    //   lines (the pulse-1 current), times 0.9375 x 0.03662109375 (the current is not
    //   calibrated in this sounding file), dt = 4000 / f0 ms;
    // - B.qid's offsets: offset(0) = |min(0, smallest value of record 1)| + 1 and each next one
    //   M = max(0, largest value) further, within the rounding of the printed values; its time
    //   column is (i - 1) dt.
    {
        std::istringstream qbl(*readWholeFile((source / "expected" / "site.qbl").string()));
        std::string line;
        std::getline(qbl, line);
        for (const char* record : {"01", "02", "04", "05"}) {
            std::istringstream file(*readWholeFile((source / "input" / (std::string("site.") + record)).string()));
            double f0 = 0.0;
            file >> f0;
            std::getline(file, line);
            std::getline(file, line);  // the timing header
            double s4 = 0.0, s5 = 0.0;
            while (std::getline(file, line)) {
                std::istringstream cells(line);
                double v[13] = {};
                for (double& c : v) cells >> c;
                if (!cells) continue;
                s4 += v[3];
                s5 += v[4];
            }
            const double dt = static_cast<double>(4000.0f / static_cast<float>(f0));
            const double q1 = dt * std::hypot(s4, s5) * 0.9375 * 0.03662109375;
            std::getline(qbl, line);
            std::istringstream cells(line);
            std::string mark;
            int number = 0;
            double printedQ = 0.0;
            cells >> mark >> number >> printedQ;
            EXPECT_NEAR(printedQ, q1, 0.005) << "record " << record;
        }
        std::istringstream qid(*readWholeFile((source / "expected" / "site.qid").string()));
        int w = 0;
        qid >> w;
        ASSERT_EQ(w, 63);
        double offsets[4] = {};
        for (double& o : offsets) qid >> o;
        double smallestFirst = 1e9, largest = 0.0;
        for (int i = 1; i <= w; ++i) {
            double t = 0.0, v[3] = {};
            qid >> t >> v[0] >> v[1] >> v[2];
            ASSERT_TRUE(qid) << "line " << i + 2;
            EXPECT_NEAR(t, (i - 1) * 4000.0 / 2025.0, 0.0051) << "line " << i + 2;
            smallestFirst = std::min(smallestFirst, v[0]);
            for (double x : v) largest = std::max(largest, x);
        }
        EXPECT_NEAR(offsets[0], std::fabs(std::min(0.0, smallestFirst)) + 1.0, 0.55);
        for (int r = 1; r < 4; ++r) EXPECT_NEAR(offsets[r] - offsets[r - 1], largest, 0.6) << r;
    }
    // Every record read has its signal file.
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(fs::exists(dir / ("site.f" + std::to_string(k))));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mrs::inversion
