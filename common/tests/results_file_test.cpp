#include "mrs/results_file.h"

#include <gtest/gtest.h>

namespace mrs {
namespace {

// Two layers with a gap between them, three records; written as the inversion writes.
const char* kResults =
    "  100    1  200   20  200   40    0    0   12    0    0\n"
    "   2    3  64 2083.4   1 100.0 \n"
    "0.0 2.0 1.0 10.0000  150.0 11.0000   300.0 1.000000e-04 2.000000e-04\n"
    "4.0 9.0 6.5 20.0000  250.0 22.0000   400.0 3.000000e-04 1.500000e-03\n"
    "100.000 50.000 48.000 150.000 2083.5 10.000   12.0  30.00   2.50    1.0"
    "  110.0 20.000 310.00 48.000 19.000  305.0 14.000 49.000 18.000\n"
    "200.000 80.000 79.000 160.000 2083.6 12.000   11.0  40.00   3.64    1.0"
    "  220.0 30.000 320.00 79.000 29.000  315.0 15.000 81.000 28.000\n"
    "400.000 90.000 91.000 170.000 2083.7 14.000   10.0  50.00   5.00    1.0"
    "  440.0 40.000 330.00 91.000 39.000  325.0 16.000 92.000 38.000\n";

TEST(ResultsFile, ReadsHeaderLayersAndRecordColumns) {
    std::string error;
    const auto r = readResultsFile(kResults, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->header[0], 100);
    EXPECT_EQ(r->header[8], 12);
    EXPECT_TRUE(r->hasSecondFid());
    EXPECT_EQ(r->layerCount, 2);
    EXPECT_EQ(r->recordCount, 3);
    EXPECT_EQ(r->inclinationDeg, 64);
    EXPECT_DOUBLE_EQ(r->f0Hz, 2083.4);
    EXPECT_EQ(r->loopType, 1);
    EXPECT_DOUBLE_EQ(r->loopSizeM, 100.0);
    ASSERT_EQ(r->layers.size(), 2u);
    EXPECT_DOUBLE_EQ(r->layers[1].topM, 4.0);
    EXPECT_DOUBLE_EQ(r->layers[1].bottomM, 9.0);
    EXPECT_DOUBLE_EQ(r->layers[1].middleM, 6.5);
    EXPECT_DOUBLE_EQ(r->layers[1].waterPercent, 20.0);
    EXPECT_DOUBLE_EQ(r->layers[1].t2StarMs, 250.0);
    EXPECT_DOUBLE_EQ(r->layers[1].waterCorrectedPercent, 22.0);
    EXPECT_DOUBLE_EQ(r->layers[1].t1Ms, 400.0);
    EXPECT_DOUBLE_EQ(r->layers[1].permeability, 3e-4);
    EXPECT_DOUBLE_EQ(r->layers[1].transmissivity, 1.5e-3);
    ASSERT_EQ(r->records.size(), 3u);
    EXPECT_DOUBLE_EQ(r->records[2].column(1), 400.0);
    EXPECT_DOUBLE_EQ(r->records[2].column(11), 440.0);
    EXPECT_DOUBLE_EQ(r->records[2].column(19), 38.0);
}

TEST(ResultsFile, AcceptsWindowsLineEnds) {
    std::string text = kResults;
    for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 2)) {
        text.insert(p, "\r");
    }
    const auto r = readResultsFile(text);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->records[2].column(19), 38.0);
}

TEST(ResultsFile, RefusesCountsItCannotBack) {
    struct Case {
        const char* name;
        std::string text;
        ResultsLimits limits;
        const char* message;
    };
    const std::string head = " 1 1 1 1 1 1 1 1 1 1 1\n";
    const std::string full = kResults;
    ResultsLimits forty;
    forty.maxLayers = 40;
    forty.maxRecords = 42;
    const Case cases[] = {
        {"empty", "", {}, "results file ends in its header line"},
        {"header only", head, {}, "results file ends in its second line"},
        {"negative layers", head + "-1 3 64 2083 1 100\n", {},
         "results file gives a negative count of layers or records (-1, 3)"},
        {"a million layers", head + "1000000 3 64 2083 1 100\n", forty,
         "results file holds 1000000 layers, more than the 40 that can be shown"},
        {"too many records", head + "2 43 64 2083 1 100\n", forty,
         "results file holds 43 pulse moments, more than the 42 that can be shown"},
        {"a million layers, no limit", head + "1000000 3 64 2083 1 100\n", {},
         "results file ends in layer line 1 of 1000000"},
        {"short layer line", full.substr(0, full.find("4.0 9.0")) + "4.0 9.0 6.5\n", {},
         "results file ends in layer line 2 of 2"},
        {"short record line", full.substr(0, full.rfind("400.000")), {},
         "results file ends in record line 3 of 3"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readResultsFile(c.text, &error, c.limits)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

const char* kStacked =
    " 3\n"
    "    6.0   66.0  126.0\n"
    "  0.00      50     80\n"
    "  1.00      40     70\n"
    "  2.00      30     60\n";

TEST(StackedSignals, ReadsOffsetsTimesAndValues) {
    std::string error;
    const auto s = readStackedSignals(kStacked, 2, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->sampleCount, 3);
    EXPECT_EQ(s->rowsRead(), 3);
    EXPECT_EQ(s->offsets, (std::vector<double>{6, 66, 126}));
    EXPECT_EQ(s->timesMs, (std::vector<double>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(s->value(1, 0), 40);
    EXPECT_DOUBLE_EQ(s->value(2, 1), 60);
}

TEST(StackedSignals, StopsAtTheCallersRowLimit) {
    const auto s = readStackedSignals(kStacked, 2, nullptr, 2);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sampleCount, 3);
    EXPECT_EQ(s->rowsRead(), 2);
    EXPECT_EQ(s->values.size(), 4u);
}

TEST(StackedSignals, RefusesAFileShorterThanItsCount) {
    std::string error;
    EXPECT_FALSE(readStackedSignals(" 5\n 6.0 66.0 126.0\n 0.0 50 80\n 1.0 40\n", 2, &error));
    EXPECT_EQ(error, "stacked-signal file ends in row 2 of 5");
    EXPECT_FALSE(readStackedSignals(" 3\n 6.0 66.0\n", 2, &error));
    EXPECT_EQ(error, "stacked-signal file ends in its offsets (2 of 3)");
    EXPECT_FALSE(readStackedSignals(" -3\n", 2, &error));
    EXPECT_EQ(error, "stacked-signal file gives a negative sample count (-3)");
    // A count of 10^9 samples backed by nothing is refused, not allocated.
    EXPECT_FALSE(readStackedSignals(" 1000000000\n 6 66 126\n", 2, &error));
    EXPECT_EQ(error, "stacked-signal file ends in row 1 of 1000000000");
}

}  // namespace
}  // namespace mrs
