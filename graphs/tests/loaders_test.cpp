#include "mrs/graphs/loaders.h"

#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "mrs/file_io.h"

namespace mrs::graphs {
namespace {

const std::string kData = MRS_TEST_DATA_DIR;

std::vector<float> row(const GraphKind& g, int curve) {
    std::vector<float> v;
    for (int i = 0; i < g.pointCount; ++i) v.push_back(g.yAt(curve, i));
    return v;
}
std::vector<float> xs(const GraphKind& g) {
    return std::vector<float>(g.x.begin(), g.x.begin() + g.pointCount);
}

GraphModel withWindows(int n) {
    GraphModel m;
    m.layout.windowCount = n;
    return m;
}

// Files the tests write go to a folder of their own under the test's temporary folder.
std::string scratch(const std::string& name) { return mrs::testing::scratchPath(name); }

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using Status = LoadOutcome::Status;
using V = std::vector<float>;

TEST(LoadResults, FillsThePulseMomentKinds) {
    GraphModel m = withWindows(1);
    const LoadOutcome out = loadResults(m, kData + "/gap.qov");
    ASSERT_EQ(out.status, Status::Loaded) << out.message;
    EXPECT_TRUE(out.note.empty());
    const V q = {100, 200, 400};
    for (int k : {3, 4, 5, 6, 7, 8, 12, 25}) {
        EXPECT_EQ(m.kind(k).pointCount, 3) << k;
        EXPECT_EQ(xs(m.kind(k)), q) << k;  // the first pulse moment, also for FID2 curves
    }
    EXPECT_EQ(row(m.kind(3), 0), (V{50, 80, 90}));
    EXPECT_EQ(row(m.kind(3), 1), (V{12, 11, 10}));
    EXPECT_EQ(row(m.kind(3), 2), (V{48, 79, 91}));
    EXPECT_EQ(row(m.kind(8), 0), (V{49, 81, 92}));
    EXPECT_EQ(row(m.kind(8), 1), (V{48, 79, 91}));
    EXPECT_EQ(row(m.kind(8), 2), (V{20, 30, 40}));
    EXPECT_EQ(row(m.kind(8), 3), (V{19, 29, 39}));
    EXPECT_EQ(row(m.kind(25), 0), (V{30, 40, 50}));
    EXPECT_EQ(row(m.kind(25), 1), (V{14, 15, 16}));
    EXPECT_EQ(row(m.kind(25), 2), (V{12, 11, 10}));
    EXPECT_EQ(row(m.kind(4), 0), (V{150, 160, 170}));
    EXPECT_EQ(row(m.kind(12), 0), (V{310, 320, 330}));
    EXPECT_EQ(row(m.kind(12), 1), (V{305, 315, 325}));
    EXPECT_EQ(row(m.kind(5), 0), (V{10, 12, 14}));
    EXPECT_EQ(row(m.kind(7), 0), (V{1, 2, 3}));
    EXPECT_EQ(row(m.kind(6), 0), (V{2083.5f, 2083.6f, 2083.7f}));
    EXPECT_EQ(row(m.kind(6), 1), (V{2083.4f, 2083.4f, 2083.4f}));
    // Curve 2 of kind 6 spans one hertz around the reference frequency.
    EXPECT_EQ(row(m.kind(6), 2), (V{2083.5f, 2082.5f, 2082.5f}));
}

TEST(LoadResults, DepthProfilesAndSummedTransmissivity) {
    GraphModel m = withWindows(1);
    ASSERT_EQ(loadResults(m, kData + "/gap.qov").status, Status::Loaded);
    const V depth = {-0.0f, -1, -6.5f, -9};
    const struct {
        int kind;
        V x;
    } cases[] = {{19, {0, 11, 22, 22}},
                 {20, {150, 150, 250, 250}},
                 {23, {300, 300, 400, 400}},
                 {24, {1e-4f, 1e-4f, 3e-4f, 3e-4f}},
                 {26, {2e-4f, 2e-4f, 2e-4f + 1.5e-3f, 2e-4f + 1.5e-3f}}};
    for (const auto& c : cases) {
        EXPECT_EQ(m.kind(c.kind).pointCount, 4) << c.kind;
        EXPECT_EQ(xs(m.kind(c.kind)), c.x) << c.kind;
        EXPECT_EQ(row(m.kind(c.kind), 0), depth) << c.kind;
    }
}

TEST(LoadResults, BarsWithAGapBarAndTheT1Colours) {
    GraphModel m = withWindows(1);
    ASSERT_EQ(loadResults(m, kData + "/gap.qov").status, Status::Loaded);
    const GraphKind& bars = m.kind(kInversionResults);
    // Layer 2 starts 2 m below layer 1: a zero-water bar fills the gap; h8 = 12 > 10, so the
    // bars are coloured by T1.
    EXPECT_TRUE(m.target.t1Colours);
    EXPECT_EQ(bars.pointCount, 5);
    EXPECT_EQ(xs(bars), (V{11, 0, 22, 0, 0}));
    EXPECT_EQ(row(bars, 0), (V{-0.0f, -2, -4, -9, -8.9f}));
    EXPECT_EQ(row(bars, 1), (V{300, 0, 400, 400, 400}));
}

TEST(LoadResults, StackedSignalsWithTheOffsetsRuleAndTwoCurvesPerPulseMoment) {
    GraphModel m = withWindows(1);
    ASSERT_EQ(loadResults(m, kData + "/gap.qov").status, Status::Loaded);
    const GraphKind& g = m.kind(kStackedSignals);
    EXPECT_EQ(g.curveCount, 6);
    EXPECT_EQ(g.pointCount, 3);
    EXPECT_EQ(xs(g), (V{0, 1, 2}));
    // Offsets 6, 50, 130: 50 - 6 <= 48 moves the second to 6 + 48 = 54, then 130 - 54 <= 79
    // moves the third to 54 + 79 = 133.
    EXPECT_EQ(row(g, 0), (V{50, 46, 36}));
    EXPECT_EQ(row(g, 1), (V{129, 124, 114}));
    EXPECT_EQ(row(g, 2), (V{218, 213, 203}));
    EXPECT_EQ((V{g.baselines[0], g.baselines[1], g.baselines[2], g.baselines[5]}), (V{6, 54, 133, 133}));
    EXPECT_FLOAT_EQ(g.yAt(3, 0), 48 + 6);
    EXPECT_NEAR(g.yAt(3, 2), 48 * std::exp(-2.0 / 150) + 6, 1e-4);
    EXPECT_NEAR(g.yAt(5, 1), 91 * std::exp(-1.0 / 170) + 133, 1e-4);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g.colours[static_cast<std::size_t>(c)], c < 3 ? kBlack : kRed);
}

std::string tempCopy(const std::string& name, const std::string& qov, const std::string* qid) {
    const std::string base = scratch(name);
    write(base + ".qov", qov);
    std::remove((base + ".qid").c_str());
    if (qid) write(base + ".qid", *qid);
    return base + ".qov";
}

TEST(LoadResults, MissingFilesAndNoWindow) {
    const std::string qov = *readWholeFile(kData + "/gap.qov");
    const std::string qid = *readWholeFile(kData + "/gap.qid");
    GraphModel m = withWindows(1);
    LoadOutcome out = loadResults(m, "no_such_results.qov");
    EXPECT_EQ(out.status, Status::CouldNotOpen);
    EXPECT_EQ(out.message, "Could not open QUARN data files");

    const std::string noQid = tempCopy("no_qid", qov, nullptr);
    out = loadResults(m, noQid);
    EXPECT_EQ(out.status, Status::SignalTableMissing);
    EXPECT_NE(out.message.find(noQid.substr(0, noQid.size() - 4) + ".qid"), std::string::npos) << out.message;
    EXPECT_EQ(m.kind(3).pointCount, 41);  // nothing loaded

    GraphModel closed = withWindows(0);
    out = loadResults(closed, tempCopy("closed", qov, &qid));
    EXPECT_EQ(out.status, Status::CouldNotOpen);
    EXPECT_EQ(out.message, "Could not open QUARN data files");
    EXPECT_EQ(closed.kind(3).pointCount, 41);
    EXPECT_FALSE(closed.target.t1Colours);
}

TEST(LoadResults, RefusesCountsBeyondTheKindsAndShortTables) {
    const std::string qov = *readWholeFile(kData + "/gap.qov");
    const std::string qid = *readWholeFile(kData + "/gap.qid");
    const std::string header = qov.substr(0, qov.find('\n') + 1);
    struct Case {
        const char* name;
        std::string qov, qid, message;
    };
    const Case cases[] = {
        {"million", header + "1000000 3 64 2083.4 1 100.0\n", qid,
         "million.qov: results file holds 1000000 layers, more than the 40 that can be shown"},
        {"records", header + "2 43 64 2083.4 1 100.0\n", qid,
         "records.qov: results file holds 43 pulse moments, more than the 42 that can be shown"},
        {"shortqid", qov, qid.substr(0, qid.rfind("  2.00")),
         "shortqid.qid: stacked-signal file ends in row 3 of 3"},
        {"shortqov", qov.substr(0, qov.rfind("400.000")), qid,
         "shortqov.qov: results file ends in record line 3 of 3"},
    };
    for (const Case& c : cases) {
        GraphModel m = withWindows(1);
        const LoadOutcome out = loadResults(m, tempCopy(c.name, c.qov, &c.qid));
        EXPECT_EQ(out.status, Status::Refused) << c.name;
        EXPECT_EQ(out.message, scratch(c.message));
        EXPECT_EQ(m.kind(3).pointCount, 41) << c.name;
        EXPECT_EQ(m.kind(kStackedSignals).curveCount, 84) << c.name;
    }
    // 40 layers and 42 pulse moments are the most the kinds hold, and load.
    EXPECT_EQ(maxResultLayers(GraphModel{}), 40);
    EXPECT_EQ(maxResultRecords(GraphModel{}), 42);
    EXPECT_EQ(maxTimeSamples(GraphModel{}), 522);
}

TEST(LoadResults, StackedSignalsBeyondTheTimeCapacityAreCutWithANote) {
    std::string qid = " 600\n 6 50 130 200\n";
    for (int i = 0; i < 600; ++i) qid += std::to_string(i) + " 1 2 3\n";
    GraphModel m = withWindows(1);
    const LoadOutcome out =
        loadResults(m, tempCopy("long", *readWholeFile(kData + "/gap.qov"), &qid));
    ASSERT_EQ(out.status, Status::Loaded) << out.message;
    EXPECT_EQ(out.note, scratch("long.qid: 600 samples per signal, only the first 522 are shown"));
    EXPECT_EQ(m.kind(kStackedSignals).pointCount, 522);
    EXPECT_EQ(m.kind(kStackedSignals).x[521], 521.0f);
}

TEST(LoadSignals, PhaseRule) {
    // X = 0, Y = 1: atan(1 / 0.0001) just under 90 degrees; X = -1, Y = 0: 3.14159 rad.
    EXPECT_NEAR(signalPhase(0, 1), std::atan(10000.0) * 57.2958, 1e-4);
    EXPECT_LT(signalPhase(0, 1), 90.0f);
    EXPECT_NEAR(signalPhase(-1, 0), 3.14159 * 57.2958, 1e-4);
    EXPECT_LT(signalPhase(-1, 0), 180.0f);
    // Third quadrant: past 180, brought back by 360.
    EXPECT_NEAR(signalPhase(-1, -1), (std::atan(-1 / -0.9999) + 3.14159) * 57.2958 - 360, 1e-3);
}

TEST(LoadSignals, FillsTheTimeKinds) {
    GraphModel m = withWindows(1);
    const LoadOutcome out = loadSignals(m, kData + "/record.f1");
    ASSERT_EQ(out.status, Status::Loaded) << out.message;
    for (int k : {0, 1, 2, 9, 10, 11, 13, 14, 15}) {
        EXPECT_EQ(m.kind(k).pointCount, 3) << k;
        EXPECT_EQ(xs(m.kind(k)), (V{0, 1, 2})) << k;
    }
    EXPECT_EQ(row(m.kind(0), 0), (V{0, 3, -1}));
    EXPECT_EQ(row(m.kind(0), 1), (V{1, 4, -1}));
    EXPECT_EQ(row(m.kind(0), 2), (V{3, 0, -3}));
    EXPECT_EQ(row(m.kind(0), 3), (V{4, 1, -4}));
    EXPECT_EQ(row(m.kind(9), 0), (V{6, 0, 1}));
    EXPECT_EQ(row(m.kind(9), 3), (V{4, 1, -4}));
    EXPECT_EQ(row(m.kind(13), 1), (V{0, 12, -2}));
    EXPECT_EQ(row(m.kind(1), 0), (V{1, 5, std::sqrt(2.0f)}));
    EXPECT_EQ(row(m.kind(1), 1), (V{5, 1, 5}));
    EXPECT_EQ(row(m.kind(10), 0), (V{10, 0, std::sqrt(2.0f)}));
    EXPECT_EQ(row(m.kind(14), 0), (V{1, 13, 2}));
    const V fid1Phase = row(m.kind(2), 0);
    EXPECT_NEAR(fid1Phase[0], 89.9943, 1e-3);
    EXPECT_NEAR(fid1Phase[1], 53.1301, 1e-3);
    EXPECT_NEAR(fid1Phase[2], -135.0, 1e-2);
    EXPECT_NEAR(row(m.kind(2), 1)[2], -126.87, 1e-2);
    EXPECT_NEAR(row(m.kind(15), 0)[0], 179.9998, 1e-3);
    EXPECT_NEAR(row(m.kind(15), 0)[2], std::atan(-20000.0) * 57.2958, 1e-3);
    EXPECT_EQ(row(m.kind(11), 0)[1], 0.0f);
}

TEST(LoadSignals, MissingShortAndLongFiles) {
    GraphModel m = withWindows(1);
    EXPECT_EQ(loadSignals(m, "no_such.f1").status, Status::CouldNotOpen);
    write(scratch("short.f1"), "    3\n 0 1 2 3 4 5 6 7 8 9 10\n 1 1 2 3\n");
    const LoadOutcome out = loadSignals(m, scratch("short.f1"));
    EXPECT_EQ(out.status, Status::Refused);
    EXPECT_EQ(out.message, scratch("short.f1: the signal file ends in line 3 of 4"));
    EXPECT_EQ(m.kind(0).pointCount, 521);
    // A line count beyond the long range reads as the largest long: the file has one line
    // more than that, and the message says so without overflowing.
    write(scratch("huge.f1"), "99999999999999999999\n 0 1 2 3 4 5 6 7 8 9 10\n 1 1\n");
    EXPECT_EQ(loadSignals(m, scratch("huge.f1")).message,
              scratch("huge.f1: the signal file ends in line 3 of 9223372036854775808"));

    std::string text = " 530\n";
    for (int i = 0; i < 530; ++i) text += std::to_string(i) + " 0 0 1 0 1 0 1 0 1 0\n";
    write(scratch("long.f1"), text);
    const LoadOutcome longOut = loadSignals(m, scratch("long.f1"));
    EXPECT_EQ(longOut.status, Status::Loaded);
    EXPECT_EQ(longOut.note, scratch("long.f1: 530 samples, only the first 522 are shown"));
    EXPECT_EQ(m.kind(0).pointCount, 522);
}

}  // namespace
}  // namespace mrs::graphs
