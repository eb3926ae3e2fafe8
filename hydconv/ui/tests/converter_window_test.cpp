// The converter window driven as a user drives it, on real HYDRUS example projects: loads,
// the export to MRS soundings against `mrs hydrus to-mrs`, the results after
// `mrs invert-series`, the observation windows in both arrangements, and the refusals.
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>

#include "converter_fixture.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/window_place.h"

namespace mrs::hyd::ui::test {
namespace {

TEST_F(ConverterTest, ExportAndResultsMatchTheCommand) {
    start("export");
    const std::string project = copyProject("1infiltr", folder->path());
    const std::string matrix = exampleMatrix(folder->path());
    loadHydrus(project + "/OBS_NODE.OUT");
    EXPECT_EQ(window->EObserv->text(), "5");
    EXPECT_EQ(window->ETime->text(), "3");
    EXPECT_EQ(window->EDataPoints->text(), "15");
    for (QPushButton* b : {window->BZudLoad, window->BMakeDirInv, window->BMakeBrvInv, window->BMakeHydBrv}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_EQ(window->observationWindows().size(), 5u);
    EXPECT_TRUE(fileExists(folder->file("HYDRUS_to_Surfer/HYDRUS_to_Surfer.dat")));

    // HYD->Brv: the confirmation, the matrix, 2 nV of noise, the index file; then the timer.
    const std::string index = folder->file("gui/series.bhm");
    fs::create_directories(folder->file("gui"));
    {
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr))
            .then("FileDialog", chooseFile(matrix))
            .then("TFAddNoise", [](QWidget* w) {
                auto* d = static_cast<TFAddNoise*>(w);
                typeInto(d->ENoise, QStringLiteral("2"));
                QTest::mouseClick(d->BOK, Qt::LeftButton);
                return true;
            })
            .then("FileDialog", chooseFile(index));
        QTest::mouseClick(window->BMakeHydBrv, Qt::LeftButton);
        ASSERT_TRUE(s.done());
        EXPECT_TRUE(window->Timer1->isActive());
        waitForWrites();
    }
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    EXPECT_DOUBLE_EQ(window->noiseNv(), 2.0);
    // Once more: "Cancel" in "Add Noise" keeps the accepted 2 nV; the index dialog cancelled
    // shows the folder of the last index and nothing is written.
    {
        std::vector<std::string> shown;
        ModalScript s;
        s.then("TFHydWarning", answerWith("BOK", nullptr))
            .then("FileDialog", chooseFile(matrix))
            .then("TFAddNoise", [](QWidget* w) {
                auto* d = static_cast<TFAddNoise*>(w);
                typeInto(d->ENoise, QStringLiteral("9"));
                QTest::mouseClick(d->BCancel, Qt::LeftButton);
                return true;
            })
            .then("FileDialog", mrs::ui::testing::cancelDialog())
            .then("TFHydOpenFile", answerWith("BOK", &shown));
        QTest::mouseClick(window->BMakeHydBrv, Qt::LeftButton);
        EXPECT_FALSE(window->busy());
        EXPECT_EQ(shown, std::vector<std::string>{folder->file("gui")});
    }
    EXPECT_DOUBLE_EQ(window->noiseNv(), 2.0);

    // The command with the same seed and noise writes the same tree and index.
    const std::string cliIndex = folder->file("cli/series.bhm");
    ToolRun cli = runMrs({"hydrus", "to-mrs", project, matrix, cliIndex, "--seed", "5", "--noise", "2"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_EQ(read(index), read(cliIndex));
    const auto guiTree = treeFiles(folder->file("gui/series"));
    EXPECT_EQ(guiTree.size(), 3u * 22u);
    EXPECT_EQ(guiTree, treeFiles(folder->file("cli/series")));
    // The record noise is there: two records of the same print time differ from the
    // noise-free command run.
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, folder->file("quiet/series.bhm"),
                      "--seed", "5"}).code, 0);
    EXPECT_NE(read(folder->file("gui/series/Time_2/MRS_Mod_Time_2.05")),
              read(folder->file("quiet/series/Time_2/MRS_Mod_Time_2.05")));

    // Results after the inversion of both trees; Zbot below the profile gives the whole column.
    ASSERT_EQ(runMrs({"invert-series", index, matrix, "--jobs", "2"}).code, 0);
    ASSERT_EQ(runMrs({"invert-series", cliIndex, matrix, "--jobs", "2"}).code, 0);
    typeInto(window->EZbot, QStringLiteral("1000"));
    loadResults(index);
    cli = runMrs({"hydrus", "compare", project, cliIndex});
    ASSERT_EQ(cli.code, 0) << cli.err;
    for (const char* name : {"Brevant_to_Surfer.dat", "Difference_to_Surfer.dat", "Volume_to_Grapher.dat"}) {
        EXPECT_EQ(read(folder->file(std::string("gui/series/Brevant_to_Surfer/") + name)),
                  read(folder->file(std::string("cli/series/Brevant_to_Surfer/") + name)))
            << name;
    }
    // The fields show the depths used, as the command prints them (the profile is 6 m deep).
    EXPECT_EQ(window->EZtop->text(), "0.00");
    EXPECT_NE(cli.out.find("water column from 0.00 to " + window->EZbot->text().toStdString() + " m"),
              std::string::npos)
        << cli.out;
    EXPECT_EQ(window->Chart1->series(0).points.size(), 3u);  // V_MRS
    EXPECT_EQ(window->Chart1->series(1).points.size(), 3u);  // V_HYDRUS
    EXPECT_EQ(window->Chart1->bottomAxisTitle(), "Time (hours,)");
    const TFOneDepth* first = window->observationWindows().front().get();
    EXPECT_EQ(first->windowTitle().left(15), "z= 0.00 cm; RMS");
    EXPECT_EQ(first->Chart1->series(TFOneDepth::kForward).points.size(), 12u);
    EXPECT_EQ(first->Chart1->series(TFOneDepth::kBrevant).points.size(), 3u);
}

TEST_F(ConverterTest, ObservationWindowsInBothArrangements) {
    start("arrangements");
    const std::string project = copyProject("kwb", folder->path());
    loadHydrus(project + "/Obs_Node.out");
    ASSERT_EQ(window->EObserv->text(), "7");
    const QRect main = window->frameGeometry();
    const auto& windows = window->observationWindows();
    ASSERT_EQ(windows.size(), 7u);
    // Frames of half the main window's height, moved back inside the screen where the
    // arithmetic puts them past its edge.
    const int half = main.height() / 2;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto shown = [&](QPoint placed) { return mrs::ui::keptInside(QRect(placed, QSize(half, half)), area).topLeft(); };
    // "Cascade" (the default).
    for (int k = 0; k < 7; ++k) {
        const QRect frame = windows[static_cast<std::size_t>(k)]->frameGeometry();
        EXPECT_EQ(frame.size(), QSize(half, half)) << k;
        EXPECT_EQ(frame.topLeft(), shown(QPoint(main.right() + 1 + 20 * k, main.top() + 35 * k + 40))) << k;
        EXPECT_TRUE(area.contains(frame)) << k;
    }
    // "Side by  side": rows of three, the seventh one main-window height lower.
    QTest::mouseClick(window->RBSideSide, Qt::LeftButton);
    QTest::mouseClick(window->BDraw, Qt::LeftButton);
    ASSERT_EQ(windows.size(), 7u);
    const QPoint expected[] = {{0, 0}, {half, 0}, {2 * half, 0}, {0, half}, {half, half},
                               {2 * half, half}, {0, main.height()}};
    for (int k = 0; k < 7; ++k) {
        const QRect frame = windows[static_cast<std::size_t>(k)]->frameGeometry();
        EXPECT_EQ(frame.topLeft(), shown(QPoint(main.right() + 1, main.top()) + expected[k])) << k;
        EXPECT_TRUE(area.contains(frame)) << k;
    }
}

TEST_F(ConverterTest, RefusalsAndAFailedLoadKeepThePreviousRun) {
    start("refusals");
    std::vector<std::string> errors;
    {
        ModalScript s;
        s.then("TFHydError", answerError(&errors));
        QTest::mouseClick(window->BDraw, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 5000));
    }
    // The export buttons are disabled before a load; their handlers refuse as well.
    EXPECT_FALSE(window->BMakeHydBrv->isEnabled());
    {
        ModalScript s;
        s.then("TFHydError", answerError(&errors));
        window->BMakeHydBrvClick();
    }
    // Cancelling the open dialog is no error: no window follows (the script fails on any
    // other window), nothing is loaded and the remembered path stays.
    {
        ModalScript s;
        s.then("FileDialog", mrs::ui::testing::cancelDialog());
        QTest::mouseClick(window->BHydLoad, Qt::LeftButton);
        QTest::qWait(50);
    }
    EXPECT_EQ(window->run().observationNodeCount(), 0);
    EXPECT_EQ(window->settings().hydrusPath, "c:");

    const std::string project = copyProject("1infiltr", folder->path());
    loadHydrus(project + "/OBS_NODE.OUT");
    {
        ModalScript s;
        s.then("TFHydError", answerError(&errors));
        QTest::mouseClick(window->BMakeBrvInv, Qt::LeftButton);
    }
    // A project whose Nod_Inf.out ends in lines without a time block is refused, and the
    // loaded run stays as it was.
    const std::string damaged = copyProject("1infiltr", folder->path(), "damaged");
    ASSERT_TRUE(writeFileAtomic(damaged + "/NOD_INF.OUT", read(damaged + "/NOD_INF.OUT") +
                                                              std::string(11, '\n')));
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(damaged + "/OBS_NODE.OUT")).then("TFHydError", answerError(&errors));
        QTest::mouseClick(window->BHydLoad, Qt::LeftButton);
    }
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + 3),
              (std::vector<std::string>{"Data must be loaded", "HYDRUS data have to be loaded",
                                        "Brevant data have to be loaded"}));
    // The format message may name the line after it.
    EXPECT_EQ(errors[3].rfind("Cannot recognize format of the file Nod_Inf.out", 0), 0u) << errors[3];
    EXPECT_EQ(window->run().printTimeCount(), 3);
    EXPECT_EQ(window->run().observationNodeCount(), 5);
    EXPECT_EQ(window->ETime->text(), "3");

    // A depth that is not a number stops Draw with the conversion error; nothing is saved.
    const std::string saved = read(window->settingsPath());
    typeInto(window->EZtop, QStringLiteral("1,5"));
    std::string shown;
    {
        ModalScript s;
        s.then("ConversionError", [&shown](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            shown = box ? box->text().toStdString() : "<not a message box>";
            w->close();
            return true;
        });
        QTest::mouseClick(window->BDraw, Qt::LeftButton);
    }
    EXPECT_EQ(shown, "'1,5' is not a valid floating point value");
    EXPECT_EQ(read(window->settingsPath()), saved);
}

}  // namespace
// A value the reader could not take (not a finite number, read as 0) is reported in a
// "Warning" that names the file and the line; the run is loaded.
TEST_F(ConverterTest, ReplacedValuesOfTheProjectAreReported) {
    start("replaced_values");
    const std::string project = copyProject("1infiltr", folder->path());
    std::string nodInf = read(project + "/NOD_INF.OUT");
    const std::size_t at = nodInf.find("   .331  ");
    ASSERT_NE(at, std::string::npos);
    nodInf.replace(at, 9, "   nan   ");
    ASSERT_TRUE(writeFileAtomic(project + "/NOD_INF.OUT", nodInf));
    std::vector<std::string> shown;
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/OBS_NODE.OUT")).then("TFHydWarning", answerWith("BOK", &shown));
        QTest::mouseClick(window->BHydLoad, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 10000));
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Nod_Inf.out"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("line 13"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("not a finite number"), std::string::npos) << shown[0];
    EXPECT_EQ(window->run().printTimeCount(), 3);
}

}  // namespace mrs::hyd::ui::test
