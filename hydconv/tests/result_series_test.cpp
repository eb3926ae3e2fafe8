#include "mrs/hydconv/result_series.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "hydrus_fixtures.h"
#include "mrs/file_io.h"
#include "mrs/text_format.h"

namespace mrs::hyd {
namespace {

namespace fs = std::filesystem;
using testing::nodInfText;
using testing::obsNodeText;
using testing::scratchFolder;

struct Layer {
    double top, bottom, waterPercent;
};

// A results file of the classic layout: header, counts, layer lines, one record line.
std::string resultsV66(const std::vector<Layer>& layers) {
    std::string s;
    for (int h : {120, 7, 20, 320, 120, 160, 20, 320, 120, 0, 0}) appendC(s, " %4i", h);
    s += "\n";
    appendC(s, "%4i %4i %3i %5.1f %3i %5.1f \n", static_cast<int>(layers.size()), 1, 60, 2000.0,
            1, 100.0);
    for (const Layer& l : layers) {
        appendC(s, "%3.1f %3.1f %3.1f %3.4f %6.1f %3.4f  %6.1f %e %e\n", l.top, l.bottom,
                (l.top + l.bottom) / 2, l.waterPercent * 1.1, 200.0, l.waterPercent, 400.0, 0.0,
                0.0);
    }
    for (int i = 0; i < 19; ++i) s += " 1.000";
    s += "\n";
    return s;
}

// The later layout: six values, the eleven header values, six values (layer count first),
// ten values per layer.
std::string resultsV12(const std::vector<Layer>& layers) {
    std::string s = "1 2 3 4 5 6\n 120 7 20 320 120 160 20 320 120 0 0\n";
    appendC(s, "%d 1 60 2000 1 100\n", static_cast<int>(layers.size()));
    for (const Layer& l : layers) {
        appendC(s, "%.2f %.2f 0 0 0 %.4f 0 0 0 0\n", l.top, l.bottom, l.waterPercent);
    }
    return s;
}

// Nodes every 0.5 m down to 3 m (length unit m), print times 0, 10 and 20, observation nodes 1
// and 4 (0 m and 1.5 m).
HydrusRun smallRun() {
    HydrusRun run;
    EXPECT_EQ(readNodInf(nodInfText("m", {0, 10, 20}, 7, 0.5,
                                    [](int j, int t) { return 0.1 + 0.01 * j + 0.05 * t; }),
                         run)
                  .code,
              0);
    EXPECT_EQ(readObsNode(obsNodeText({1, 4}, {0, 10, 20}, [](int, int) { return 0.2; }), run)
                  .code,
              0);
    return run;
}

// An export tree R with one Time_t folder and results file per entry.
std::string makeTree(const std::string& name, const std::vector<double>& times,
                     const std::vector<std::string>& results,
                     const std::vector<std::string>& modelNames = {}) {
    const std::string folder = scratchFolder(name);
    const std::string index = folder + "/series.bhm";
    std::string text = formatC("   N   Time ( days )  Brevant files: %d\n",
                               static_cast<int>(times.size()));
    for (std::size_t t = 0; t < times.size(); ++t) {
        const std::string model = t < modelNames.size()
                                      ? modelNames[t]
                                      : "MRS_Mod_Time_" + std::to_string(t + 1) + ".mod";
        appendC(text, "%4i  %f     %s\n", static_cast<int>(t + 1), times[t], model.c_str());
        const std::string timeFolder = folder + "/series/Time_" + std::to_string(t + 1);
        fs::create_directories(timeFolder);
        if (t < results.size() && !results[t].empty()) {
            EXPECT_TRUE(writeFileAtomic(timeFolder + "/MRS_Mod_Time_" + std::to_string(t + 1) +
                                            ".qov",
                                        results[t]));
        }
    }
    EXPECT_TRUE(writeFileAtomic(index, text));
    return index;
}

TEST(InterpolateSeries, ExactInsideAndBeyondTheEnds) {
    const std::vector<double> t = {0, 10, 20}, v = {1, 3, 2};
    struct Case {
        double x, expected;
    } cases[] = {{10, 3}, {5, 2}, {15, 2.5}, {-10, -1}, {30, 1}, {20, 2}, {0, 1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(interpolateSeries(t, v, c.x), c.expected) << c.x;
    EXPECT_EQ(interpolateSeries({}, {}, 1), 0);
    EXPECT_EQ(interpolateSeries({5}, {0.3}, 100), 0.3);
    // Two equal times cannot make a line: the value of the first.
    EXPECT_EQ(interpolateSeries({1, 1}, {0.2, 0.4}, 3), 0.2);
}

// The bisection gives interpolateSeries's values bit for bit: exact times, between them,
// before the first and after the last.
TEST(InterpolateIncreasing, SameValuesAsTheLinearScan) {
    const std::vector<double> t = {0, 0.5, 2, 3.25, 7};
    const std::vector<double> v = {0.31, 0.12, 0.4, 0.05, 0.2};
    for (double x : {-1.0, 0.0, 0.1, 0.5, 1.9, 2.0, 3.0, 3.25, 6.99, 7.0, 9.5}) {
        EXPECT_EQ(interpolateIncreasing(t, v, x), interpolateSeries(t, v, x)) << x;
    }
}

TEST(StrictlyIncreasing, EqualOrFallingTimesAreNot) {
    EXPECT_TRUE(strictlyIncreasing({}));
    EXPECT_TRUE(strictlyIncreasing({0, 0.5, 2}));
    EXPECT_FALSE(strictlyIncreasing({0, 0.5, 0.5}));
    EXPECT_FALSE(strictlyIncreasing({0, 2, 1}));
}

TEST(WaterColumn, DepthIntervals) {
    const HydrusRun run = smallRun();
    const std::vector<double> values = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    struct Case {
        const char* name;
        double ztop, zbot, mm;
        int a, b;
    } cases[] = {
        {"0.5 to 2 m", 0.5, 2.0, 0.5 * (0.2 + 0.3 + 0.4) * 1000, 1, 4},
        {"both 0: the first interval", 0, 0, 0.5 * 0.1 * 1000, 0, 1},
        {"below the profile: all of it", 0.5, 10, 0.5 * (0.1 + 0.2 + 0.3 + 0.4 + 0.5 + 0.6) * 1000,
         0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaterColumn w = waterColumn(run, values, c.ztop, c.zbot);
        EXPECT_NEAR(w.mm, c.mm, 1e-9);
        EXPECT_EQ(w.firstNode, c.a);
        EXPECT_EQ(w.lastNode, c.b);
    }
}

TEST(LoadResults, SeriesComparedWithTheSimulation) {
    const HydrusRun run = smallRun();
    const std::string index = makeTree(
        "compare", {0, 10},
        {resultsV66({{0, 1, 10}, {1, 4, 20}}), resultsV66({{0, 1, 12}, {1, 4, 30}})});
    ResultSeries series;
    const Outcome outcome = loadResults(index, run, ModelVersion::V66, series);
    ASSERT_EQ(outcome.code, 0) << outcome.message;
    EXPECT_EQ(series.count, 2);
    EXPECT_EQ(series.timeUnit, "days");
    EXPECT_EQ(series.times, (std::vector<double>{0, 10}));
    EXPECT_DOUBLE_EQ(series.initial.water[1], 0.2);
    // Observation node 4 lies at 1.5 m, in the second layer.
    EXPECT_EQ(series.observationMrs[0], (std::vector<double>{0.1, 0.12}));
    EXPECT_EQ(series.observationMrs[1], (std::vector<double>{0.2, 0.3}));
    // Every results file is copied into All_zud.
    EXPECT_TRUE(fileExists(exportRoot(index) + "/All_zud/MRS_Mod_Time_2.qov"));

    const Comparison c = compareWithHydrus(run, series, 0, 100);
    // The node at 1 m lies on the boundary and takes the layer below.
    EXPECT_EQ(c.mrsAtNode[1][1], 0.12);
    EXPECT_EQ(c.mrsAtNode[2][1], 0.3);
    // Print time 10 equals a result time: no interpolation.
    EXPECT_DOUBLE_EQ(c.difference[2][1], run.theta(2, 1) - 0.3);
    // Print time 20 lies after the last result: the line through the last two results.
    EXPECT_DOUBLE_EQ(c.mrsAtPrintTime[2][2], 0.3 + (0.3 - 0.2));
    EXPECT_DOUBLE_EQ(c.difference[0][2], run.theta(0, 2) - (0.12 + 0.02));

    double sum = 0;
    for (const auto& node : c.difference) {
        for (double d : node) sum += d * d;
    }
    EXPECT_DOUBLE_EQ(c.rmsDifference, std::sqrt(sum / 21));
    // Water columns over the whole profile (0 .. 3 m).
    EXPECT_DOUBLE_EQ(c.zbotUsedM, 3.0);
    EXPECT_NEAR(c.volumeMrsMm[0], (0.5 * 0.1 * 2 + 0.5 * 0.2 * 4) * 1000, 1e-9);
    double hydrus0 = 0;
    for (int j = 0; j < 6; ++j) hydrus0 += 0.5 * run.theta(j, 0) * 1000;
    EXPECT_NEAR(c.volumeHydrusMm[0], hydrus0, 1e-9);
    const double d0 = c.volumeMrsMm[0] - c.volumeHydrusMm[0];
    const double d1 = c.volumeMrsMm[1] - c.volumeHydrusMm[1];
    EXPECT_DOUBLE_EQ(c.rmsVolumeMm, std::sqrt((d0 * d0 + d1 * d1) / 2));

    ASSERT_EQ(writeComparisonExports(index, run, series, c).code, 0);
    const std::string exports = exportRoot(index) + "/Brevant_to_Surfer/";
    const auto volume = readWholeFile(exports + "Volume_to_Grapher.dat");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->substr(0, volume->find('\n', volume->find('\n') + 1) + 1),
              "Water volume computed from   0.00 to   3.00 m   \n"
              " N  time      V-Brevant         V-HYDRUS\n");
    EXPECT_NE(volume->find(formatC(" 1  10.000000   %f   %f\n", c.volumeMrsMm[1],
                                   c.volumeHydrusMm[1])),
              std::string::npos);
    const auto brevant = readWholeFile(exports + "Brevant_to_Surfer.dat");
    ASSERT_TRUE(brevant);
    EXPECT_EQ(*brevant,
              "  time      depth         w\n"
              "  0.000000   -0.000000   0.100000\n"
              "  0.000000   -0.990000   0.100000\n"
              "  0.000000   -1.000000   0.200000\n"
              "  0.000000   -3.990000   0.200000\n"
              "  10.000000   -0.000000   0.120000\n"
              "  10.000000   -0.990000   0.120000\n"
              "  10.000000   -1.000000   0.300000\n"
              "  10.000000   -3.990000   0.300000\n");
    const auto difference = readWholeFile(exports + "Difference_to_Surfer.dat");
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->substr(0, difference->find('\n') + 1),
              "  time      depth        dif-w    N   w-HYDRUS   w-Brevant\n");
    EXPECT_NE(difference->find(formatC("  20.000000   -3.000000   %f  20   %f   %f\n",
                                       c.difference[6][2], run.theta(6, 2),
                                       c.mrsAtPrintTime[6][2])),
              std::string::npos);
}

TEST(LoadResults, FewerLayersInALaterFileChangeTheGrid) {
    const HydrusRun run = smallRun();
    const std::string index =
        makeTree("grid", {0, 10},
                 {resultsV66({{0, 1, 10}, {1, 2, 20}, {2, 4, 30}}), resultsV66({{0, 0.5, 15}, {0.5, 4, 25}})});
    ResultSeries series;
    ASSERT_EQ(loadResults(index, run, ModelVersion::V66, series).code, 0);
    EXPECT_EQ(series.grid.count, 2);
    EXPECT_EQ(series.grid.bottomM[0], 0.5);
    const std::string text = formatBrevantToSurfer(series);
    // The first entry's layers are drawn on the last file's grid: 0 .. 0.5, 0.5 .. 4, and its
    // third layer keeps the limits of the grid slot that file left behind.
    EXPECT_EQ(text.substr(0, text.find("  10.0")),
              "  time      depth         w\n"
              "  0.000000   -0.000000   0.100000\n"
              "  0.000000   -0.490000   0.100000\n"
              "  0.000000   -0.500000   0.200000\n"
              "  0.000000   -3.990000   0.200000\n"
              "  0.000000   -2.000000   0.300000\n"
              "  0.000000   -3.990000   0.300000\n");
    const Comparison c = compareWithHydrus(run, series, 0, 100);
    EXPECT_EQ(c.mrsAtNode[1][0], 0.2);  // node at 0.5 m: second layer of the new grid
}

TEST(LoadResults, LaterLayout) {
    const HydrusRun run = smallRun();
    const std::string index = makeTree("v12", {5}, {resultsV12({{0, 2, 17}, {2, 20, 8}})});
    ResultSeries series;
    ASSERT_EQ(loadResults(index, run, ModelVersion::V12, series).code, 0);
    ASSERT_EQ(series.layers[0].count, 2);
    EXPECT_DOUBLE_EQ(series.layers[0].water[0], 0.17);
    EXPECT_DOUBLE_EQ(series.layers[0].bottomM[1], 20);
}

// A time of the index file that is not a finite number reads as 0 with a warning, so that
// the comparison gives numbers rather than "-nan".
TEST(LoadResults, IndexTimeThatIsNotFiniteReadsAsZeroWithAWarning) {
    const HydrusRun run = smallRun();
    const std::string index = makeTree("inftime", {5, 10}, {resultsV12({{0, 2, 17}}), resultsV12({{0, 2, 18}})});
    std::string text = *readWholeFile(index);
    text.replace(text.find("10.000000"), 9, "-inf");
    ASSERT_TRUE(writeFileAtomic(index, text));
    ResultSeries series;
    ASSERT_EQ(loadResults(index, run, ModelVersion::V12, series).code, 0);
    EXPECT_EQ(series.times, (std::vector<double>{5, 0}));
    ASSERT_EQ(series.warnings.size(), 1u);
    EXPECT_EQ(series.warnings[0], index + ", line 3: '-inf' is not a finite number, read as 0");
}

// Read in the other layout a results file gives zeros or other columns; it is refused with
// the line where it departs from the layout chosen, as is a file without layers.
TEST(LoadResults, OtherLayoutOrNoLayersIsRefused) {
    const HydrusRun run = smallRun();
    struct Case {
        const char* name;
        std::string results;
        ModelVersion version;
        const char* message;
    };
    const Case cases[] = {
        {"6.6 file read as 12.x", resultsV66({{0, 2, 17}, {2, 20, 8}}), ModelVersion::V12,
         "line 3 holds more values than the Brevant 12.x header (a results file of the "
         "Brevant 6.6 layout?)"},
        {"12.x file read as 6.6", resultsV12({{0, 2, 17}, {2, 20, 8}}), ModelVersion::V66,
         "line 1 holds 6 values; the Brevant 6.6 layout begins with the 11 values of the "
         "record header (a results file of the Brevant 12.x layout?)"},
        {"no layers (6.6)", resultsV66({}), ModelVersion::V66,
         "the results file holds no layers (layer count 0 read in the Brevant 6.6 layout"},
        {"no layers (12.x)", resultsV12({}), ModelVersion::V12, "holds no layers"},
        {"layer line of nine values in 12.x",
         "1 2 3 4 5 6\n 120 7 20 320 120 160 20 320 120 0 0\n1 1 60 2000 1 100\n0 2 0 0 0 17 0 0 0\n",
         ModelVersion::V12,
         "line 4 holds 9 values; a layer line of the Brevant 12.x layout holds 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string index = makeTree("layout", {0}, {c.results});
        ResultSeries series;
        const Outcome outcome = loadResults(index, run, c.version, series);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.message.find(exportRoot(index) + "/Time_1/MRS_Mod_Time_1.qov: "),
                  std::string::npos);
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
        EXPECT_EQ(series.count, 0);
    }
}

TEST(LoadResults, Failures) {
    const HydrusRun run = smallRun();
    ResultSeries series;
    // The export root must exist.
    const std::string lonely = scratchFolder("noroot") + "/series.bhm";
    ASSERT_TRUE(writeFileAtomic(lonely, "   N   Time ( days )  Brevant files: 1\n"));
    Outcome outcome = loadResults(lonely, run, ModelVersion::V66, series);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.message, exportRoot(lonely));

    // More entries than the series holds.
    std::string index = makeTree("toomany", {}, {});
    fs::create_directories(exportRoot(index));
    ASSERT_TRUE(writeFileAtomic(index, "   N   Time ( days )  Brevant files: 4097\n"));
    outcome = loadResults(index, run, ModelVersion::V66, series);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message, "Number of Brevant files must be <= 4096");

    // A results file that is missing: its path, and the series is left empty.
    index = makeTree("missingqov", {0, 1}, {resultsV66({{0, 1, 10}}), ""});
    outcome = loadResults(index, run, ModelVersion::V66, series);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.message, exportRoot(index) + "/Time_2/MRS_Mod_Time_2.qov");
    EXPECT_EQ(series.count, 0);

    // A missing Time folder.
    fs::remove_all(exportRoot(index) + "/Time_2");
    outcome = loadResults(index, run, ModelVersion::V66, series);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.message, exportRoot(index) + "/Time_2");

    // A results file with more layers than a model holds.
    std::vector<Layer> many;
    for (int k = 0; k < 43; ++k) many.push_back({k * 1.0, k + 1.0, 5});
    index = makeTree("manylayers", {0}, {resultsV66(many)});
    outcome = loadResults(index, run, ModelVersion::V66, series);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.message.find("MRS_Mod_Time_1.qov"), std::string::npos) << outcome.message;
}

TEST(LoadResults, ModelNamesThatLeaveTheTreeAreRefused) {
    const HydrusRun run = smallRun();
    for (const std::string name : {"../../outside.mod", "sub/x.mod", "..\\x.mod", "..mod"}) {
        SCOPED_TRACE(name);
        const std::string index = makeTree("escape", {0}, {resultsV66({{0, 1, 10}})}, {name});
        // A results file where the name would lead.
        const std::string outside = fs::path(index).parent_path().parent_path().string();
        ASSERT_TRUE(writeFileAtomic(outside + "/outside.qov", resultsV66({{0, 1, 10}})));
        ResultSeries series;
        const Outcome outcome = loadResults(index, run, ModelVersion::V66, series);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.message, "Model file name '" + name +
                                       "' of the index file leaves its Time folder; it is not read");
        EXPECT_EQ(series.count, 0);
        EXPECT_TRUE(fs::is_empty(exportRoot(index) + "/All_zud"));
    }
}

}  // namespace
}  // namespace mrs::hyd
