#include "mrs/hydconv/hydrus_rewrite.h"

#include <filesystem>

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
    // Node 1 at depth -0: the first layer's 0.04 is not above thr = 0.0480794, so thr + 0.001.
    EXPECT_EQ(out[5], "  1  -0.000000e+000  4.907940e-02  1  1  0.000000e+000  1.000000e+000  "
                      "1.000000e+000  1.000000e+000");
    // Node 51 at 100 cm lies on the boundary and takes the layer below.
    EXPECT_EQ(out[55].substr(0, 40), "  51  -1.000000e+002  3.000000e-01  2  2");
    // The lines after the node table are copied.
    EXPECT_EQ(out[out.size() - 2], "    7");
    EXPECT_EQ(out.back(), "   16   31   46   61   76   91  101");
    EXPECT_EQ(before.find("\r\n"), std::string::npos);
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
    std::string tooLong = "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 1 1 0 1 1 1 " +
                          std::string(150, ' ') + "x\n";
    std::string tooMany = "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 1 1 0 1 1 1\n";
    for (int i = 0; i < 297; ++i) tooMany += "0\n";
    const Case cases[] = {
        {"line over 155 characters", tooLong, "is longer than 155 characters"},
        {"more than 300 lines", tooMany, "has more than 300 lines"},
        {"fewer node lines than announced", "Pcp_File_Version=4\n0\n3 0 0 0 x\n1 0 .3 1 1 0 1 1 1\n",
         "ends before its 3 node lines"},
        {"unknown material", "Pcp_File_Version=4\n0\n1 0 0 0 x\n1 0.0 0.3 2 1 0 1 1 1\n",
         "has material 2"},
        {"not the next node", "Pcp_File_Version=4\n0\n2 0 0 0 x\n1 0 .3 1 1 0 1 1 1\n3 0 .3 1 1 0 1 1 1\n",
         "is not the line of node 2"},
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
    ASSERT_EQ(prepareFit(text, series.observationCount(), fit), 0);
    ASSERT_EQ(fit.lines.size(), 15u);
    EXPECT_EQ(fit.lines.back(), "      HO(N)         FOS   ITYPE(N) POS     WTS");
    EXPECT_EQ(fit.lines[4], "   6     100     1");  // after the "NOBB" line

    const std::string out = formatFit(fit, series);
    const std::vector<std::string> in = lines(text), written = lines(out);
    for (std::size_t i = 0; i < 15; ++i) {
        if (i != 4) {
            EXPECT_EQ(written[i], in[i]) << i;
        }
    }
    ASSERT_EQ(written.size(), 15u + 6u + 1u);
    EXPECT_EQ(written[15], "   0.100000      0.300000     2    1    1");  // time 0 as 0.1
    EXPECT_EQ(written[16], "   0.500000      0.290000     2    1    1");
    EXPECT_EQ(written[20], "   2.000000      0.300000     2    2    1");
    EXPECT_EQ(written[21] + "\n", kFitEndLine);

    const std::string path = scratchFolder("fit") + "/Fit.in";
    ASSERT_EQ(writeFit(path, fit, series).code, 0);
    EXPECT_EQ(*readWholeFile(path), out);
}

TEST(Fit, WithoutHeaderOrWithLongLines) {
    FitTemplate fit;
    std::string noHeader;
    for (int i = 0; i < 256; ++i) noHeader += "  1 2 3\n";
    std::string detail;
    EXPECT_EQ(prepareFit(noHeader + "HO(N)\n", 1, fit, &detail), 1);
    EXPECT_EQ(detail, "no data-block header within 256 lines of Fit.in");
    EXPECT_TRUE(fit.lines.empty());
    EXPECT_EQ(prepareFit(noHeader.substr(0, 8 * 255) + "HO(N)\n", 1, fit), 0);
    EXPECT_EQ(prepareFit(std::string(129, 'x') + "\nHO(N)\n", 1, fit, &detail), 1);
    EXPECT_EQ(detail, "line 1 of Fit.in is longer than 128 characters");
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

}  // namespace
}  // namespace mrs::hyd
