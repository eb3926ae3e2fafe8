// Both write-back exports with their confirmations, on a copy of a HYDRUS example project,
// against `mrs hydrus to-hydrus` on an identical copy: the same bytes, the previous version
// kept as NAME.bak, and nothing touched when the user cancels.
#include "converter_fixture.h"

namespace mrs::hyd::ui::test {
namespace {

TEST_F(ConverterTest, HydToHydAsksBeforeFitInIsRewritten) {
    start("hyd_hyd");
    const std::string project = copyProject("evapor", folder->path());
    const std::string same = copyProject("evapor", folder->path(), "command");
    const std::string original = read(project + "/Fit.in");
    loadHydrus(project + "/OBS_NODE.OUT");

    // The overwrite question answered "Cancel": Fit.in stays as it was.
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/Fit.in")).click("TFWarning", "BCancel");
        QTest::mouseClick(window->BMakeDirInv, Qt::LeftButton);
    }
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(read(project + "/Fit.in"), original);

    // "Overwrite": written from the timer, as the command writes it.
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/Fit.in")).click("TFWarning", "BOverwrite");
        QTest::mouseClick(window->BMakeDirInv, Qt::LeftButton);
        EXPECT_TRUE(window->Timer2->isActive());
        EXPECT_EQ(read(project + "/Fit.in"), original);  // not before the timer
        waitForWrites();
    }
    const ToolRun cli = runMrs({"hydrus", "to-hydrus", same, "--from-hydrus", same + "/Fit.in", "--yes"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_NE(read(project + "/Fit.in"), original);
    EXPECT_EQ(read(project + "/Fit.in"), read(same + "/Fit.in"));
    EXPECT_EQ(read(project + "/Fit.in.bak"), original);
    // The dialog remembers the file for the next time.
    EXPECT_EQ(window->settings().fitPath, project + "/Fit.in");
}

TEST_F(ConverterTest, BrvToHydRewritesBothFilesAfterTheConfirmation) {
    start("brv_hyd");
    const std::string project = copyProject("evapor", folder->path());
    const std::string same = copyProject("evapor", folder->path(), "command");
    const std::string matrix = exampleMatrix(folder->path());
    // Soundings of both copies, inverted.
    for (const std::string& p : {project, same}) {
        const std::string index = p + "_mrs/series.bhm";
        ASSERT_EQ(runMrs({"hydrus", "to-mrs", p, matrix, index, "--seed", "3"}).code, 0);
        ASSERT_EQ(runMrs({"invert-series", index, matrix, "--jobs", "2"}).code, 0);
    }
    const std::string profile = read(project + "/PROFILE.DAT");
    const std::string fit = read(project + "/Fit.in");
    loadHydrus(project + "/OBS_NODE.OUT");
    loadResults(project + "_mrs/series.bhm");

    // "Cancel" at the confirmation: both files as they were, no backup.
    std::vector<std::string> asked;
    {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BCancel", &asked));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
    }
    EXPECT_EQ(asked, std::vector<std::string>{
                         "In HYDRUS model, the initial water content and data for inversion will be deleted"});
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(read(project + "/PROFILE.DAT"), profile);
    EXPECT_EQ(read(project + "/Fit.in"), fit);
    EXPECT_FALSE(fileExists(project + "/PROFILE.DAT.bak"));

    // "OK" with the initial condition in pressure head: refused, nothing written.
    std::vector<std::string> errors;
    {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr)).then("TFHydError", answerError(&errors));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("InitCond = f"), std::string::npos) << errors[0];
    EXPECT_EQ(read(project + "/PROFILE.DAT"), profile);
    EXPECT_FALSE(fileExists(project + "/PROFILE.DAT.bak"));

    // "OK" in water content (the project loaded again; the results stay): both rewritten from
    // the timer, byte for byte as the command rewrites them.
    useWaterContentInitialCondition(project);
    useWaterContentInitialCondition(same);
    loadHydrus(project + "/OBS_NODE.OUT");
    {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
        EXPECT_TRUE(window->Timer3->isActive());
        waitForWrites();
    }
    const ToolRun cli = runMrs({"hydrus", "to-hydrus", same, "--from-results", same + "_mrs/series.bhm",
                                same + "/Fit.in", "--yes"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_NE(read(project + "/PROFILE.DAT"), profile);
    EXPECT_EQ(read(project + "/PROFILE.DAT"), read(same + "/PROFILE.DAT"));
    EXPECT_EQ(read(project + "/Fit.in"), read(same + "/Fit.in"));
    EXPECT_EQ(read(project + "/PROFILE.DAT.bak"), profile);
    EXPECT_EQ(read(project + "/Fit.in.bak"), fit);
}

TEST_F(ConverterTest, BrvToHydWritesNothingWhenFitInIsRefused) {
    start("brv_hyd_refused");
    const std::string project = copyProject("evapor", folder->path());
    const std::string matrix = exampleMatrix(folder->path());
    const std::string index = folder->file("mrs/series.bhm");
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "3"}).code, 0);
    ASSERT_EQ(runMrs({"invert-series", index, matrix, "--jobs", "2"}).code, 0);
    useWaterContentInitialCondition(project);
    // A Fit.in without the header of its data block.
    const std::string profile = read(project + "/PROFILE.DAT");
    ASSERT_TRUE(writeFileAtomic(project + "/Fit.in", "Pcp_File_Version=4\r\n*** no data block\r\n"));
    loadHydrus(project + "/OBS_NODE.OUT");
    loadResults(index);
    std::vector<std::string> warnings;
    {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr)).then("TFHydWarning", answerWith("BCancel", &warnings));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{"WARNING, could not read HYDRUS input data file 'Fit.in' "});
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(read(project + "/PROFILE.DAT"), profile);
    EXPECT_FALSE(fileExists(project + "/PROFILE.DAT.bak"));
}

}  // namespace
}  // namespace mrs::hyd::ui::test
