#include "mrs/hydconv/hydrus_rewrite.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "hydrus_fixtures.h"
#include "mrs/file_io.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

namespace fs = std::filesystem;
using testing::fixture;
using testing::scratchFolder;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    TokenReader reader(text);
    std::string line;
    while (reader.readLine(line)) out.push_back(line);
    return out;
}

LayeredModel twoLayers(double upper, double lower) {
    LayeredModel layers;
    layers.count = 2;
    layers.topM = {0, 1.0};
    layers.bottomM = {1.0, 4.0};
    layers.water = {upper, lower};
    return layers;
}

// A copy of a fixture file in a scratch folder, for a rewrite in place.
std::string copyOf(const std::string& fixtureName, const std::string& scratch) {
    const std::string folder = scratchFolder(scratch);
    const std::string path = folder + "/" + fs::path(fixtureName).filename().string();
    fs::copy_file(fixture(fixtureName), path);
    return path;
}

TEST(RewriteProfile, ElevenColumnLinesOfTheCurrentLayout) {
    // kwb: "Pcp_File_Version=4", two fixed points, 101 nodes of 11 columns down to 200 cm,
    // two materials with thr 0.0481 and 0.0486.
    const std::string path = copyOf("kwb/PROFILE.DAT", "profile_kwb");
    const std::string before = *readWholeFile(path);
    HydrusRun run;
    ASSERT_EQ(readSelector(*readWholeFile(fixture("kwb/SELECTOR.IN")), run).code, 0);
    std::string detail;
    ASSERT_EQ(rewriteProfile(path, twoLayers(0.04, 0.3), 100, run.materials, &detail), 0) << detail;
    const std::vector<std::string> in = lines(before), out = lines(*readWholeFile(path));
    ASSERT_EQ(in.size(), out.size());
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(out[i], in[i]);  // up to the node count line
    // Node 1 at depth -0: the first layer's 0.04 is not above thr = 0.0480794, so thr + 0.001;
    // temperature and concentration stay as they were.
    EXPECT_EQ(out[5], "  1  -0.000000e+000  4.907940e-02  1  1  0.000000e+000  1.000000e+000  "
                      "1.000000e+000  1.000000e+000  2.000000e+001  0.000000e+000");
    // Node 51 at 100 cm lies on the boundary and takes the layer below.
    EXPECT_EQ(out[55].substr(0, 40), "  51  -1.000000e+002  3.000000e-01  2  2");
    // The lines after the node table are copied.
    EXPECT_EQ(out[out.size() - 2], "    7");
    EXPECT_EQ(out.back(), "   16   31   46   61   76   91  101");
    EXPECT_EQ(before.find("\r\n"), std::string::npos);
}

// The PROFILE.DAT of the DRAINAGE example expected after a rewrite with twoLayers(0.2, 0.3),
// built line by line from the original: CRLF ends, header and table after the nodes as they
// are; in each node line the first nine fields rebuilt with the new third one (0.2 above
// 100 cm, 0.3 from there down; thr is 0.0001) and the temperature and concentration columns
// after them copied.
std::string expectedDrainageProfile(const std::string& original) {
    std::string out;
    std::size_t start = 0;
    for (int lineNo = 1; start < original.size(); ++lineNo) {
        const std::size_t end = original.find("\r\n", start);
        const std::string line = original.substr(start, end - start);
        start = end + 2;
        if (lineNo < 5 || lineNo > 37) {
            out += line + "\r\n";
            continue;
        }
        // The first nine fields and what follows them.
        std::vector<std::string> fields;
        std::size_t p = 0;
        while (fields.size() < 9) {
            const std::size_t from = line.find_first_not_of(' ', p);
            p = line.find(' ', from);
            fields.push_back(line.substr(from, p - from));
        }
        const double depthCm = -std::stod(fields[1]);
        out += "  " + fields[0] + "  " + fields[1] + "  " +
               (depthCm < 100 ? "2.000000e-01" : "3.000000e-01");
        for (std::size_t g = 3; g < 9; ++g) out += "  " + fields[g];
        out += line.substr(p) + "\r\n";
    }
    return out;
}

TEST(RewriteProfile, HeatAndSoluteColumnsAndCrlfKeptByteForByte) {
    // DRAINAGE: "33 1 1 1" (heat and one solute), node lines of 11 columns, CRLF.
    const std::string path = copyOf("drainage/PROFILE.DAT", "profile_drainage");
    const std::string before = *readWholeFile(path);
    HydrusRun run;
    ASSERT_EQ(readSelector(*readWholeFile(fixture("drainage/SELECTOR.IN")), run).code, 0);
    std::string detail;
    ASSERT_EQ(rewriteProfile(path, twoLayers(0.2, 0.3), 100, run.materials, &detail), 0) << detail;
    const std::string after = *readWholeFile(path);
    EXPECT_EQ(after, expectedDrainageProfile(before));
    // Spot check by hand: node 11 at 40 cm, its temperature 5.869565 and concentration 0.
    EXPECT_NE(after.find("\r\n  11  -4.000000e+001  2.000000e-01  1  1  0.000000e+000  1.000000e+000  "
                         "1.000000e+000  1.000000e+000  5.869565e+000  0.000000e+000\r\n"),
              std::string::npos);
}

TEST(RewriteProfile, OlderLayoutWithTheCountOnLineOne) {
    // EVAPOR: line 1 holds the count 7 of the fixed points; 101 nodes down to 10 cm.
    const std::string path = copyOf("evapor/PROFILE.DAT", "profile_evapor");
    HydrusRun run;
    ASSERT_EQ(readSelector(*readWholeFile(fixture("evapor/Selector.in")), run).code, 0);
    std::string detail;
    ASSERT_EQ(rewriteProfile(path, twoLayers(0.3, 0.35), 100, run.materials, &detail), 0) << detail;
    const std::vector<std::string> out = lines(*readWholeFile(path));
    EXPECT_EQ(out[7].substr(0, 7), "    7 -");  // last fixed point, unchanged
    EXPECT_EQ(out[8].substr(0, 6), "  101 ");
    EXPECT_EQ(out[9].substr(0, 40), "  1  0.000000e+000  3.000000e-01  1  1  ");
    EXPECT_EQ(out[109].substr(0, 40), "  101  -1.000000e+001  3.000000e-01  1  ");
    EXPECT_EQ(out.size(), 112u);
}

TEST(RewriteProfile, Refusals) {
    const std::vector<Material> materials = {{0.05, 0.4, 0, 0, 0, 0}};
    const std::string folder = scratchFolder("profile_refused");
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    std::string tooMany = "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 1 1 0 1 1 1\n";
    for (int i = 0; i < 297; ++i) tooMany += "0\n";
    const Case cases[] = {
        {"more than 300 lines", tooMany, "has more than 300 lines"},
        {"fewer node lines than announced", "Pcp_File_Version=4\n0\n3 0 0 0 x\n1 0 .3 1 1 0 1 1 1\n",
         "line 3 announces 3 node lines; the file ends before its 3 node lines"},
        {"unknown material", "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 2 1 0 1 1 1\n",
         "line 4: node 1 has material 2"},
        {"not the next node", "Pcp_File_Version=4\n0\n2 0 0 0 x\n1 0 .3 1 1 0 1 1 1\n3 0 .3 1 1 0 1 1 1\n",
         "line 5 is not the line of node 2"},
        {"node line of eight fields", "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 1 1 0 1 1\n",
         "line 4 is not the line of node 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/PROFILE.DAT";
        ASSERT_TRUE(writeFileAtomic(path, c.text));
        std::string detail;
        EXPECT_EQ(rewriteProfile(path, twoLayers(0.3, 0.3), 1, materials, &detail), 1);
        EXPECT_NE(detail.find(c.reason), std::string::npos) << detail;
        EXPECT_EQ(*readWholeFile(path), c.text);  // left as it was
    }
    EXPECT_EQ(rewriteProfile(folder + "/none.dat", twoLayers(0.3, 0.3), 1, materials), 1);
    // A read-only file (no write bit for its owner, which holds for root too) is not written.
    const std::string readOnly = folder + "/PROFILE.DAT";
    const std::string good = "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 1 1 0 1 1 1\n";
    ASSERT_TRUE(writeFileAtomic(readOnly, good));
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::others_read);
    std::string why;
    EXPECT_EQ(rewriteProfile(readOnly, twoLayers(0.3, 0.3), 1, materials, &why), 2);
    EXPECT_EQ(why, readOnly + ": the file is read-only");
    EXPECT_EQ(*readWholeFile(readOnly), good);
    EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
    // A folder that cannot take the new file.
    const std::string locked = folder + "/locked";
    fs::create_directories(locked);
    ASSERT_TRUE(writeFileAtomic(locked + "/PROFILE.DAT",
                                "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 1 1 0 1 1 1\n"));
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (!writeFileAtomic(locked + "/probe", "x")) {
        EXPECT_EQ(rewriteProfile(locked + "/PROFILE.DAT", twoLayers(0.3, 0.3), 1, materials), 2);
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(Fit, HeaderKeptCountSetDataReplaced) {
    const std::string text = *readWholeFile(fixture("evapor/Fit.in"));
    FitSeries series;
    series.times = {0, 0.5, 2};
    series.values = {{0.30, 0.29, 0.28}, {0.31, 0.305, 0.3}};
    FitTemplate fit;
    ASSERT_EQ(prepareFit(text, series, fit), 0);
    ASSERT_EQ(fit.lines.size(), 15u);
    EXPECT_EQ(fit.lines.back(), "      HO(N)         FOS   ITYPE(N) POS     WTS");
    // EVAPOR's 180 pressure heads and its water content at position 0 stay: 181 + 6.
    ASSERT_EQ(fit.keptData.size(), 181u);
    EXPECT_EQ(fit.lines[4], "   187     100     1");  // after the "NOBB" line

    const std::string out = formatFit(fit, series);
    const std::vector<std::string> in = lines(text), written = lines(out);
    ASSERT_EQ(in.size(), 15u + 181u + 1u);
    for (std::size_t i = 0; i < 15 + 181; ++i) {
        if (i != 4) {
            EXPECT_EQ(written[i], in[i]) << i;
        }
    }
    const std::size_t data = 15 + 181;
    ASSERT_EQ(written.size(), data + 6u + 1u);
    EXPECT_EQ(written[data], "   0.100000      0.300000     2    1    1");  // time 0 as 0.1
    EXPECT_EQ(written[data + 1], "   0.500000      0.290000     2    1    1");
    EXPECT_EQ(written[data + 5], "   2.000000      0.300000     2    2    1");
    EXPECT_EQ(written[data + 6] + "\n", kFitEndLine);

    const std::string path = scratchFolder("fit") + "/Fit.in";
    ASSERT_EQ(writeFit(path, fit, series).code, 0);
    EXPECT_EQ(*readWholeFile(path), out);
}

// A write-back of water contents replaces the water contents at the observation nodes it
// writes (type 2, positions 1 .. K) and nothing else: outflow (type 0), retention points
// (type 5) and a water content at a node it does not write stay, and count. Values the model
// cannot give are left out.
TEST(Fit, OnlyTheWaterContentsOfTheSeriesAreReplaced) {
    const std::string text =
        "Pcp_File_Version=4\n   NOBB     MIT iWeight\n     6     100       1\n"
        "      HO(N)         FOS   ITYPE(N) POS     WTS\n"
        "        0.5        -1.25     0     1        1 \n"    // outflow: kept
        "        0.5        0.250     2     1        1 \n"    // water content, node 1: replaced
        "        0.5        0.260     2     2        1 \n"    // node 2: replaced
        "        0.5        0.270     2     3        1 \n"    // node 3 is not written: kept
        "       -100        0.300     5     1        1 \n"    // retention point: kept
        "        1.0        0.240     2     1        1 \n"    // replaced
        "end*** END OF INPUT FILE 'FIT.IN' **********************************\n"
        "after the end: dropped\n";
    FitSeries series;
    series.times = {1, 2};
    series.values = {{0.2, kNotCovered}, {0.21, 0.22}};
    FitTemplate fit;
    ASSERT_EQ(prepareFit(text, series, fit), 0);
    EXPECT_EQ(series.observationCount(), 3);
    EXPECT_EQ(series.leftOut(), 1);
    EXPECT_EQ(formatFit(fit, series),
              "Pcp_File_Version=4\n   NOBB     MIT iWeight\n   6     100     1\n"
              "      HO(N)         FOS   ITYPE(N) POS     WTS\n"
              "        0.5        -1.25     0     1        1 \n"
              "        0.5        0.270     2     3        1 \n"
              "       -100        0.300     5     1        1 \n"
              "   1.000000      0.200000     2    1    1\n"
              "   1.000000      0.210000     2    2    1\n"
              "   2.000000      0.220000     2    2    1\n"
              "end*** END OF INPUT FILE 'FIT.IN' **********************************\n");
}

// EVAPOR's Fit.in is CRLF: every kept line stays byte for byte, the count line keeps its
// end, and the lines written after the header end with CRLF as well.
TEST(Fit, CrlfLinesKeptByteForByte) {
    const std::string text = *readWholeFile(fixture("evapor/Fit.in"));
    // Every line before the end line stays (the data lines of other types with it); only
    // the count changes: 181 kept and 2 new.
    std::string expected = text.substr(0, text.find("end***"));
    const std::string count = "    181     100       1\r\n";
    ASSERT_NE(expected.find(count), std::string::npos);
    expected.replace(expected.find(count), count.size(), "   183     100     1\r\n");
    expected += "   0.100000      0.300000     2    1    1\r\n"
                "   0.500000      0.290000     2    1    1\r\n"
                "end*** END OF INPUT FILE 'FIT.IN' **********************************\r\n";
    FitSeries series;
    series.times = {0, 0.5};
    series.values = {{0.30, 0.29}};
    FitTemplate fit;
    ASSERT_EQ(prepareFit(text, series, fit), 0);
    EXPECT_EQ(formatFit(fit, series), expected);

    // Lines longer than any fixed buffer are read whole and kept (real projects have
    // lines of 165 to 180 characters).
    std::string wide = text;
    const std::string title = "Evaporation Experiment - Ole Wendroth";
    const std::string longTitle = title + std::string(180 - title.size() - 1, ' ') + "!";
    ASSERT_EQ(longTitle.size(), 180u);
    wide.replace(wide.find(title), title.size(), longTitle);
    std::string wideExpected = expected;
    wideExpected.replace(wideExpected.find(title), title.size(), longTitle);
    ASSERT_EQ(prepareFit(wide, series, fit), 0);
    EXPECT_EQ(formatFit(fit, series), wideExpected);
}

TEST(Fit, WithoutHeader) {
    FitTemplate fit;
    std::string noHeader;
    for (int i = 0; i < 256; ++i) noHeader += "  1 2 3\n";
    std::string detail;
    EXPECT_EQ(prepareFit(noHeader + "HO(N)\n", FitSeries{}, fit, &detail), 1);
    EXPECT_EQ(detail, "no data-block header within 256 lines of Fit.in");
    EXPECT_TRUE(fit.lines.empty());
    EXPECT_EQ(prepareFit(noHeader.substr(0, 8 * 255) + "HO(N)\n", FitSeries{}, fit), 0);
}

TEST(FitSeriesFromHydrus, NearestObservationTimeOrTheCoarseModel) {
    HydrusRun run;
    ASSERT_EQ(readNodInf(testing::nodInfText("m", {0, 1, 2.5}, 30, 1,
                                             [](int j, int) { return 0.1 + 0.01 * j; }),
                         run)
                  .code,
              0);
    ASSERT_EQ(readObsNode(testing::obsNodeText({3}, {0.5, 1.5, 2.0, 3.0},
                                               [](int, int m) { return 0.2 + 0.01 * m; }),
                          run)
                  .code,
              0);
    FitSeries series;
    ASSERT_EQ(hydrusFitSeries(run, false, series).code, 0);
    EXPECT_EQ(series.times, run.printTimes);
    // Print time 0 -> 0.5; 1 ties between 0.5 and 1.5 -> 0.5; 2.5 ties 2.0 and 3.0 -> 2.0.
    EXPECT_EQ(series.values[0], (std::vector<double>{0.2, 0.2, 0.22}));

    ASSERT_EQ(hydrusFitSeries(run, true, series).code, 0);
    // Node 3 at 2 m lies in the third 8-layer model layer (1.25 .. 4.22 m): nodes 1 .. 4 of the
    // profile (the one nearest to 4.22 m is node 4).
    EXPECT_DOUBLE_EQ(series.values[0][0], (0.11 + 0.12 + 0.13) / 3);
}

// A profile 2.3 m deep reaches the first two layers of the 8-layer model (to 0.5 and 1.25 m)
// but not the third (to 4.22 m): a node in it gets no observation, neither 0 nor another
// layer's value, and is counted as left out.
TEST(FitSeriesFromHydrus, NodesInALayerTheProfileDoesNotReachAreLeftOut) {
    HydrusRun run;
    ASSERT_EQ(readNodInf(testing::nodInfText("m", {0, 1}, 24, 0.1, [](int j, int) { return 0.2 + 0.01 * j; }),
                         run)
                  .code,
              0);
    // Nodes 4 (0.3 m), 13 (1.2 m) and 16 (1.5 m).
    ASSERT_EQ(readObsNode(testing::obsNodeText({4, 13, 16}, {0, 1}, [](int, int) { return 0.3; }), run).code, 0);
    FitSeries series;
    ASSERT_EQ(hydrusFitSeries(run, true, series).code, 0);
    ASSERT_EQ(series.values.size(), 3u);
    EXPECT_DOUBLE_EQ(series.values[0][1], 0.2 + 0.01 * 2);  // nodes 0 .. 4 average
    EXPECT_TRUE(covered(series.values[1][0]));
    EXPECT_FALSE(covered(series.values[2][0]));
    EXPECT_FALSE(covered(series.values[2][1]));
    EXPECT_EQ(series.observationCount(), 4);
    EXPECT_EQ(series.leftOut(), 2);
}

// "Brv->HYD" on a project folder holding DRAINAGE's PROFILE.DAT (heat and solute) and
// EVAPOR's Fit.in, both CRLF.
class WriteBack : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratchFolder("write_back");
        profile = folder + "/PROFILE.DAT";
        fitPath = folder + "/Fit.in";
        fs::copy_file(fixture("drainage/PROFILE.DAT"), profile);
        fs::copy_file(fixture("evapor/Fit.in"), fitPath);
        profileBefore = *readWholeFile(profile);
        fitBefore = *readWholeFile(fitPath);
        ASSERT_EQ(readSelector(*readWholeFile(fixture("drainage/SELECTOR.IN")), run).code, 0);
        run.unitFactor = 100;
        // One result time with two layers; one observation node with 0.25.
        const LayeredModel model = twoLayers(0.2, 0.3);
        results.count = 1;
        results.times = {0};
        results.layers = {model};
        results.grid = model;
        results.initial = model;
        results.observationMrs = {{0.25}};
    }
    void expectUntouched() {
        EXPECT_EQ(*readWholeFile(profile), profileBefore);
        EXPECT_EQ(*readWholeFile(fitPath), fitBefore);
        EXPECT_FALSE(fs::exists(backupPath(profile)));
        EXPECT_FALSE(fs::exists(backupPath(fitPath)));
    }
    std::string folder, profile, fitPath, profileBefore, fitBefore;
    HydrusRun run;
    ResultSeries results;
};

TEST_F(WriteBack, InitialConditionInPressureHeadIsRefused) {
    // DRAINAGE's SELECTOR.IN: InitCond f.
    ASSERT_EQ(run.initialCondition, InitialCondition::PressureHead);
    WriteBackPlan plan;
    Outcome outcome = planResultsWriteBack(run, results, folder, fitPath, plan);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message, "PROFILE.DAT gives the initial condition as pressure head "
                               "(InitCond = f in SELECTOR.IN): water contents are not written into it");
    EXPECT_TRUE(plan.files.empty());
    run.initialCondition = InitialCondition::Unknown;
    outcome = planResultsWriteBack(run, results, folder, fitPath, plan);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message.rfind("SELECTOR.IN has no InitCond flag", 0), 0u) << outcome.message;
    expectUntouched();
}

TEST_F(WriteBack, RefusalOfEitherFileWritesNeither) {
    run.initialCondition = InitialCondition::WaterContent;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        int code;
        bool warning;
        const char* message;
    };
    const Case cases[] = {
        {"Fit.in without data-block header",
         [&] { ASSERT_TRUE(writeFileAtomic(fitPath, "no header\r\n")); }, 2, true,
         "WARNING, could not read HYDRUS input data file 'Fit.in' "},
        {"Fit.in not a file",
         [&] {
             fs::remove(fitPath);
             fs::create_directory(fitPath);
         },
         2, true,
         "WARNING, could not open the HYDRUS input data file 'Fit.in' "},
        {"PROFILE.DAT read-only",
         [&] { fs::permissions(profile, fs::perms::owner_read | fs::perms::group_read); }, 2, true,
         "WARNING, could not write the intial conditions file 'PROFILE.DAT' "},
        {"PROFILE.DAT not a profile",
         [&] { ASSERT_TRUE(writeFileAtomic(profile, "    2\r\n")); }, 2, true,
         "WARNING, could not read the intial conditions file 'PROFILE.DAT' "},
        {"Fit.in read-only", [&] { fs::permissions(fitPath, fs::perms::owner_read); }, 1, false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        run.initialCondition = InitialCondition::WaterContent;
        c.spoil();
        const std::string profileNow = *readWholeFile(profile);
        const auto modeNow = fs::status(profile).permissions();
        WriteBackPlan plan;
        const Outcome outcome = planResultsWriteBack(run, results, folder, fitPath, plan);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.warning, c.warning);
        EXPECT_EQ(outcome.message, c.message ? std::string(c.message) : fitPath);
        EXPECT_TRUE(plan.files.empty());
        EXPECT_EQ(*readWholeFile(profile), profileNow);
        EXPECT_EQ(fs::status(profile).permissions(), modeNow);
        EXPECT_FALSE(fs::exists(backupPath(profile)));
        fs::permissions(profile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        if (fs::is_regular_file(fitPath)) fs::permissions(fitPath, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(WriteBack, BothFilesWrittenWithTheirBackups) {
    run.initialCondition = InitialCondition::WaterContent;
    WriteBackPlan plan;
    ASSERT_EQ(planResultsWriteBack(run, results, folder, fitPath, plan).code, 0);
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(*readWholeFile(profile), profileBefore);  // planning writes nothing
    ASSERT_EQ(applyWriteBack(plan).code, 0);
    EXPECT_EQ(*readWholeFile(profile), expectedDrainageProfile(profileBefore));
    EXPECT_EQ(*readWholeFile(backupPath(profile)), profileBefore);
    EXPECT_EQ(*readWholeFile(backupPath(fitPath)), fitBefore);
    const std::string fit = *readWholeFile(fitPath);
    // EVAPOR's 181 observations that are no water content at observation node 1 stay.
    EXPECT_NE(fit.find("\r\n   182     100     1\r\n"), std::string::npos);
    EXPECT_NE(fit.find("0.183675     2     0        1 \r\n   0.100000      0.250000     2    1    1\r\nend***"),
              std::string::npos);

    // A second rewrite keeps the first original in the backups.
    std::vector<std::string> backups;
    results.initial.water = {0.35, 0.4};
    ASSERT_EQ(planResultsWriteBack(run, results, folder, fitPath, plan).code, 0);
    ASSERT_EQ(applyWriteBack(plan, true, &backups).code, 0);
    EXPECT_TRUE(backups.empty());
    EXPECT_NE(*readWholeFile(profile), expectedDrainageProfile(profileBefore));
    EXPECT_EQ(*readWholeFile(backupPath(profile)), profileBefore);
    EXPECT_EQ(*readWholeFile(backupPath(fitPath)), fitBefore);
}

// A project set up for direct runs has no Fit.in: PROFILE.DAT is written alone, and the
// notes say that no Fit.in was written.
TEST_F(WriteBack, ProjectWithoutFitInGetsTheProfileAlone) {
    run.initialCondition = InitialCondition::WaterContent;
    fs::remove(fitPath);
    WriteBackPlan plan;
    ASSERT_EQ(planResultsWriteBack(run, results, folder, fitPath, plan).code, 0);
    ASSERT_EQ(plan.files.size(), 1u);
    EXPECT_EQ(plan.files[0].path, profile);
    ASSERT_EQ(applyWriteBack(plan).code, 0);
    EXPECT_EQ(*readWholeFile(profile), expectedDrainageProfile(profileBefore));
    EXPECT_FALSE(fs::exists(fitPath));
    EXPECT_FALSE(fs::exists(backupPath(fitPath)));
    EXPECT_EQ(writeBackNotes(plan),
              std::vector<std::string>{"PROFILE.DAT was rewritten; no Fit.in was written: the project "
                                       "has no Fit.in (" + fitPath + ")"});
}

TEST_F(WriteBack, FailedSecondWritePutsTheFirstBack) {
    run.initialCondition = InitialCondition::WaterContent;
    WriteBackPlan plan;
    ASSERT_EQ(planResultsWriteBack(run, results, folder, fitPath, plan).code, 0);
    // Fit.in becomes read-only between the check and the write.
    fs::permissions(fitPath, fs::perms::owner_read);
    const Outcome outcome = applyWriteBack(plan, false);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.message, fitPath);
    EXPECT_EQ(*readWholeFile(profile), profileBefore);
    EXPECT_EQ(*readWholeFile(fitPath), fitBefore);
    fs::permissions(fitPath, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace mrs::hyd
