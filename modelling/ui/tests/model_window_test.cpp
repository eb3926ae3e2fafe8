// The main window of mrsmodel driven as a user drives it: start-up with and without its
// parameter file, the matrix and the data set loaded through the file dialogs with the loop
// check, "Data" checked and unchecked, the model grid edited with the keyboard and with
// "+"/"-" and their auto-repeat, the validation rewrites of the cells, "Make" with and without
// noise against the files of the mrs tool, the Info window, model files, the chart buttons
// and the close.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QElapsedTimer>
#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "model_window_fixture.h"
#include "mrs/modellingui/small_windows.h"
#include "mrs/modellingui/tfnoise.h"
#include "mrs/modellingui/tview.h"
#include "mrs/text_format.h"
#include "mrs/ui/picture_print.h"

namespace mrs::modelling::ui::test {
namespace {

namespace fs = std::filesystem;

// The demonstration's records: q1 (column 1), e0 of FID1 (column 2) and q2 (column 11),
// read straight from the file's lines.
struct DemoRecords {
    std::vector<double> q1, e0, q2, e0Fid2;
};
DemoRecords demoRecords() {
    const auto rows = numbersOf(readWholeFile(fixture("demo.qov")).value());
    const int layers = static_cast<int>(rows[1][0]);
    const int records = static_cast<int>(rows[1][1]);
    DemoRecords d;
    for (int r = 0; r < records; ++r) {
        const auto& row = rows[static_cast<std::size_t>(2 + layers + r)];
        d.q1.push_back(row[0]);
        d.e0.push_back(row[1]);
        d.q2.push_back(row[10]);
        d.e0Fid2.push_back(row[18]);
    }
    return d;
}

TEST_F(ModelWindowTest, WithoutParameterFileNothingIsLoadedAndTheCommandsSaySo) {
    start();
    EXPECT_EQ(window->windowTitle(), "MRS forward modeling  for QUARN system");
    EXPECT_EQ(window->Eflmatr->text(), "c:\\");
    EXPECT_EQ(window->EData->text(), "c:\\");
    EXPECT_EQ(window->matrix(), nullptr);
    EXPECT_EQ(window->SGmod->rowCount(), 1);
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(window->EQ_values->text(), "16");
    EXPECT_EQ(window->EQ_max->text(), "10000");
    const char* timing[8] = {"240", "40", "240", "20", "40", "240", "0", "0"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(window->SGTiming->item(0, c)->text(), timing[c]) << c;

    ModalScript script;
    script.error("Matrix has no been loaded", "TFNoMatrix")
        .error("Matrix has no been loaded", "TFNoMatrix")
        .error("Matrix has not been loaded", "TFNoMatrix")
        .error("Data have no been loaded", "TFNoMatrix");
    window->SGmod->setCurrentCell(0, 1);
    QTest::mouseClick(window->BPlus, Qt::LeftButton);
    QTest::mouseClick(window->BMinus, Qt::LeftButton);
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    QTest::mouseClick(window->CbData, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 5000));
    EXPECT_FALSE(window->CbData->isChecked());
    EXPECT_EQ(rowTexts(0)[0], "0.00");
}

TEST_F(ModelWindowTest, MatrixAndDataThroughTheDialogsWithTheLoopCheck) {
    start();
    const std::string data = copyData("sounding.qov");
    {
        // A cancelled dialog reads the current data set again: none yet.
        ModalScript script;
        script.then("FileDialog", cancelDialog()).error("c:\\", "TFOpFile");
        QTest::mouseClick(window->BData, Qt::LeftButton);
        EXPECT_TRUE(script.done());
    }
    {
        // No data set yet: type 0, size 0 against the matrix's loop.
        ModalScript script;
        script.then("FileDialog", chooseFile(matrixPath)).click("TFAntWrong", "BOK");
        QTest::mouseClick(window->Bflmatr, Qt::LeftButton);
        EXPECT_TRUE(script.done());
    }
    ASSERT_NE(window->matrix(), nullptr);
    EXPECT_EQ(window->Eflmatr->text().toStdString(), matrixPath);
    EXPECT_EQ(folder->read("qua_ipar.qim"), matrixPath + "\nc:\\\nc:\\\n");
    {
        ModalScript script;  // the same loop: no warning
        script.then("FileDialog", chooseFile(data));
        QTest::mouseClick(window->BData, Qt::LeftButton);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(folder->read("qua_ipar.qim"), matrixPath + "\nc:\\\n" + data + "\n");
    EXPECT_EQ(window->EData->toolTip().toStdString(), data);
    const DemoRecords demo = demoRecords();
    EXPECT_EQ(seriesX(TFModel::DataGraph), demo.q1);
    EXPECT_EQ(seriesY(TFModel::DataGraph), demo.e0);
    // The data of FID2 (column 19) at q1: the demonstration has a second FID (h8 = 120).
    EXPECT_EQ(seriesX(TFModel::DataFid2), demo.q1);
    EXPECT_EQ(seriesY(TFModel::DataFid2), demo.e0Fid2);

    // Results of a square loop and of a 50 m loop: the warning each time.
    for (const char* loop : {"  24   24 -60 2000.0   2 100.0 ", "  24   24 -60 2000.0   1  50.0 "}) {
        const std::string other = copyData("other.qov", loop);
        ModalScript script;
        script.then("FileDialog", chooseFile(other)).click("TFAntWrong", "BOK");
        QTest::mouseClick(window->BData, Qt::LeftButton);
        EXPECT_TRUE(script.done()) << loop;
    }
    // A file that is no results file: "Could not Open File" with its path.
    ASSERT_TRUE(writeFileAtomic(folder->file("bad.qov"), "not a results file\n"));
    ModalScript script;
    script.then("FileDialog", chooseFile(folder->file("bad.qov"))).error(folder->file("bad.qov"), "TFOpFile");
    QTest::mouseClick(window->BData, Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(window->data(), nullptr);
    EXPECT_TRUE(window->ChMod->series(TFModel::DataGraph).points.empty());
}

TEST_F(ModelWindowTest, StartUpReadsTheParameterFileAndChecksTheLoopOfTheData) {
    ModelPaths p;
    p.matrixPath = matrixPath;
    p.dataPath = copyData("square.qov", "  24   24 -60 2000.0   2 100.0 ");
    ASSERT_TRUE(saveModelPaths(folder->file("qua_ipar.qim"), p, nullptr));
    ModalScript script;
    script.click("TFAntWrong", "BOK");
    start(&script);
    EXPECT_NE(window->matrix(), nullptr);
    EXPECT_EQ(window->data()->loopType, 2);
    EXPECT_EQ(window->Eflmatr->toolTip().toStdString(), matrixPath);
    EXPECT_EQ(window->EData->text().toStdString(), p.dataPath);
    EXPECT_EQ(window->ChMod->series(TFModel::DataGraph).points.size(), 24u);
}

TEST_F(ModelWindowTest, DataCheckedTakesPulsesAndTimingFromTheDataAndUncheckedGivesThemBack) {
    writeParameterFile("sounding.qov");
    start();
    typeRow(0, {"25", "45", "30", "300", "0", "700"});
    QTest::mouseClick(window->CbData, Qt::LeftButton);
    ASSERT_TRUE(window->CbData->isChecked());
    const DemoRecords demo = demoRecords();
    EXPECT_EQ(window->EQ_values->text(), "24");
    EXPECT_TRUE(window->EQ_values->isReadOnly());
    EXPECT_TRUE(window->EQ_max->isReadOnly());
    EXPECT_DOUBLE_EQ(window->EQ_max->text().toDouble(), std::max(demo.q1.back(), demo.q2.back()));
    // Header 120 112 20 320 120 160 20 320 120 0 0 at 2000 Hz (dt = 2 ms).
    const char* timing[8] = {"240", "40", "240", "20", "40", "240", "0", "0"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(window->SGTiming->item(0, c)->text(), timing[c]) << c;
    // The model at the data's pulse moments, and its mean misfit to the data.
    EXPECT_EQ(seriesX(TFModel::ModelGraph), demo.q1);
    const std::vector<double> e1 = seriesY(TFModel::ModelGraph);
    double misfit = 0;
    for (std::size_t k = 0; k < e1.size(); ++k) misfit += std::fabs(e1[k] - demo.e0[k]) / 24.0;
    EXPECT_EQ(window->ERMS->text().toStdString(), formatC("%.2f", misfit));
    EXPECT_FALSE(window->ERMS2->text().isEmpty());

    QTest::mouseClick(window->CbData, Qt::LeftButton);
    EXPECT_FALSE(window->EQ_values->isReadOnly());
    EXPECT_EQ(window->EQ_values->text(), "16");
    EXPECT_EQ(window->EQ_max->text(), "10000");
    EXPECT_TRUE(window->ERMS->text().isEmpty());
    EXPECT_TRUE(window->ERMS2->text().isEmpty());
    EXPECT_EQ(window->ChMod->series(TFModel::ModelGraph).points.size(), 16u);
}

// The curves of the window against B.eq of the mrs tool for the same model.
class CurvesTest : public ModelWindowTest {
protected:
    void expectCurvesOfTool(const std::vector<WaterLayer>& layers, const std::string& name) {
        ModelFile m;
        m.model.layers = layers;
        m.noiseOptions = NoiseOptions{};
        ASSERT_TRUE(writeModelFile(folder->file(name + ".mod"), m, nullptr));
        ASSERT_EQ(runTool({QString::fromStdString(folder->file(name + ".mod")), QString::fromStdString(matrixPath),
                           QStringLiteral("B.mod"), QStringLiteral("--seed"), QStringLiteral("1")}, name), 0)
            << toolOutput;
        const auto eq = numbersOf(folder->read(name + "/B.eq"));
        const std::vector<double> e1 = seriesY(TFModel::ModelGraph), e2 = seriesY(TFModel::ModelFid2);
        const std::vector<double> q = seriesX(TFModel::ModelGraph);
        ASSERT_EQ(e1.size(), 16u);
        for (std::size_t k = 0; k < 16; ++k) {
            // B.eq: q, E1 re, im, |E1|, phase, E2 re, im, |E2|, phase with two decimals.
            EXPECT_NEAR(q[k], eq[k][0], 0.005) << k;
            EXPECT_NEAR(e1[k], eq[k][3], 0.005) << k;
            EXPECT_NEAR(e2[k], eq[k][7], 0.005) << k;
        }
    }
};

TEST_F(CurvesTest, GridEditsAndPlusMinusRecomputeTheCurvesOfTheModel) {
    writeParameterFile("");
    start();
    typeRow(0, {"5", "12", "15", "150", "0", "400"});
    QTest::mouseClick(window->BAdd, Qt::LeftButton);
    ASSERT_EQ(window->SGmod->rowCount(), 2);
    EXPECT_EQ(window->SGmod->item(1, 0)->text(), "1");
    typeRow(1, {"25", "45", "30", "300", "1", "700"});
    // A double click recomputes.
    doubleClickCell(1, 3);
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"25.00", "45.00", "30.00", "300.00", "1.00", "700.00"}));
    expectCurvesOfTool({{5, 12, 0.15, 0.15, 0, 0.4}, {25, 45, 0.3, 0.3, 1, 0.7}}, "first");

    // "+" on the top of layer 0 (0.25 m), "-" on w of layer 1 (0.1 %).
    window->SGmod->setCurrentCell(0, 1);
    QTest::mouseClick(window->BPlus, Qt::LeftButton);
    window->SGmod->setCurrentCell(1, 3);
    QTest::mouseClick(window->BMinus, Qt::LeftButton);
    EXPECT_EQ(rowTexts(0)[0], "5.25");
    EXPECT_EQ(rowTexts(1)[2], "29.90");
    expectCurvesOfTool({{5.25, 12, 0.15, 0.15, 0, 0.4}, {25, 45, 0.299, 0.3, 1, 0.7}}, "second");
}

TEST_F(ModelWindowTest, HoldingAMouseButtonRepeatsPlusOrMinusAfterOneSecondEvery100Ms) {
    writeParameterFile("");
    start();
    typeRow(0, {"5", "12", "15", "150", "0", "400"});
    QTimer* timer = window->repeatTimer();
    const QPoint t2 = window->SGmod->visualItemRect(window->SGmod->item(0, 4)).center();
    QTest::mousePress(window->SGmod->viewport(), Qt::LeftButton, {}, t2);
    EXPECT_EQ(window->SGmod->currentColumn(), 4);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(rowTexts(0)[3], "150");  // nothing before the first repeat
    for (const char* expected : {"160.00", "170.00", "180.00"}) {
        QMetaObject::invokeMethod(timer, "timeout");  // the timer fires
        EXPECT_EQ(timer->interval(), 100);
        EXPECT_EQ(rowTexts(0)[3], expected);
    }
    QTest::mouseRelease(window->SGmod->viewport(), Qt::LeftButton, {}, t2);
    EXPECT_FALSE(timer->isActive());

    // The right button steps down, here on DF (0.1 Hz).
    const QPoint df = window->SGmod->visualItemRect(window->SGmod->item(0, 5)).center();
    QTest::mousePress(window->SGmod->viewport(), Qt::RightButton, {}, df);
    EXPECT_EQ(timer->interval(), 1000);
    QMetaObject::invokeMethod(timer, "timeout");
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(rowTexts(0)[4], "-0.20");
    QTest::mouseRelease(window->SGmod->viewport(), Qt::RightButton, {}, df);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(window->ChMod->series(TFModel::ModelGraph).points.size(), 16u);
}

TEST_F(ModelWindowTest, ValidationRewritesTheCellsAndTheEdits) {
    writeParameterFile("");
    start();
    // Top 0.2 -> 0.5, bottom not below the top -> top + 0.1, w 150 % -> 100, T2* 5 ms -> 10,
    // DF 20 -> 10, T1 6000 ms -> 5000; n = 3 -> 4, Qmax 500 -> 1000.
    typeRow(0, {"0.2", "0.3", "150", "5", "20", "6000"});
    QTest::mouseClick(window->BAdd, Qt::LeftButton);
    typeRow(1, {"30", "20", "-5", "2000", "-20", "10"});
    typeInto(window->EQ_values, "3");
    typeInto(window->EQ_max, "500");
    doubleClickCell(1, 2);  // recomputes without a step
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"0.50", "0.60", "100.00", "10.00", "10.00", "5000.00"}));
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"30.00", "30.10", "0.00", "1000.00", "-10.00", "50.00"}));
    EXPECT_EQ(window->EQ_values->text(), "4");
    EXPECT_EQ(window->EQ_max->text(), "1000");
    EXPECT_EQ(window->ChMod->series(TFModel::ModelGraph).points.size(), 4u);
    typeInto(window->EQ_values, "45");
    doubleClickCell(0, 1);
    EXPECT_EQ(window->EQ_values->text(), "40");

    // A cell that is not a number: the conversion error, and nothing changes.
    std::vector<std::string> seen;
    typeCell(window->SGmod, 1, 4, "abc");
    ModalScript script;
    script.then("ConversionError", conversionError("'abc' is not a valid floating point value", &seen))
        .then("ConversionError", conversionError("'x' is not a valid integer value", &seen));
    window->SGmod->setCurrentCell(0, 1);
    QTest::mouseClick(window->BPlus, Qt::LeftButton);
    EXPECT_EQ(rowTexts(0)[0], "0.50");
    typeCell(window->SGmod, 1, 4, "1000");
    window->SGTiming->item(0, 2)->setText("x");
    QTest::mouseClick(window->BPlus, Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ModelWindowTest, AddDeleteClearAndTheFortyLayersOfAModelFile) {
    start();
    for (int i = 0; i < 39; ++i) QTest::mouseClick(window->BAdd, Qt::LeftButton);
    ASSERT_EQ(window->SGmod->rowCount(), 40);
    EXPECT_EQ(window->SGmod->item(39, 0)->text(), "39");
    EXPECT_EQ(window->SGmod->item(39, 3)->text(), "0");
    {
        ModalScript script;
        script.error("a model holds at most 40 layers");
        QTest::mouseClick(window->BAdd, Qt::LeftButton);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(window->SGmod->rowCount(), 40);
    typeCell(window->SGmod, 2, 1, "7");
    window->SGmod->setCurrentCell(1, 1);
    QTest::mouseClick(window->BDelete, Qt::LeftButton);
    EXPECT_EQ(window->SGmod->rowCount(), 39);
    EXPECT_EQ(window->SGmod->item(1, 1)->text(), "7");  // row 2 moved up and renumbered
    EXPECT_EQ(window->SGmod->item(1, 0)->text(), "1");
    QTest::mouseClick(window->BClear, Qt::LeftButton);
    EXPECT_EQ(window->SGmod->rowCount(), 1);
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>(6, "0")));
    QTest::mouseClick(window->BDelete, Qt::LeftButton);  // the last row stays, as zeros
    EXPECT_EQ(window->SGmod->rowCount(), 1);
}

// "Make" from the window and "mrs model" on the same model file with the same seed.
class MakeTest : public ModelWindowTest {
protected:
    void SetUp() override {
        ModelWindowTest::SetUp();
        ModelFile m;
        m.model.layers = {{5, 12, 0.15, 0.15, 0, 0.4}, {25, 45, 0.3, 0.3, 1.0, 0.7}};
        m.pulseCount = 12;
        m.qmaxAms = 8000;
        m.comment = "two aquifers";
        // The noise options as the dialog's "OK" leaves them.
        m.noiseOptions.v = {0, 1, 10, 0, 0, 2000, 0, 50};
        modelPath = folder->file("model.mod");
        ASSERT_TRUE(writeModelFile(modelPath, m, nullptr));
        writeParameterFile("");
    }
    void loadModel() {
        ModalScript script;
        script.then("FileDialog", chooseFile(modelPath));
        QTest::mouseClick(window->BLoad, Qt::LeftButton);
        ASSERT_TRUE(script.done());
    }
    // Every file of the two data sets equal byte for byte; B.inp apart from the date.
    void expectSameFiles(const std::string& windowDir, const std::string& toolDir) {
        for (std::string name : {"B.mod", "B.eq"}) {
            EXPECT_EQ(folder->read(windowDir + "/" + name), folder->read(toolDir + "/" + name)) << name;
        }
        for (int k = 1; k <= 12; ++k) {
            const std::string name = "B.0" + std::to_string(k);
            EXPECT_EQ(folder->read(windowDir + "/" + name), folder->read(toolDir + "/" + name)) << name;
        }
        EXPECT_FALSE(fs::exists(folder->file(windowDir + "/B.013")));
        const std::string a = folder->read(windowDir + "/B.inp"), b = folder->read(toolDir + "/B.inp");
        EXPECT_EQ(lineOf(a, 1), "Loop:  1 - 100.0 x N  Date: 21.06.2024;    Time: 09:05");
        EXPECT_EQ(a.substr(0, a.find('\n')), "Model:  two aquifers");
        EXPECT_EQ(a.substr(a.find('\n', a.find('\n') + 1)), b.substr(b.find('\n', b.find('\n') + 1)));
    }
    std::string modelPath;
};

TEST_F(MakeTest, WithoutNoiseTheFilesOfTheTool) {
    start();
    loadModel();
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"25.0", "45.0", "30.0", "300.0", "1.0", "700.0"}));
    EXPECT_EQ(window->EComm->text(), " two aquifers");  // the blank after "Model:" stays
    fs::create_directories(folder->file("window"));
    ModalScript script;
    script.then("FileDialog", chooseFile(folder->file("window/B")));  // "mod" is added
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(folder->read("qua_ipar.qim"), matrixPath + "\n" + folder->file("window/B.mod") + "\nc:\\\n");
    ASSERT_EQ(runTool({QString::fromStdString(modelPath), QString::fromStdString(matrixPath),
                       QStringLiteral("B.mod"), QStringLiteral("--seed"), QStringLiteral("7")}, "tool"), 0)
        << toolOutput;
    expectSameFiles("window", "tool");
    EXPECT_EQ(rowTexts(0)[0], "5.00");
    EXPECT_EQ(window->ChMod->series(TFModel::ModelGraph).points.size(), 12u);
}

// Make over a data set that is there asks first, naming it and its records; "Cancel" keeps
// every file of it, "Replace" writes the new set.
TEST_F(MakeTest, AnExistingDataSetIsReplacedOnlyWhenTheUserSaysSo) {
    start();
    loadModel();
    typeInto(window->EQ_values, "24");
    fs::create_directories(folder->file("set"));
    const std::string b = folder->file("set/B");
    {
        ModalScript first;
        first.then("FileDialog", chooseFile(b + ".mod"));
        QTest::mouseClick(window->BSave, Qt::LeftButton);
        ASSERT_TRUE(first.done());
    }
    ASSERT_TRUE(fs::exists(b + ".024"));
    std::vector<std::string> before;
    for (const std::string ext : {".mod", ".inp", ".eq", ".01", ".024"}) before.push_back(folder->read("set/B" + ext));

    typeInto(window->EQ_values, "4");
    QString named, message;
    ModalScript keep;
    keep.then("FileDialog", chooseFile(b + ".mod")).then("TFReplaceSet", [&](QWidget* w) {
        auto* d = static_cast<TFReplaceSet*>(w);
        named = d->EFileName->text();
        message = d->LMessage->text();
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(keep.done());
    EXPECT_TRUE(keep.failures().empty()) << keep.failures().front();
    EXPECT_EQ(named.toStdString(), b);
    EXPECT_EQ(message, "Data set exists (24 records). Replace it?");
    std::vector<std::string> after;
    for (const std::string ext : {".mod", ".inp", ".eq", ".01", ".024"}) after.push_back(folder->read("set/B" + ext));
    EXPECT_EQ(after, before);

    ModalScript replace;
    replace.then("FileDialog", chooseFile(b + ".mod")).click("TFReplaceSet", "BReplace");
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(replace.done());
    EXPECT_TRUE(fs::exists(b + ".04"));
    EXPECT_FALSE(fs::exists(b + ".05"));
    EXPECT_FALSE(fs::exists(b + ".024"));
    EXPECT_EQ(lineOf(folder->read("set/B.mod"), 2).substr(0, 6), " 2  4 ");

    // A new name asks nothing.
    ModalScript fresh;
    fresh.then("FileDialog", chooseFile(folder->file("set/C.mod")));
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(fresh.done());
    EXPECT_TRUE(fresh.failures().empty()) << fresh.failures().front();
    EXPECT_TRUE(fs::exists(folder->file("set/C.04")));
}

TEST_F(MakeTest, WithRandomNoiseTheFilesOfTheToolWithTheSameSeed) {
    start();
    loadModel();
    window->CBNoise->setChecked(true);
    fs::create_directories(folder->file("window"));
    ModalScript script;
    script.then("TFNoise", [](QWidget* w) {
              auto* d = static_cast<TFNoise*>(w);
              QTest::mouseClick(d->CBRand, Qt::LeftButton);
              typeInto(d->ERand, "20");
              QTest::mouseClick(d->BOK, Qt::LeftButton);
              return true;
          })
        .then("FileDialog", chooseFile(folder->file("window/B.mod")));
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(window->noiseSettings().randomNoise);
    ASSERT_EQ(runTool({QString::fromStdString(modelPath), QString::fromStdString(matrixPath),
                       QStringLiteral("B.mod"), QStringLiteral("--noise"), QStringLiteral("20"),
                       QStringLiteral("--seed"), QStringLiteral("7")}, "tool"), 0)
        << toolOutput;
    expectSameFiles("window", "tool");
    // The noise is there: the noise record (columns 2 and 3) of the first file is not zero.
    const auto rows = numbersOf(folder->read("window/B.01"));
    bool noisy = false;
    for (std::size_t m = 2; m < rows.size(); ++m) noisy = noisy || (rows[m].size() > 2 && rows[m][1] != 0);
    EXPECT_TRUE(noisy);
}

TEST_F(MakeTest, WithTheNotchItsHarmonicWarningAndTheFilesOfTheTool) {
    start();
    loadModel();
    window->CBNoise->setChecked(true);
    fs::create_directories(folder->file("window"));
    std::string warning;
    ModalScript script;
    script.then("TFNoise", [](QWidget* w) {
              auto* d = static_cast<TFNoise*>(w);
              QTest::mouseClick(d->CBNotch, Qt::LeftButton, {}, QPoint(6, d->CBNotch->height() / 2));
              QTest::mouseClick(d->BOK, Qt::LeftButton);
              return true;
          })
        .then("FileDialog", chooseFile(folder->file("window/B.mod")))
        .then("TFNotice", [&](QWidget* w) {
            auto* notice = static_cast<TFNotice*>(w);
            warning = notice->LNotice->text().toStdString();
            // Whole: the label wraps, and it is as high as its wrapped lines need.
            EXPECT_TRUE(notice->LNotice->wordWrap());
            EXPECT_GE(notice->LNotice->height(), notice->LNotice->heightForWidth(notice->LNotice->width()));
            EXPECT_LE(notice->LNotice->geometry().right(), notice->width());
            EXPECT_EQ(notice->windowTitle(), "Notch filter");
            QTest::mouseClick(notice->BOK, Qt::LeftButton);
            return true;
        });
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    // 2000 Hz is the 40th harmonic of 50 Hz: the notch takes part of the signal.
    EXPECT_EQ(warning.rfind("notch: the harmonic at 2000 Hz (40 x 50 Hz)", 0), 0u) << warning;
    EXPECT_NE(warning.find("the notch removes part of the signal and the fitted values are not reliable"),
              std::string::npos) << warning;
    ASSERT_EQ(runTool({QString::fromStdString(modelPath), QString::fromStdString(matrixPath),
                       QStringLiteral("B.mod"), QStringLiteral("--notch"), QStringLiteral("50"),
                       QStringLiteral("--seed"), QStringLiteral("7")}, "tool"), 0)
        << toolOutput;
    expectSameFiles("window", "tool");
    // And the notch did filter: the records differ from those made without it.
    ASSERT_EQ(runTool({QString::fromStdString(modelPath), QString::fromStdString(matrixPath),
                       QStringLiteral("B.mod"), QStringLiteral("--seed"), QStringLiteral("7")}, "plain"), 0);
    EXPECT_NE(folder->read("window/B.01"), folder->read("plain/B.01"));
}

TEST_F(MakeTest, MadeToTheDataTheFilesOfTheToolWithTheData) {
    writeParameterFile("sounding.qov");
    start();
    loadModel();
    QTest::mouseClick(window->CbData, Qt::LeftButton);
    ASSERT_TRUE(window->CbData->isChecked());
    fs::create_directories(folder->file("window"));
    ModalScript script;
    script.then("FileDialog", chooseFile(folder->file("window/B.mod")));
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    ASSERT_EQ(runTool({QString::fromStdString(modelPath), QString::fromStdString(matrixPath),
                       QStringLiteral("B.mod"), QStringLiteral("--data"),
                       QString::fromStdString(folder->file("sounding.qov")), QStringLiteral("--seed"),
                       QStringLiteral("7")}, "tool"), 0)
        << toolOutput;
    // The 24 pulse moments of the data set.
    for (std::string name : {"B.mod", "B.eq", "B.01", "B.024"}) {
        EXPECT_EQ(folder->read("window/" + name), folder->read("tool/" + name)) << name;
    }
    EXPECT_EQ(numbersOf(folder->read("window/B.eq")).size(), 24u);
    // The misfits the tool prints are those the window shows.
    EXPECT_NE(toolOutput.find("FID1 " + window->ERMS->text().toStdString() + " nV, FID2 " +
                              window->ERMS2->text().toStdString() + " nV"),
              std::string::npos)
        << toolOutput;
}

TEST_F(MakeTest, CancelledSaveDialogWritesNothing) {
    start();
    ModalScript script;
    script.then("FileDialog", cancelDialog());
    QTest::mouseClick(window->BSave, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(folder->read("qua_ipar.qim"), matrixPath + "\nc:\\\nc:\\\n");
    EXPECT_FALSE(fs::exists(folder->file("B.mod")));
}

TEST_F(ModelWindowTest, ModelFilesReadIntoTheGridAndUnreadableOnes) {
    start();
    ModelFile m;
    m.model.layers = {{2.5, 7.3, 0.125, 0.2, -1.5, 0.45}};
    m.timing.ms = {300, 20, 400, 30, 20, 300, 0, 0};
    m.pulseCount = 20;
    m.qmaxAms = 6000;
    m.comment = "test";
    ASSERT_TRUE(writeModelFile(folder->file("m.mod"), m, nullptr));
    EXPECT_EQ(lineOf(folder->read("m.mod"), 5), "Model: test");
    {
        ModalScript script;
        script.then("FileDialog", chooseFile(folder->file("m.mod")));
        QTest::mouseClick(window->BLoad, Qt::LeftButton);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"2.5", "7.3", "12.5", "200.0", "-1.5", "450.0"}));
    EXPECT_EQ(window->EComm->text(), " test");
    EXPECT_EQ(window->EQ_values->text(), "20");
    EXPECT_EQ(window->EQ_max->text(), "6000");
    EXPECT_EQ(window->SGTiming->item(0, 2)->text(), "400");

    // A file that opens but is refused shows the reader's reason ("nan" is no number here),
    // not "Could not Open File".
    std::string text = folder->read("m.mod");
    text.replace(text.find(" 2.5 "), 5, " nan ");
    ASSERT_TRUE(writeFileAtomic(folder->file("nan.mod"), text));
    ASSERT_TRUE(writeFileAtomic(folder->file("short.mod"), "1 2 3\n"));
    for (const char* name : {"nan.mod", "short.mod"}) {
        SCOPED_TRACE(name);
        std::string reason;
        ASSERT_FALSE(readModelFile(folder->file(name), &reason));
        ASSERT_FALSE(reason.empty());
        ModalScript script;
        script.then("FileDialog", chooseFile(folder->file(name))).error(reason);
        QTest::mouseClick(window->BLoad, Qt::LeftButton);
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        EXPECT_EQ(window->EComm->text(), " test");
    }
}

// A model loaded with a matrix there shows its curves at once, FID1 and FID2 named in the
// chart's legend.
TEST_F(ModelWindowTest, LoadedModelIsDrawnWithItsLegend) {
    writeParameterFile("");
    start();
    EXPECT_EQ(window->ChMod->series(TFModel::ModelGraph).legend, "FID1 model");
    EXPECT_EQ(window->ChMod->series(TFModel::ModelFid2).legend, "FID2 model");
    EXPECT_EQ(window->ChMod->series(TFModel::DataGraph).legend, "FID1 data");
    EXPECT_EQ(window->ChMod->series(TFModel::DataFid2).legend, "FID2 data");
    ModelFile m;
    m.model.layers = {{5, 12, 0.15, 0.15, 0, 0.4}};
    m.pulseCount = 12;
    m.qmaxAms = 6000;
    ASSERT_TRUE(writeModelFile(folder->file("m.mod"), m, nullptr));
    ModalScript script;
    script.then("FileDialog", chooseFile(folder->file("m.mod")));
    QTest::mouseClick(window->BLoad, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    const std::vector<double> fid1 = seriesY(TFModel::ModelGraph);
    ASSERT_EQ(fid1.size(), 12u);
    EXPECT_EQ(seriesY(TFModel::ModelFid2).size(), 12u);
    EXPECT_GT(*std::max_element(fid1.begin(), fid1.end()), 0.0);
    EXPECT_NEAR(seriesX(TFModel::ModelGraph).back(), 6000.0, 1e-6);
    EXPECT_EQ(rowTexts(0)[0], "5.0") << "the grid shows the file's values as read";
}

// A cell that is no number while a mouse button is held on another cell: one message,
// however long the button is held (the repeat must not step again while it is shown).
TEST_F(ModelWindowTest, HeldMouseButtonOverABadCellGivesOneMessage) {
    writeParameterFile("");
    start();
    typeRow(0, {"5", "12", "x", "150", "0", "400"});
    std::vector<QPointer<QWidget>> boxes;
    QTimer watcher;
    QElapsedTimer shownFor;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (boxes.empty() || boxes.back() != box) {
            boxes.emplace_back(box);
            shownFor.start();
        }
        if (shownFor.elapsed() > 400) box->accept();  // read for a while, as a user does
    });
    watcher.start(10);
    const QPoint t2 = window->SGmod->visualItemRect(window->SGmod->item(0, 4)).center();
    QTest::mousePress(window->SGmod->viewport(), Qt::LeftButton, {}, t2);
    QTest::qWait(2200);
    QTest::mouseRelease(window->SGmod->viewport(), Qt::LeftButton, {}, t2);
    QTest::qWait(300);
    watcher.stop();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(window->repeatTimer()->isActive());
    EXPECT_EQ(rowTexts(0)[3], "150") << "no step with a bad cell";
}

TEST_F(ModelWindowTest, InfoShowsTheMatrixSummaryOrTheReportOfTheData) {
    writeParameterFile("sounding.qov");
    start();
    std::vector<std::string> matrixLines, dataLines;
    ModalScript script;
    const auto grab = [](std::vector<std::string>* lines, QString caption, QString hint) {
        return [=](QWidget* w) {
            auto* v = static_cast<TView*>(w);
            EXPECT_EQ(v->windowTitle(), caption);
            EXPECT_EQ(v->toolTip(), hint);
            for (int i = 0; i < v->LBView->count(); ++i) lines->push_back(v->LBView->item(i)->text().toStdString());
            QTest::mouseClick(v->BOK, Qt::LeftButton);
            return true;
        };
    };
    const std::string data = folder->file("sounding.qov");
    script.then("TView", grab(&matrixLines, QString::fromStdString("Matrix " + matrixPath), "parameters of the matrix"))
        .then("TView", grab(&dataLines, QString::fromStdString("Data Set " + data), "selected data set"));
    QTest::mouseClick(window->BViewMatrx, Qt::LeftButton);
    QTest::mouseClick(window->RBData, Qt::LeftButton);
    QTest::mouseClick(window->BViewMatrx, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    ASSERT_GT(matrixLines.size(), 5u);
    EXPECT_EQ(matrixLines[0], "This matrix has been calculated using following model :");
    EXPECT_EQ(matrixLines[3], "circular, diameter = 100.0 m");
    EXPECT_EQ(matrixLines[6], "inclination = -60 degr.;   Larmor frequency = 2000.0 Hz");
    const std::string report = readWholeFile(fixture("demo.qvi")).value();
    ASSERT_EQ(dataLines.size(), static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')));
    EXPECT_EQ(dataLines[3], lineOf(report, 3));
}

TEST_F(ModelWindowTest, ChartButtonsAutoZoomAndSave) {
    writeParameterFile("sounding.qov");
    start();
    const auto before = window->ChMod->bottomAxisRange();
    const auto leftBefore = window->ChMod->leftAxisRange();
    QTest::mouseClick(window->BZoom, Qt::LeftButton);
    const double span = before.maximum - before.minimum;
    EXPECT_DOUBLE_EQ(window->ChMod->bottomAxisRange().minimum, before.minimum - span / 2);
    EXPECT_DOUBLE_EQ(window->ChMod->bottomAxisRange().maximum, before.maximum + span / 2);
    EXPECT_DOUBLE_EQ(window->ChMod->leftAxisRange().maximum - window->ChMod->leftAxisRange().minimum,
                     2 * (leftBefore.maximum - leftBefore.minimum));
    EXPECT_FALSE(window->ChMod->bottomAxisAutomatic());
    QTest::mouseClick(window->BAuto, Qt::LeftButton);
    EXPECT_TRUE(window->ChMod->bottomAxisAutomatic());
    EXPECT_EQ(window->ChMod->bottomAxisRange(), before);

    ModalScript script;
    script.then("FileDialog", chooseFile(folder->file("chart.wmf")));
    QTest::mouseClick(window->BSaveGraph, Qt::LeftButton);
    ASSERT_TRUE(script.done());
    // A metafile name is written as a vector picture.
    EXPECT_EQ(folder->read("chart.svg").substr(0, 5), "<?xml");

    if (mrs::ui::PicturePrint::hasPrinter()) GTEST_SKIP() << "a printer is installed";
    ModalScript print;  // without a printer: a PDF in the home folder (no model chosen yet)
    print.then("PrintDialog", [](QWidget* w) {
        static_cast<QDialog*>(w)->accept();
        return true;
    });
    QTest::mouseClick(window->BPrint, Qt::LeftButton);
    ASSERT_TRUE(print.done());
    EXPECT_EQ(folder->read("model.pdf").rfind("%PDF", 0), 0u);
}

TEST_F(ModelWindowTest, QuitShowsTheExitWindowAndCloses) {
    ModelWindowOptions options;
    options.exitWindowMs = 30;
    window = std::make_unique<TFModel>(options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    std::vector<QString> texts;
    ModalScript script;
    script.then("TFExit", [&](QWidget* w) {
        texts.push_back(w->windowTitle());
        for (QLabel* l : w->findChildren<QLabel*>()) texts.push_back(l->text());
        return true;  // it closes itself
    });
    QTest::mouseClick(window->BQuit, Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(texts, (std::vector<QString>{"Quit ", "Thank you for using Brevant"}));
}

TEST(StartWindow, CaptionAndTextsAndItClosesItself) {
    std::vector<QString> texts;
    ModalScript script;
    script.then("TFStart", [&](QWidget* w) {
        texts.push_back(w->windowTitle());
        for (QLabel* l : w->findChildren<QLabel*>()) texts.push_back(l->text());
        return true;
    });
    showStartWindow(nullptr, 30);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(texts, (std::vector<QString>{"MRS forward modeling", "BREVANT", "forward modeling of ",
                                           "Magnetic Resonance Sounding"}));
}

}  // namespace
}  // namespace mrs::modelling::ui::test
