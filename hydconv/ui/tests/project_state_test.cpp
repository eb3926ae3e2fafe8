// What the window keeps between commands: results belong to the project they were loaded
// with, a write-back never changes what another command reads, the first original of a
// rewritten file stays in NAME.bak, a project without Fit.in still gets its initial profile,
// and observations the model cannot give are left out.
#include <QRadioButton>

#include "converter_fixture.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/warning_window.h"

namespace mrs::hyd::ui::test {
namespace {

// Soundings of every print time of a project, inverted: the index of the series.
std::string invertedSeries(const std::string& project, const std::string& matrix) {
    const std::string index = project + "_mrs/series.bhm";
    EXPECT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "3"}).code, 0);
    EXPECT_EQ(runMrs({"invert-series", index, matrix, "--jobs", "2"}).code, 0);
    return index;
}

// The points of one series of observation window k.
std::size_t observationPoints(const TFBrevantHydrus& window, std::size_t k, int series) {
    return window.observationWindows().at(k)->Chart1->series(series).points.size();
}

// The text of the "Warning" windows that a step answers with OK, collected.
ModalScript::Step okAndKeep(std::vector<std::string>* shown) { return answerWith("BOK", shown); }

TEST_F(ConverterTest, ResultsOfOneProjectNeverGoIntoAnother) {
    start("two_projects");
    const std::string first = copyProject("1infiltr", folder->path(), "first");
    const std::string second = copyProject("evapor", folder->path(), "second");
    useWaterContentInitialCondition(second);
    const std::string matrix = exampleMatrix(folder->path());
    const std::string index = invertedSeries(first, matrix);
    const std::string profile = read(second + "/PROFILE.DAT");
    const std::string fit = read(second + "/Fit.in");

    loadHydrus(first + "/OBS_NODE.OUT");
    loadResults(index);
    ASSERT_EQ(window->shownResults().count, 3);
    EXPECT_EQ(observationPoints(*window, 0, TFOneDepth::kBrevant), 3u);

    // The second project: its graphs show no results of the first.
    loadHydrus(second + "/OBS_NODE.OUT");
    EXPECT_EQ(window->shownResults().count, 0);
    EXPECT_EQ(window->results().count, 3);  // kept for the first project
    EXPECT_TRUE(window->Chart1->series(0).points.empty());
    EXPECT_EQ(observationPoints(*window, 0, TFOneDepth::kBrevant), 0u);
    EXPECT_EQ(window->comparison().rmsVolumeMm, 0.0);

    // Brv->HYD says which results are loaded and writes nothing.
    std::vector<std::string> errors;
    {
        ModalScript s;
        s.then("TFHydError", answerError(&errors));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Brevant data have to be loaded: the results loaded (" + index + ")", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find(fs::weakly_canonical(first).string()), std::string::npos) << errors[0];
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(read(second + "/PROFILE.DAT"), profile);
    EXPECT_EQ(read(second + "/Fit.in"), fit);
    EXPECT_FALSE(fileExists(second + "/PROFILE.DAT.bak"));
    EXPECT_FALSE(fileExists(second + "/Fit.in.bak"));

    // Back to the first project: its results apply again.
    loadHydrus(first + "/OBS_NODE.OUT");
    EXPECT_EQ(window->shownResults().count, 3);
    EXPECT_EQ(observationPoints(*window, 0, TFOneDepth::kBrevant), 3u);
}

// HYD->HYD writes HYDRUS's own series into Fit.in; Brv->HYD after it writes the MRS series,
// byte for byte as the command writes it from the results, and both files keep their first
// original as NAME.bak however often they are rewritten.
TEST_F(ConverterTest, WriteBacksOneAfterTheOtherKeepTheirSourcesAndTheOriginals) {
    start("write_backs");
    const std::string project = copyProject("evapor", folder->path());
    const std::string same = copyProject("evapor", folder->path(), "command");
    for (const std::string& p : {project, same}) useWaterContentInitialCondition(p);
    const std::string matrix = exampleMatrix(folder->path());
    const std::string index = invertedSeries(project, matrix);
    const std::string sameIndex = invertedSeries(same, matrix);
    const std::string profile = read(project + "/PROFILE.DAT");
    const std::string fit = read(project + "/Fit.in");
    loadHydrus(project + "/OBS_NODE.OUT");
    loadResults(index);
    const std::vector<std::vector<double>> mrs = window->shownResults().observationMrs;

    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/Fit.in")).click("TFWarning", "BOverwrite");
        QTest::mouseClick(window->BMakeDirInv, Qt::LeftButton);
        waitForWrites();
    }
    const std::string hydrusFit = read(project + "/Fit.in");
    EXPECT_NE(hydrusFit, fit);
    // The results the graphs and Brv->HYD read are those loaded, not the HYDRUS table.
    EXPECT_EQ(window->shownResults().observationMrs, mrs);
    EXPECT_EQ(window->shownResults().count, 2);

    for (int pass = 0; pass < 2; ++pass) {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
        waitForWrites();
    }
    const ToolRun cli = runMrs({"hydrus", "to-hydrus", same, "--from-results", sameIndex, same + "/Fit.in", "--yes"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_NE(read(project + "/Fit.in"), hydrusFit);
    EXPECT_EQ(read(project + "/Fit.in"), read(same + "/Fit.in"));
    EXPECT_EQ(read(project + "/PROFILE.DAT"), read(same + "/PROFILE.DAT"));
    EXPECT_EQ(read(project + "/Fit.in.bak"), fit);
    EXPECT_EQ(read(project + "/PROFILE.DAT.bak"), profile);
}

TEST_F(ConverterTest, ProjectWithoutFitInGetsItsInitialProfile) {
    start("no_fit");
    const std::string project = copyProject("evapor", folder->path());
    const std::string same = copyProject("evapor", folder->path(), "command");
    for (const std::string& p : {project, same}) {
        useWaterContentInitialCondition(p);
        fs::remove(p + "/Fit.in");
    }
    const std::string matrix = exampleMatrix(folder->path());
    const std::string index = invertedSeries(project, matrix);
    const std::string sameIndex = invertedSeries(same, matrix);
    const std::string profile = read(project + "/PROFILE.DAT");
    loadHydrus(project + "/OBS_NODE.OUT");
    loadResults(index);
    std::vector<std::string> notes;
    {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr)).then("TFHydWarning", okAndKeep(&notes));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 20000));
    }
    EXPECT_EQ(notes, std::vector<std::string>{"PROFILE.DAT was rewritten; no Fit.in was written: the "
                                              "project has no Fit.in (" + project + "/Fit.in)"});
    const ToolRun cli = runMrs({"hydrus", "to-hydrus", same, "--from-results", sameIndex, same + "/Fit.in", "--yes"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_NE(cli.err.find("no Fit.in was written"), std::string::npos) << cli.err;
    EXPECT_NE(read(project + "/PROFILE.DAT"), profile);
    EXPECT_EQ(read(project + "/PROFILE.DAT"), read(same + "/PROFILE.DAT"));
    EXPECT_EQ(read(project + "/PROFILE.DAT.bak"), profile);
    EXPECT_FALSE(fileExists(project + "/Fit.in"));
}

// DRAINAGE is 2.3 m deep: its observation nodes at 1.3, 1.5 and 2.25 m lie in the third layer
// of the 8-layer model (1.25 to 4.22 m), which the profile does not reach. HYD->HYD from the
// model ("Brv") writes the node at 0.3 m only and says how many it left out.
TEST_F(ConverterTest, NodesBelowTheModelGetNoObservations) {
    start("below_model");
    const std::string project = copyProject("drainage", folder->path());
    fs::copy_file(std::string(MRS_HYD_DATA_DIR) + "/evapor/Fit.in", project + "/Fit.in");
    loadHydrus(project + "/OBS_NODE.OUT");
    window->RBInvBrv->click();
    std::vector<std::string> notes;
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/Fit.in"))
            .click("TFWarning", "BOverwrite")
            .then("TFHydWarning", okAndKeep(&notes));
        QTest::mouseClick(window->BMakeDirInv, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 20000));
    }
    EXPECT_EQ(notes, std::vector<std::string>{"6 observations were left out of Fit.in: the model does "
                                              "not reach observation nodes 2, 3, 4"});
    const std::string written = read(project + "/Fit.in");
    auto linesOfNode = [&](int k) {
        std::size_t n = 0;
        const std::string tail = "     2    " + std::to_string(k) + "    1";
        for (std::size_t p = written.find(tail); p != std::string::npos; p = written.find(tail, p + 1)) {
            ++n;
            EXPECT_NE(written.substr(p - 8, 8), "0.000000");  // the layer's water content
        }
        return n;
    };
    EXPECT_EQ(linesOfNode(1), 2u);  // two print times
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(linesOfNode(k), 0u) << k;
    // The same with the command, which says it as well.
    const std::string same = copyProject("drainage", folder->path(), "command");
    fs::copy_file(std::string(MRS_HYD_DATA_DIR) + "/evapor/Fit.in", same + "/Fit.in");
    const ToolRun cli = runMrs({"hydrus", "to-hydrus", same, "--from-model", same + "/Fit.in", "--yes"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_EQ(read(same + "/Fit.in"), written);
    EXPECT_NE(cli.err.find("Warning: 6 observations were left out"), std::string::npos) << cli.err;
}

}  // namespace
}  // namespace mrs::hyd::ui::test
