// The main window as a user drives it: start-up, typing a job, Save, Load, the checks and
// the grid.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>

#include "main_window_fixture.h"
#include "mrs/ui/chart.h"

namespace mrs::kernel::ui::test {
namespace {

TEST_F(MainWindowTest, FirstStartWritesTheDefaultFileAndOpensTheLoopDialog) {
    start("first_start", nullptr);
    EXPECT_EQ(window->windowTitle(), "MRS computing");
    const std::string text = defaultFile();
    EXPECT_EQ(line(text, 0), "c:");
    EXPECT_EQ(line(text, 1), "c:");
    EXPECT_EQ(line(text, 5), "    1.00     0.00 10000.00     0.00     0.00     0.00     0.00 "
                             "    0.00     0.00     0.00     0.00     0.00     0.00 ");
    EXPECT_EQ(window->ELarmFreq->text(), "0.0");
    EXPECT_TRUE(window->RBSouth->isChecked()) << "an inclination of 0 shows South";
    EXPECT_EQ(window->SGData->rowCount(), 1);
    EXPECT_GE(window->SGData->columnWidth(2), 65) << "65 px, wider where the font needs it";
    EXPECT_FALSE(window->FShiftSet->isEnabled());
}

TEST_F(MainWindowTest, TypedJobIsSavedAndLoadedBack) {
    start("save_load", nullptr);
    typeInto(window->ELarmFreq, "2000.123");
    typeInto(window->EInclin, "60");
    QTest::mouseClick(window->RBNorth, Qt::LeftButton);
    typeInto(window->EMaxDepth, "100");
    typeInto(window->EPulsDur, "40");
    typeInto(window->EMaxPulse, "10000");
    QTest::mouseClick(window->UDLNumber->upButton(), Qt::LeftButton);
    QTest::mouseClick(window->UDLNumber->upButton(), Qt::LeftButton);
    ASSERT_EQ(window->SGData->rowCount(), 3);
    const char* cells[3][2] = {{"5", "100"}, {"10", "20"}, {"20", "500"}};
    for (int r = 0; r < 3; ++r) {
        typeCell(window->SGData, r, 1, cells[r][0]);
        typeCell(window->SGData, r, 2, cells[r][1]);
    }
    EXPECT_EQ(window->SGData->item(2, 0)->text(), "10") << "From follows the row above";

    ModalScript loops;
    loops.then("TFLoops", [](QWidget* w) {
        auto* d = static_cast<TFLoops*>(w);
        if (!d->initialised()) return false;
        d->CBTx->setCurrentIndex(0);
        typeInto(d->ETxSize, "100");
        typeInto(d->ETxTurns, "1");
        typeInto(d->ETxDirect, "0");
        typeInto(d->ETxLSepar, "0");
        QTest::mouseClick(d->BOK, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(window->BSetLoop, Qt::LeftButton);
    ASSERT_TRUE(loops.done());
    EXPECT_EQ(window->ChGraph->series(0).points.size(), 30u * 50u + 1u);

    std::string opened;
    const std::string saved = folder->file("site.qmc");
    ModalScript save;
    save.then("FileDialog", chooseFile(saved, &opened));
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(save.done()) << (save.failures().empty() ? "" : save.failures().front());
    ASSERT_TRUE(save.failures().empty()) << save.failures().front();
    EXPECT_EQ(opened, folder->path()) << "the first dialog opens in the home folder";
    EXPECT_EQ(window->ESave->text().toStdString(), saved);
    EXPECT_EQ(window->SGData->item(2, 1)->text(), "150.0") << "last layer carried to 1.5 x depth";

    const std::string qmc = folder->read("site.qmc");
    EXPECT_EQ(line(qmc, 0), "    1.00   100.00     0.00     1.00     0.00     0.00     0.00 ");
    EXPECT_EQ(line(qmc, 1), "    0.00     0.00     0.00     0.00     0.00     0.00     0.00 ");
    EXPECT_EQ(line(qmc, 2), " 2000.12   -60.00   100.00    40.00 10000.00     0.00     0.00 ");
    EXPECT_EQ(line(qmc, 3), "    3.00     5.00   100.00    10.00    20.00   150.00   500.00 "
                            "    0.00     0.00     0.00     0.00     0.00     0.00 ");
    EXPECT_EQ(std::count(qmc.begin(), qmc.end(), '\n'), 7);
    const std::string qcc = defaultFile();
    EXPECT_EQ(line(qcc, 0), saved);
    EXPECT_EQ(line(qcc, 1), "c:");
    EXPECT_EQ(qcc.substr(qcc.find('\n', qcc.find('\n') + 1) + 1), qmc);

    // Change the window, then load the file back: every value rounded to two decimals.
    typeInto(window->ELarmFreq, "1500");
    window->RBSouth->setChecked(true);
    std::string loadFolder;
    ModalScript load;
    load.then("FileDialog", chooseFile(saved, &loadFolder)).then("TFLoops", cancelLoops());
    QTest::mouseClick(window->BLoad, Qt::LeftButton);
    ASSERT_TRUE(load.done());
    EXPECT_TRUE(load.failures().empty()) << load.failures().front();
    EXPECT_EQ(loadFolder, folder->path()) << "the folder of the last parameter file";
    EXPECT_EQ(window->ELarmFreq->text(), "2000.1");
    EXPECT_EQ(window->EInclin->text(), "60.0");
    EXPECT_TRUE(window->RBNorth->isChecked());
    EXPECT_EQ(window->ELoad->text().toStdString(), saved);
    EXPECT_EQ(window->SGData->rowCount(), 3);
    EXPECT_EQ(window->ELNumber->text(), "3");
    EXPECT_EQ(window->SGData->item(1, 0)->text(), "5.0");
    EXPECT_EQ(window->SGData->item(2, 1)->text(), "150.0");
}

TEST_F(MainWindowTest, ExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    const KernelJob j = job();
    start("overwrite", &j);
    const std::string target = folder->file("old.qmc");
    ASSERT_TRUE(writeFileAtomic(target, "kept\n"));
    ModalScript keep;
    keep.then("FileDialog", chooseFile(target)).click("TFWarning", "BCancel");
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(keep.done());
    EXPECT_EQ(folder->read("old.qmc"), "kept\n");
    EXPECT_EQ(line(defaultFile(), 0), "c:");

    ModalScript replace;
    replace.then("FileDialog", chooseFile(target)).click("TFWarning", "BOverwrite");
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(replace.done());
    EXPECT_EQ(line(folder->read("old.qmc"), 2),
              " 2000.00   -60.00   100.00    40.00 10000.00     0.00     0.00 ");
}

TEST_F(MainWindowTest, CancelledDialogsShowTheLastParameterFile) {
    const KernelJob j = job();
    start("cancelled", &j);
    ModalScript s;
    s.then("FileDialog", cancelDialog()).error("c:", "TFOpFile1");
    s.then("FileDialog", cancelDialog()).error("c:", "TFOpFile1");
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    QTest::mouseClick(window->BLoad, Qt::LeftButton);
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(s.failures().empty()) << s.failures().front();
}

struct CheckRow {
    const char* what;
    std::function<void(TFMRSComput&)> enter;
    std::string message;
};

TEST_F(MainWindowTest, EachCheckOfTheJobIsReachedFromTheWindow) {
    auto edit = [](QLineEdit* TFMRSComput::*e, const char* text) {
        return [e, text](TFMRSComput& w) { typeInto(w.*e, text); };
    };
    auto layers = [](std::vector<std::pair<const char*, const char*>> rows) {
        return [rows](TFMRSComput& w) {
            while (w.SGData->rowCount() < static_cast<int>(rows.size()))
                QTest::mouseClick(w.UDLNumber->upButton(), Qt::LeftButton);
            for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                typeCell(w.SGData, r, 1, rows[static_cast<std::size_t>(r)].first);
                typeCell(w.SGData, r, 2, rows[static_cast<std::size_t>(r)].second);
            }
        };
    };
    const std::vector<CheckRow> rows = {
        {"frequency", edit(&TFMRSComput::ELarmFreq, "499.9"),
         "Frequency is wrong (500Hz < frequency < 3000Hz)"},
        {"inclination", edit(&TFMRSComput::EInclin, "90.5"),
         "GMF inclination is wrong (0\u00b0 < inclination < 90\u00b0)"},
        {"depth", edit(&TFMRSComput::EMaxDepth, "4.9"), "Max. depth is wrong (5m < depth < 500m)"},
        {"single depth",
         [](TFMRSComput& w) {
             QTest::mouseDClick(w.LMaxDepth, Qt::LeftButton);
             typeInto(w.EMaxDepth, "0.04");
         },
         "Max. depth is wrong (0.05m < depth < 500m)"},
        {"pulse", edit(&TFMRSComput::EPulsDur, "81"), "Pulse duration is wrong (5ms < duration < 80ms)"},
        {"moment", edit(&TFMRSComput::EMaxPulse, "49"),
         "Max. pulse moment is wrong (50A-ms < duration < 1.e6A-ms)"},
        {"first layer", layers({{"0.03", "100"}, {"30", "20"}, {"200", "500"}}),
         "Bottom of the first layer is wrong (depth > 0.04m)"},
        {"resistivity", layers({{"5", "0.05"}}), "Resistivity is wrong (0.1ohm-m < R < 1.e4ohm-m)"},
        {"thickness", layers({{"5", "100"}, {"5", "20"}}),
         "Thickness of conductive layers is wrong (thickness > 0.1m)"},
    };
    const KernelJob j = job();
    start("checks", &j);
    const std::string before = defaultFile();
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts again from the example job.
        ModalScript reload;
        reload.then("FileDialog", chooseFile(folder->file("example.qmc"))).then("TFLoops", cancelLoops());
        KernelJob example = job();
        ASSERT_TRUE(WriteParameters(example, folder->file("example.qmc"), ParameterMode::JobFile).ok());
        QTest::mouseClick(window->BLoad, Qt::LeftButton);
        ASSERT_TRUE(reload.done());
        if (window->singleDepthMode()) QTest::mouseDClick(window->LMaxDepth, Qt::LeftButton);
        row.enter(*window);
        ModalScript s;
        s.error(row.message);
        QTest::mouseClick(window->BSave, Qt::LeftButton);
        EXPECT_TRUE(s.done());
        EXPECT_TRUE(s.failures().empty()) << s.failures().front();
    }
    EXPECT_FALSE(fileExists(folder->file("site.qmc")));
}

TEST_F(MainWindowTest, NoLoopTypeAndTextsThatAreNoNumbersStopTheCommand) {
    KernelJob j = job();
    j.transmitter[LoopSpec::Type] = 0;
    start("no_loop", &j);
    ModalScript s;
    s.error("Select Tx loop");
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    EXPECT_TRUE(s.done());

    typeInto(window->EPulsDur, "4O");
    std::string shown;
    ModalScript box;
    box.then("ConversionError", [&shown](QWidget* w) {
        shown = static_cast<QMessageBox*>(w)->text().toStdString();
        static_cast<QMessageBox*>(w)->accept();
        return true;
    });
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    EXPECT_TRUE(box.done());
    EXPECT_EQ(shown, "'4O' is not a valid floating point value");
}

TEST_F(MainWindowTest, LoadedLoopTypesOutsideOneToFourDrawNothingAndAreReported) {
    // The window has a circle drawn; the loaded job's type has no outline, and neither the
    // loop dialog's opening nor its Cancel may draw the earlier points with it.
    for (int type : {0, 7}) {
        SCOPED_TRACE(type);
        const KernelJob j = job();
        start("odd_type_" + std::to_string(type), &j);
        ModalScript ok;
        ok.then("TFLoops", [](QWidget* w) {
            auto* d = static_cast<TFLoops*>(w);
            if (!d->initialised()) return false;
            QTest::mouseClick(d->BOK, Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(window->BSetLoop, Qt::LeftButton);
        ASSERT_TRUE(ok.done());
        ASSERT_EQ(window->ChGraph->series(0).points.size(), 30u * 50u + 1u);

        KernelJob odd = job();
        odd.transmitter[LoopSpec::Type] = type;
        const std::string path = folder->file("odd.qmc");
        ASSERT_TRUE(WriteParameters(odd, path, ParameterMode::JobFile).ok());
        ModalScript load;
        load.then("FileDialog", chooseFile(path)).error("Select Tx loop").then("TFLoops", cancelLoops());
        QTest::mouseClick(window->BLoad, Qt::LeftButton);
        ASSERT_TRUE(load.done());
        EXPECT_TRUE(load.failures().empty()) << load.failures().front();
        EXPECT_TRUE(window->ChGraph->series(0).points.empty());
        EXPECT_EQ(window->ELoad->text().toStdString(), path);
    }
}

TEST_F(MainWindowTest, LayerCounterAndFromColumn) {
    const KernelJob j = job();
    start("layers", &j);
    ASSERT_EQ(window->SGData->rowCount(), 3);
    QTest::mouseClick(window->UDLNumber->upButton(), Qt::LeftButton);
    ASSERT_EQ(window->SGData->rowCount(), 4);
    EXPECT_EQ(window->SGData->item(3, 0)->text(), "150.0");
    EXPECT_EQ(window->SGData->item(3, 1)->text(), "0.0");
    EXPECT_EQ(window->SGData->item(3, 2)->text(), "0.0");
    typeCell(window->SGData, 0, 1, "7.5");
    EXPECT_EQ(window->SGData->item(1, 0)->text(), "7.5");
    EXPECT_EQ(window->SGData->item(0, 0)->text(), "0.0");
    for (int i = 0; i < 5; ++i) QTest::mouseClick(window->UDLNumber->upButton(), Qt::LeftButton);
    EXPECT_EQ(window->SGData->rowCount(), 6);
    EXPECT_EQ(window->ELNumber->text(), "6");
    for (int i = 0; i < 8; ++i) QTest::mouseClick(window->UDLNumber->downButton(), Qt::LeftButton);
    EXPECT_EQ(window->SGData->rowCount(), 1);
    EXPECT_EQ(window->ELNumber->text(), "1");
}

TEST_F(MainWindowTest, DoubleClickOnTheDepthLabelSwitchesSingleDepthMode) {
    const KernelJob j = job();
    start("single_depth", &j);
    EXPECT_FALSE(window->singleDepthMode());
    QTest::mouseDClick(window->LMaxDepth, Qt::LeftButton);
    EXPECT_TRUE(window->singleDepthMode());
    EXPECT_EQ(window->LMaxDepth->palette().color(QPalette::WindowText), QColor(Qt::red));
    typeInto(window->EMaxDepth, "0.05");
    ModalScript save;
    save.then("FileDialog", chooseFile(folder->file("one.qmc")));
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(save.done());
    EXPECT_EQ(line(folder->read("one.qmc"), 2),
              " 2000.00   -60.00    -0.05    40.00 10000.00     0.00     0.00 ");
    QTest::mouseDClick(window->LMaxDepth, Qt::LeftButton);
    EXPECT_FALSE(window->singleDepthMode());
    EXPECT_EQ(window->LMaxDepth->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindowTest, FrequencyShiftTableReachesTheFileOnlyWhileChecked) {
    const KernelJob j = job();
    start("shift_option", &j);
    EXPECT_FALSE(window->FShiftSet->isEnabled());
    window->CBFreqShift->setChecked(true);
    EXPECT_TRUE(window->FShiftSet->isEnabled());
    ModalScript set;
    set.then("TFFreaqShift", [](QWidget* w) {
        auto* d = static_cast<TFFreaqShift*>(w);
        if (!d->initialised()) return false;
        QTest::mouseClick(d->UDLNumber->upButton(), Qt::LeftButton);
        typeCell(d->SGData, 0, 0, "100");
        typeCell(d->SGData, 0, 1, "2000");
        typeCell(d->SGData, 1, 0, "1000");
        typeCell(d->SGData, 1, 1, "2010");
        QTest::mouseClick(d->BOK, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(window->FShiftSet, Qt::LeftButton);
    ASSERT_TRUE(set.done());
    const std::string shiftLine = "    1.00   100.00  2000.00  1000.00  2010.00" + [] {
        std::string zeros;
        for (int i = 0; i < 16; ++i) zeros += "     0.00";
        return zeros;
    }() + " ";
    ModalScript save;
    save.then("FileDialog", chooseFile(folder->file("shift.qmc")));
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(save.done());
    EXPECT_EQ(line(folder->read("shift.qmc"), 6), shiftLine);

    window->CBFreqShift->setChecked(false);
    EXPECT_FALSE(window->FShiftSet->isEnabled());
    ModalScript again;
    again.then("FileDialog", chooseFile(folder->file("shift.qmc"))).click("TFWarning", "BOverwrite");
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(line(folder->read("shift.qmc"), 6).find_first_not_of(" 0."), std::string::npos);
}

TEST_F(MainWindowTest, LoadedFilesThatCannotBeShownAsTheyAreAreReported) {
    const KernelJob j = job();
    start("load_reports", &j);
    KernelJob seven = job();
    seven.section[0] = 7;
    ASSERT_TRUE(WriteParameters(seven, folder->file("seven.qmc"), ParameterMode::JobFile).ok());
    ModalScript s;
    s.then("FileDialog", chooseFile(folder->file("seven.qmc")))
        .error("The cross-section holds 7 layers (1 to 6 are possible); one layer is shown")
        .then("TFLoops", cancelLoops());
    QTest::mouseClick(window->BLoad, Qt::LeftButton);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(window->SGData->rowCount(), 1);

    // A file that is no parameter file changes nothing and opens no loop dialog.
    ASSERT_TRUE(writeFileAtomic(folder->file("empty.qmc"), "\n"));
    typeInto(window->ELarmFreq, "1234");
    ModalScript bad;
    bad.then("FileDialog", chooseFile(folder->file("empty.qmc")))
        .error(folder->file("empty.qmc") + ": not a kernel parameter file (the file is empty)");
    QTest::mouseClick(window->BLoad, Qt::LeftButton);
    EXPECT_TRUE(bad.done());
    EXPECT_EQ(window->ELarmFreq->text(), "1234");
    EXPECT_EQ(line(defaultFile(), 0), folder->file("seven.qmc"));
}

TEST_F(MainWindowTest, DamagedDefaultFileIsReportedAtStartAndKept) {
    folder = std::make_unique<TestFolder>("damaged_default");
    ASSERT_TRUE(writeFileAtomic(folder->file("MRS_comp_param.qcc"), std::string("c:\nc:\n\x01\x02", 8)));
    ModalScript s;
    s.error(folder->file("MRS_comp_param.qcc") + ": not a kernel parameter file (binary content)")
        .error("Select Tx loop")
        .then("TFLoops", cancelLoops());
    start("", nullptr, &s);
    EXPECT_EQ(folder->read("MRS_comp_param.qcc"), std::string("c:\nc:\n\x01\x02", 8));
}

}  // namespace
}  // namespace mrs::kernel::ui::test
