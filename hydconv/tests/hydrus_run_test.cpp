/*
 * Checks the readers of HYDRUS-1D text files against cut-down example projects and against small
 * texts built in memory, then the export of a loaded run to a Surfer table. The readers fill parts
 * of one HydrusRun and return an Outcome: code 0 for success, 1 for a missing file, 2 for refused
 * content, with a message. The observation reader needs the node table of Nod_Inf.out, so that
 * file has to be read into the same run first. Messages are mostly compared in full, so their
 * wording and 1-based line numbers are part of the tested behaviour.
 */
#include "mrs/hydconv/hydrus_run.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "hydrus_fixtures.h"
#include "mrs/file_io.h"
#include "mrs/paths.h"

namespace mrs::hyd {
namespace {

using testing::fixture;
using testing::nodInfText;
using testing::obsNodeText;
using testing::scratchFolder;
using testing::selectorText;

struct ProjectCase {
    const char* folder;
    const char* lengthUnit;
    // Compared exactly as the reader returns it, punctuation included: the first case expects
    // "hours," with its comma.
    const char* timeUnit;
    int printTimes;
    int nodes;
    // Node numbers as HYDRUS counts them, starting at 1, in the order of the observation file.
    std::vector<int> observationNodes;
    int observationTimes;
    // Spot values copied from the files: water content of node 1 at the first print time, and
    // of the first and last observation node in the first observation line.
    double firstTheta;
    double firstObservation;
    double lastObservation;
};

// The cut-down HYDRUS-1D projects of data/ (see data/README.txt).
TEST(HydrusLoad, ReadsTheExampleProjects) {
    const ProjectCase cases[] = {
        {"1infiltr", "cm", "hours,", 3, 121, {1, 21, 41, 61, 81}, 12, 0.331, 0.3308, 0.1003},
        {"evapor", "cm", "days", 2, 101, {17, 35, 53, 73, 92}, 30, 0.305, 0.3065, 0.3150},
        // Solute transport: four values per observation node.
        {"drainage", "cm", "days", 2, 33, {10, 20, 22, 30}, 5, 0.333, 0.3667, 0.3390},
        // LF line ends, mixed-case names, four values per node, no final "end".
        {"kwb", "cm", "days", 2, 101, {16, 31, 46, 61, 76, 91, 101}, 6, 0.0609, 0.0609, 0.0533},
    };
    for (const ProjectCase& c : cases) {
        // Adds the folder to every failure message in this pass, since the same checks run for
        // each project.
        SCOPED_TRACE(c.folder);
        HydrusRun run;
        const Outcome outcome = loadHydrusProject(fixture(c.folder), run);
        // Fatal on purpose in effect: the lines below index into vectors that a failed load may
        // have left empty. It also ends the whole test, so later projects are not tried.
        ASSERT_EQ(outcome.code, 0) << outcome.message;
        EXPECT_EQ(run.lengthUnit, c.lengthUnit);
        EXPECT_EQ(run.timeUnit, c.timeUnit);
        // File length units per metre, so 100 for cm. All four projects use cm.
        EXPECT_EQ(run.unitFactor, 100.0);
        EXPECT_EQ(run.printTimeCount(), c.printTimes);
        EXPECT_EQ(run.nodeCount, c.nodes);
        EXPECT_EQ(run.observationNodes, c.observationNodes);
        EXPECT_EQ(run.observationTimeCount(), c.observationTimes);
        // The first index of theta is the node and the second the print time, both from 0; node 1
        // of the file is index 0.
        EXPECT_DOUBLE_EQ(run.theta(0, 0), c.firstTheta);
        EXPECT_DOUBLE_EQ(run.observationTheta.front()[0], c.firstObservation);
        // observationTheta holds one vector per observation node, each indexed by time, so
        // back()[0] is the last node at the first observation time.
        EXPECT_DOUBLE_EQ(run.observationTheta.back()[0], c.lastObservation);
        // Observation depths come from the node table.
        for (std::size_t k = 0; k < run.observationNodes.size(); ++k) {
            // Subtracting 1 turns the file's node number into an index of nodeDepth: node 21 is at
            // index 20.
            EXPECT_EQ(run.observationDepth[k],
                      run.nodeDepth[static_cast<std::size_t>(run.observationNodes[k] - 1)]);
        }
    }
}

TEST(HydrusLoad, SpotValuesOfOneProject) {
    HydrusRun run;
    ASSERT_EQ(loadHydrusProject(fixture("1infiltr"), run).code, 0);
    ASSERT_EQ(run.materials.size(), 1u);
    EXPECT_DOUBLE_EQ(run.materials[0].ths, 0.3308);
    EXPECT_DOUBLE_EQ(run.materials[0].ks, 25);
    EXPECT_EQ(run.printTimes, (std::vector<double>{0, 1, 2}));
    // nodeDepth keeps the file's unit and sign, negative downwards, while depthM gives positive
    // metres: -5 cm becomes 5 / 100 = 0.05 m.
    EXPECT_DOUBLE_EQ(run.nodeDepth[1], -5.0);
    EXPECT_DOUBLE_EQ(run.depthM(1), 0.05);
    // Node 121 is the deepest: 120 steps of 5 cm are 600 cm, or 6 m.
    EXPECT_DOUBLE_EQ(run.deepestDepthM(), 6.0);
    EXPECT_DOUBLE_EQ(run.theta(1, 0), 0.100);
    EXPECT_DOUBLE_EQ(run.observationDepth[1], -100.0);  // node 21
    EXPECT_DOUBLE_EQ(run.observationTimes[11], 0.016);

    // A second project with two materials shows that the table is read beyond its first row; index
    // 1 is the second material.
    HydrusRun drainage;
    ASSERT_EQ(loadHydrusProject(fixture("drainage"), drainage).code, 0);
    ASSERT_EQ(drainage.materials.size(), 2u);
    EXPECT_DOUBLE_EQ(drainage.materials[1].ths, 0.339);
    EXPECT_DOUBLE_EQ(drainage.observationTimes[0], 90.1);
}

TEST(HydrusLoad, RefusesOutputsWithoutPrintTimesOrObservationNodes) {
    HydrusRun run;
    // NOD_INF.OUT holds only its header.
    // Its four header lines end with the units line (no blank third line).
    Outcome outcome = loadHydrusProject(fixture("phydrus_ex3"), run);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message,
              "Cannot recognize format of the file Nod_Inf.out (line 4: the file holds no "
              "\"Time:\" block)");
    // The length unit was taken from the header before the reader found that no time block
    // follows, and the refusal does not clear it.
    EXPECT_EQ(run.lengthUnit, "cm");
    // OBS_NODE.OUT holds its header and "end" only.
    outcome = loadHydrusProject(fixture("phydrus_example"), run);
    EXPECT_EQ(outcome.code, 2);
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // check. It leaves the line number open; the find below checks the reason given after it.
    EXPECT_EQ(outcome.message.rfind("Cannot recognize format of the file Obs_Node.out (line ", 0), 0u)
        << outcome.message;
    EXPECT_NE(outcome.message.find("the file ends without a \"Node(\" header"), std::string::npos)
        << outcome.message;
    // Its units line is line 4 too: cm, not metres.
    EXPECT_EQ(run.unitFactor, 100.0);
    EXPECT_EQ(run.printTimeCount(), 2);  // what was read before the failure stays
}

TEST(HydrusLoad, MissingFileGivesItsPath) {
    const std::string folder = scratchFolder("missing");
    // Only the selector file is written, so the load has to stop at Nod_Inf.out. The message for
    // code 1 is then the bare path, with no sentence around it.
    ASSERT_TRUE(writeFileAtomic(folder + "/selector.in", selectorText()));
    HydrusRun run;
    const Outcome outcome = loadHydrusProject(folder, run);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.message, folder + "/Nod_Inf.out");
}

TEST(NodInf, UnitFactorFollowsTheLengthUnit) {
    // The generator receives the node index and the time index, both from 0. A constant is enough
    // here because only units and depths are checked.
    auto theta = [](int, int) { return 0.2; };
    // Node 3 lies 20 file units deep.
    for (const auto& [unit, depthM] : {std::pair{"cm", 0.2}, {"m", 20.0}, {"mm", 0.02}}) {
        SCOPED_TRACE(unit);
        HydrusRun run;
        ASSERT_EQ(readNodInf(nodInfText(unit, {0.5}, 3, 10, theta), run).code, 0);
        EXPECT_EQ(run.lengthUnit, unit);
        EXPECT_DOUBLE_EQ(run.depthM(2), depthM);
        EXPECT_EQ(run.timeUnit, "days");
    }
    for (const char* unit : {"in", "ft", "km", "M"}) {
        HydrusRun run;
        const Outcome outcome = readNodInf(nodInfText(unit, {0.5}, 3, 10, theta), run);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.message,
                  std::string("Length unit '") + unit + "' of Nod_Inf.out (line 5) is not one of m, cm, mm");
    }
}

// Values that are not finite numbers (an overflowing exponent, "nan") read as 0, and the run
// keeps one warning per file naming the line of the first.
TEST(NodInf, ValuesThatAreNotFiniteReadAsZeroWithAWarning) {
    std::string text = nodInfText("cm", {0, 1}, 3, 10, [](int, int) { return 0.2; });
    // The position of the first water content, node 1 at the first time. It stays valid after the
    // replacement below, which changes text only from this position on, and it is used again to
    // work out the line number.
    const std::size_t theta = text.find("0.2000");
    text.replace(theta, 6, "1e400");
    // Searching on from the first position finds the next untouched value, which belongs to node 2
    // of the same block.
    text.replace(text.find("0.2000", theta), 6, "nan");
    HydrusRun run;
    ASSERT_EQ(readNodInf(text, run).code, 0);
    EXPECT_EQ(run.theta(0, 0), 0.0);
    EXPECT_EQ(run.theta(1, 0), 0.0);
    // Node 3 was not altered, so a bad value must not disturb its neighbours.
    EXPECT_EQ(run.theta(2, 0), 0.2);
    // The 1-based line of the first bad value is one more than the number of line ends before it.
    // Counting it from the text keeps the test independent of the header's length.
    std::size_t line = 1;
    for (std::size_t i = 0; i < theta; ++i) line += text[i] == '\n';
    // Two bad values give one warning: it quotes the first, and "(and 1 more)" counts the second.
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_EQ(run.warnings[0], "Nod_Inf.out, line " + std::to_string(line) +
                                   ": '1e400' is not a finite number, read as 0 (and 1 more)");
    // 1e400 is beyond the range of a double and would become infinity if converted plainly; the
    // exported table must not show it.
    EXPECT_EQ(formatHydrusToSurfer(run).find("inf"), std::string::npos);
}

// HYDRUS runs the marker and a time of seven digits or more together.
TEST(NodInf, TimeMarkerJoinedToItsNumber) {
    auto theta = [](int, int) { return 0.2; };
    std::string text = nodInfText("cm", {1}, 2, 10, theta);
    const std::size_t at = text.find(" Time:   1.000000");
    // The 17 characters replaced are the marker, its three spaces and "1.000000". The new text has
    // no space after the colon, so splitting at blanks alone would not separate the time from the
    // marker.
    text.replace(at, 17, " Time:111600.000000");
    HydrusRun run;
    ASSERT_EQ(readNodInf(text, run).code, 0);
    EXPECT_EQ(run.printTimes, (std::vector<double>{111600.0}));
    EXPECT_EQ(run.nodeCount, 2);
}

TEST(NodInf, FormatErrors) {
    auto theta = [](int, int) { return 0.2; };
    const std::string good = nodInfText("cm", {0, 1}, 4, 10, theta);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        // good holds 29 lines: five of header, two blocks of 12 lines each.
        {"trailing lines without a time block", good + "\n\n\n\n\n\n\n\n\n\n\n\n",
         "Cannot recognize format of the file Nod_Inf.out (line 30: no \"Time:\" line within "
         "the next 10 lines)"},
        {"trailing text", good + " some summary\n",
         "Cannot recognize format of the file Nod_Inf.out (line 30: no \"Time:\" line within "
         "the next 10 lines)"},
        {"no first node line",
         good + "\n Time: 3\n\n\n\n\n\n\n\n\n\n\n\n   1 0 0 .1\nend\n",
         "Cannot recognize format of the file Nod_Inf.out (line 31: no line of node 1 within "
         "the next 10 lines)"},
        {"end of file inside a block", good.substr(0, good.size() - 4),
         "Cannot recognize format of the file Nod_Inf.out (line 28: the file ends inside the "
         "block of time 1)"},
        {"header only", " ******* Program HYDRUS\n ******* x\n Date:\n Units: L = cm\n",
         "Cannot recognize format of the file Nod_Inf.out (line 4: the file holds no \"Time:\" "
         "block)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case, so that nothing read from one text can affect the next.
        HydrusRun run;
        const Outcome outcome = readNodInf(c.text, run);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.message, c.message);
    }
    // Up to ten lines may follow the first one before the next "Time:".
    HydrusRun run;
    EXPECT_EQ(readNodInf(good + "\n\n\n\n\n\n\n\n\n\n Time: 2\n\n   1 0 0 .3\nend\n", run).code, 0);
    EXPECT_EQ(run.printTimeCount(), 3);
    // The added block has one node while the two before it have four.
    EXPECT_EQ(run.nodeCount, 1);  // the node count of the last block
}

// Tests both limits at the last accepted and the first refused size. The same run is passed to
// each call, so the exact counts also show that a read replaces earlier contents, even those of a
// refused read, instead of adding to them.
TEST(NodInf, Capacities) {
    auto theta = [](int, int) { return 0.1; };
    HydrusRun run;
    EXPECT_EQ(readNodInf(nodInfText("cm", {0}, 256, 1, theta), run).code, 0);
    EXPECT_EQ(run.nodeCount, 256);
    Outcome outcome = readNodInf(nodInfText("cm", {0}, 257, 1, theta), run);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message, "Number of nodes must be <= 256");

    std::vector<double> times(4096);
    for (std::size_t t = 0; t < times.size(); ++t) times[t] = static_cast<double>(t);
    EXPECT_EQ(readNodInf(nodInfText("cm", times, 2, 1, theta), run).code, 0);
    EXPECT_EQ(run.printTimeCount(), 4096);
    // The vector held the times 0 to 4095, so the value 4096 is its 4097th entry.
    times.push_back(4096);
    outcome = readNodInf(nodInfText("cm", times, 2, 1, theta), run);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message, "Number of printed times must be <= 4096");
    // After a refusal only the upper bound is promised, not how many times were kept.
    EXPECT_LE(run.printTimeCount(), 4096);
}

// Gives each test its own run with a node table already loaded: 20 nodes 10 cm apart, so node n
// lies at -(n - 1) * 10. readObsNode takes depths from this table and refuses node numbers outside
// it. If the assertion in SetUp fails, GoogleTest skips the test body.
class ObsNode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(readNodInf(nodInfText("cm", {0, 1}, 20, 10, [](int, int) { return 0.2; }), run)
                      .code,
                  0);
    }
    HydrusRun run;
};

TEST_F(ObsNode, TwoNodesGivePairsOfThreeValues) {
    // k is the position among the observation nodes, not the node number, and m is the time index.
    // Node 12 (k = 1) at the third time (m = 2) gives 0.2 + 0.002 = 0.202.
    auto theta = [](int k, int m) { return 0.1 * (k + 1) + 0.001 * m; };
    ASSERT_EQ(readObsNode(obsNodeText({5, 12}, {0.5, 1.0, 1.5}, theta), run).code, 0);
    EXPECT_EQ(run.observationNodes, (std::vector<int>{5, 12}));
    // Depths in file units from the fixture's table: node 5 is at -(5 - 1) * 10 = -40 and node 12
    // at -110.
    EXPECT_EQ(run.observationDepth, (std::vector<double>{-40, -110}));
    EXPECT_EQ(run.observationTimes, (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(run.observationTheta[0], (std::vector<double>{0.1, 0.101, 0.102}));
    EXPECT_EQ(run.observationTheta[1], (std::vector<double>{0.2, 0.201, 0.202}));
}

TEST_F(ObsNode, Errors) {
    auto theta = [](int, int) { return 0.3; };
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Sixty empty lines push the "Node(" header past the 50 lines searched. That error names the
    // last line searched, 50, whereas a missing "time" line is reported at the line of the header,
    // here 1.
    const std::string noHeader(60, '\n');
    const Case cases[] = {
        {"no node header within 50 lines", noHeader + obsNodeText({5}, {1}, theta),
         "Cannot recognize format of the file Obs_Node.out (line 50: no \"Node(\" header within "
         "the first 50 lines)"},
        {"no time line", "    Node(  5)\n\n\n\n\n\n\n\n\n\n\n\n time\n 1 0 .3 0\n",
         "Cannot recognize format of the file Obs_Node.out (line 1: no \"time\" line within the "
         "next 10 lines)"},
        {"eleven nodes",
         obsNodeText({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1}, theta),
         "Number of observation nodes must be <= 10"},
        {"node beyond the node table", obsNodeText({21}, {1}, theta),
         "Observation node 21 is not a node of Nod_Inf.out (20 nodes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's run, so each read starts from what the refused one before
        // it left behind.
        const Outcome outcome = readObsNode(c.text, run);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_LE(run.observationNodeCount(), kMaxObservationNodes);
    }
    // Ten nodes are the largest accepted number, and the read succeeds on a run that has just been
    // through four refusals.
    EXPECT_EQ(readObsNode(obsNodeText({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1}, theta), run).code, 0);
}

TEST_F(ObsNode, ObservationTimeCapacity) {
    std::string body = "    Node(  3)\n\n  time  h  theta  Temp\n";
    std::string lines;
    // One record for a single node: time, h, theta and Temp. The time is 1 in every record, so
    // repeated times are accepted and each counts towards the limit.
    for (int m = 0; m < kMaxObservationTimes; ++m) lines += "1 0 .2 0\n";
    ASSERT_EQ(readObsNode(body + lines + "end\n", run).code, 0);
    EXPECT_EQ(run.observationTimeCount(), kMaxObservationTimes);
    // One record more than the limit turns the same text into a refusal.
    const Outcome outcome = readObsNode(body + lines + "1 0 .2 0\nend\n", run);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message, "Number of printed time intervals must be <= 256000");
    EXPECT_LE(run.observationTimeCount(), kMaxObservationTimes);
}

TEST_F(ObsNode, RecordCutOffByTheEndOfTheFileIsNotStored) {
    // With two nodes a full record has 1 + 2 * 3 = 7 numbers. The second one stops after five and
    // no "end" follows; the read still succeeds, but time 2 is dropped, even though the first
    // node's values were complete.
    ASSERT_EQ(readObsNode("  Node(  3)  Node(  4)\n time h theta Temp h theta Temp\n"
                          " 1  0 .2 0  0 .3 0\n 2  0 .25 0  0\n",
                          run)
                  .code,
              0);
    EXPECT_EQ(run.observationTimes, (std::vector<double>{1}));
}

TEST(Selector, MarkersAndMaterials) {
    HydrusRun run;
    // Each number passed to selectorText becomes the thr of one material, so two numbers give two
    // rows.
    ASSERT_EQ(readSelector(selectorText({0.05, 0.1}), run).code, 0);
    ASSERT_EQ(run.materials.size(), 2u);
    EXPECT_DOUBLE_EQ(run.materials[1].thr, 0.1);
    EXPECT_DOUBLE_EQ(run.materials[1].l, 0.5);

    Outcome outcome = readSelector("LUnit\ncm\n", run);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.message, "Cannot recognize format of the file SELECTOR.IN (line 2: no "
                               "\"NMat\" line and its count)");
    outcome = readSelector("NMat\n 1\n", run);
    EXPECT_EQ(outcome.message, "Cannot recognize format of the file SELECTOR.IN (line 2: no "
                               "\"thr\" line after it)");
    // The text has no material rows at all, yet the message is about the count: the limit is
    // checked before the table is found too short.
    outcome = readSelector("NMat\n 101\n thr\n", run);
    EXPECT_EQ(outcome.message, "Number of materials must be <= 100");
    outcome = readSelector("NMat\n 3\n thr\n 0 .3 .1 2 1 .5\n", run);
    EXPECT_EQ(outcome.message,
              "Cannot recognize format of the file SELECTOR.IN (line 4: the material table ends "
              "after 1 of 3 materials)");
}

// What the third column of PROFILE.DAT holds, from the flag under "InitCond" (or "lInitW").
TEST(Selector, InitialConditionFlag) {
    struct Case {
        std::string file;
        InitialCondition expected;
        // The name under which the flag was found, kept in the run beside its meaning.
        const char* flag;
    };
    const Case cases[] = {
        {"1infiltr/Selector.in", InitialCondition::PressureHead, "InitCond"},
        {"kwb/SELECTOR.IN", InitialCondition::WaterContent, "InitCond"},
        {"phydrus_example/SELECTOR.IN", InitialCondition::PressureHead, "lInitW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HydrusRun run;
        ASSERT_EQ(readSelector(*readWholeFile(fixture(c.file)), run).code, 0);
        EXPECT_EQ(run.initialCondition, c.expected);
        EXPECT_EQ(run.initialConditionFlag, c.flag);
    }
    HydrusRun run;
    ASSERT_EQ(readSelector(selectorText(), run).code, 0);
    // A selector without either flag name still loads; the missing flag is reported as Unknown and
    // not as an error.
    EXPECT_EQ(run.initialCondition, InitialCondition::Unknown);
    std::string withFlag = selectorText();
    // Inserts a names line and a values line ahead of "NMat". InitCond is the fourth name and the
    // fourth value is "t", which stands for water content.
    withFlag.insert(withFlag.find("NMat"), "TopInf WLayer KodTop InitCond\r\n t     t      -1       t\r\n");
    ASSERT_EQ(readSelector(withFlag, run).code, 0);
    EXPECT_EQ(run.initialCondition, InitialCondition::WaterContent);
}

TEST(HydrusToSurfer, WritesMetresBesideTheProject) {
    const std::string root = scratchFolder("surfer");
    const std::string project = root + "/project";
    std::filesystem::create_directories(project);
    HydrusRun run;
    ASSERT_EQ(readNodInf(nodInfText("cm", {0, 2.5}, 2, 50,
                                    [](int j, int t) { return 0.1 + 0.1 * j + 0.01 * t; }),
                         run)
                  .code,
              0);
    // The trailing slash must not change the target: the output folder is created next to the
    // project folder, not inside it.
    ASSERT_EQ(writeHydrusToSurfer(run, project + "/").code, 0);
    const auto text = readWholeFile(root + "/HYDRUS_to_Surfer/HYDRUS_to_Surfer.dat");
    ASSERT_TRUE(text);
    // Rows run through the nodes within each time, and depths are metres, negative downwards: 50
    // cm gives -0.500000. The surface must print without a sign, so a negated zero would fail
    // here. The last row is 0.1 + 0.1 * 1 + 0.01 * 1 = 0.21.
    EXPECT_EQ(*text,
              "  time      depth         w\n"
              "  0.000000   0.000000   0.100000\n"
              "  0.000000   -0.500000   0.200000\n"
              "  2.500000   0.000000   0.110000\n"
              "  2.500000   -0.500000   0.210000\n");
}

// The whole reference collection, when it is at hand (MRS_HYDRUS_REFERENCE=<folder>):
// every project either loads or is refused with the reader's message.
TEST(HydrusLoad, ReferenceCollectionWhenAvailable) {
    const char* reference = std::getenv("MRS_HYDRUS_REFERENCE");
    if (!reference) GTEST_SKIP() << "MRS_HYDRUS_REFERENCE not set";
    int projects = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(reference)) {
        if (!entry.is_directory()) continue;
        // Any folder at any depth counts as a project if it holds a Nod_Inf.out, whatever the case
        // of the name; other folders are passed over.
        if (!findFileNoCase(entry.path().string(), "Nod_Inf.out")) continue;
        ++projects;
        HydrusRun run;
        const Outcome outcome = loadHydrusProject(entry.path().string(), run);
        std::cout << entry.path().string() << ": code " << outcome.code << " " << outcome.message
                  << " K=" << run.observationNodeCount() << " T=" << run.printTimeCount()
                  << " N=" << run.nodeCount << " M=" << run.observationTimeCount() << "\n";
        // Only format refusals of the two output files are tolerated. A missing file, an exceeded
        // limit, an unknown length unit or a selector error fails the test.
        EXPECT_TRUE(outcome.code == 0 ||
                    outcome.message.rfind("Cannot recognize format of the file Nod_Inf.out (line ", 0) == 0 ||
                    outcome.message.rfind("Cannot recognize format of the file Obs_Node.out (line ", 0) == 0);
    }
    // Without this, a folder with no projects in it would pass without checking anything.
    EXPECT_GT(projects, 0);
}

}  // namespace
}  // namespace mrs::hyd
