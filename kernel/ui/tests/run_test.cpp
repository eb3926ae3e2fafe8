// The Run button and the run window: a complete run, its progress bars, "Break", and the
// failures a run can end with.
#include <QCheckBox>
#include <QProgressBar>
#include <QSettings>

#include "main_window_fixture.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel_matrix.h"
#include "mrs/kernelui/tfruncomputing.h"

namespace mrs::kernel::ui::test {
namespace {

struct RunSeen {
    int fieldMaximum = -1;
    int fieldAdvances = -1;
    int layerMaximum = -1;
    int layerAdvances = -1;
    int fieldBar = -1;
    QString caption;
};

class RunTest : public MainWindowTest {
protected:
    // The step of the run window: records what it showed, the bars as they stand when it
    // closes. atFirstDepth, when given, runs once the computation has begun its first depth.
    static ModalScript::Step watchRun(RunSeen& seen, std::function<void(TFRunComputing&)> atFirstDepth = {}) {
        return [&seen, atFirstDepth](QWidget* w) {
            auto* run = static_cast<TFRunComputing*>(w);
            if (atFirstDepth && run->fieldAdvances() < 1) return false;
            seen.caption = run->windowTitle();
            QObject::connect(run, &QDialog::finished, run, [&seen, run] {
                seen.fieldMaximum = run->fieldMaximum();
                seen.fieldAdvances = run->fieldAdvances();
                seen.layerMaximum = run->layerMaximum();
                seen.layerAdvances = run->layerAdvances();
                seen.fieldBar = run->PBField->value();
            });
            if (atFirstDepth) atFirstDepth(*run);
            return true;
        };
    }

    static KernelJob singleDepthJob() {
        KernelJob j = exampleJob();
        j.computing[ComputingParameters::MaxDepth] = -10;
        return j;
    }
};

TEST_F(RunTest, SingleDepthRunWritesMatrixSignalAndParameterFiles) {
    const KernelJob j = singleDepthJob();
    start("run_single", &j);
    ASSERT_TRUE(window->singleDepthMode());
    RunSeen seen;
    std::string opened;
    ModalScript s;
    s.then("FileDialog", chooseFile(folder->file("site.mrm"), &opened)).then("TFRunComputing", watchRun(seen));
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(s.done());
    EXPECT_EQ(window->ECompFile->text().toStdString(), folder->file("site.mrm"));
    EXPECT_EQ(seen.caption, "Computing running");
    EXPECT_EQ(seen.fieldMaximum, 0);
    EXPECT_EQ(seen.layerMaximum, 0);
    EXPECT_EQ(seen.fieldAdvances, 1);
    EXPECT_EQ(seen.layerAdvances, 1);
    EXPECT_GT(field.state->calls, 0);

    const std::string qmc = folder->read("site.qmc");
    EXPECT_EQ(line(qmc, 2), " 2000.00   -60.00   -10.00    40.00 10000.00     0.00     0.00 ");
    const std::string qcc = defaultFile();
    EXPECT_EQ(line(qcc, 0), folder->file("site.qmc"));
    EXPECT_EQ(qcc.substr(qcc.find('\n', qcc.find('\n') + 1) + 1), qmc);
    EXPECT_TRUE(fileExists(folder->file("site.dat")));
    std::string error;
    const std::optional<KernelMatrix> matrix = readKernelMatrix(folder->file("site.mrm"), &error);
    ASSERT_TRUE(matrix) << error;
    EXPECT_EQ(matrix->loopType, 1);
    EXPECT_EQ(matrix->loopSizeM, 100.0);
    EXPECT_EQ(matrix->larmorHz, 2000.0);
    EXPECT_EQ(matrix->inclinationDeg, -60);
    EXPECT_TRUE(window->isVisible());
}

// The run computes its own job, even when another program (a second window, a batch run in
// the same folder) rewrites the default parameter file before the computation starts; the
// default file the run writes with its matrix then replaces the other one.
TEST_F(RunTest, TheRunComputesTheJobItWroteWhateverTheDefaultFileHoldsLater) {
    const KernelJob j = singleDepthJob();
    start("run_own_job", &j);
    KernelJob other = singleDepthJob();
    other.computing[ComputingParameters::LarmorFrequency] = 1500;
    const std::string otherText = parameterFileText(other, true);
    ModalScript s;
    s.then("FileDialog", chooseFile(folder->file("own.mrm")));
    s.then("TFRunComputing", [&](QWidget*) {
        // Nothing of the run is written before its matrix is computed.
        EXPECT_FALSE(fileExists(folder->file("own.qmc")));
        EXPECT_TRUE(writeFileAtomic(defaultParameterFilePath(), otherText));
        return true;
    });
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(s.done());
    std::string error;
    const std::optional<KernelMatrix> matrix = readKernelMatrix(folder->file("own.mrm"), &error);
    ASSERT_TRUE(matrix) << error;
    EXPECT_EQ(matrix->larmorHz, 2000.0);
    const std::string qcc = defaultFile();
    EXPECT_EQ(line(qcc, 0), folder->file("own.qmc"));
    EXPECT_EQ(qcc.substr(qcc.find('\n', qcc.find('\n') + 1) + 1), folder->read("own.qmc"));
}

TEST_F(RunTest, FullRunAdvancesEachBar51TimesAgainst50) {
    const KernelJob j = exampleJob();
    start("run_full", &j);
    RunSeen seen;
    ModalScript s;
    s.then("FileDialog", chooseFile(folder->file("full.mrm"))).then("TFRunComputing", watchRun(seen));
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(s.done());
    EXPECT_EQ(seen.fieldBar, 50) << "the bar ends full";
    EXPECT_EQ(seen.fieldMaximum, 50);
    EXPECT_EQ(seen.fieldAdvances, 51);
    EXPECT_EQ(seen.layerMaximum, 50);
    EXPECT_EQ(seen.layerAdvances, 51);
    EXPECT_TRUE(fileExists(folder->file("full.mrm")));
}

// Break stops the computation and the run leaves every file as it found it: the matrix of
// an earlier run, its parameter file and the default file, byte for byte. Here the Break
// comes before the first depth; below, in the middle of an accurate run.
TEST_F(RunTest, BreakStopsTheRunAndLeavesThePreviousFiles) {
    const KernelJob j = singleDepthJob();
    start("run_break", &j);
    ASSERT_TRUE(writeFileAtomic(folder->file("stop.mrm"), "earlier matrix\n"));
    ASSERT_TRUE(writeFileAtomic(folder->file("stop.qmc"), "earlier job\n"));
    const std::string before = defaultFile();
    ModalScript s;
    s.then("FileDialog", chooseFile(folder->file("stop.mrm")))
        .click("TFWarning", "BOverwrite")
        .click("TFRunComputing", "BBreak")
        .error(kStoppedByUserMessage);
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(s.failures().empty()) << s.failures().front();
    EXPECT_EQ(folder->read("stop.mrm"), "earlier matrix\n");
    EXPECT_EQ(folder->read("stop.qmc"), "earlier job\n");
    EXPECT_EQ(defaultFile(), before);
    EXPECT_FALSE(fileExists(folder->file("stop.dat")));
    EXPECT_EQ(field.state->calls, 0);
    EXPECT_TRUE(window->isVisible());

    // A parameter file the stopped run made is removed again; Escape stops as Break does.
    ModalScript escape;
    escape.then("FileDialog", chooseFile(folder->file("new.mrm")))
        .then("TFRunComputing", [](QWidget* w) {
            QTest::keyClick(w, Qt::Key_Escape);
            return true;
        })
        .error(kStoppedByUserMessage);
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    EXPECT_TRUE(escape.done());
    EXPECT_TRUE(escape.failures().empty()) << escape.failures().front();
    EXPECT_FALSE(fileExists(folder->file("new.qmc")));
    EXPECT_FALSE(fileExists(folder->file("new.mrm")));
    EXPECT_EQ(defaultFile(), before);

    // The next run is not stopped and writes its files.
    ModalScript again;
    again.then("FileDialog", chooseFile(folder->file("new.mrm")));
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    EXPECT_TRUE(again.done());
    EXPECT_TRUE(fileExists(folder->file("new.mrm")));
    EXPECT_EQ(line(defaultFile(), 0), folder->file("new.qmc"));
}

// A Break during an accurate run of a square (seconds of computation): no depth is begun
// after it, and the previous matrix and job files stay byte for byte.
TEST_F(RunTest, BreakDuringAnAccurateSquareLeavesThePreviousFiles) {
    struct Unchecked {  // the box is a setting of the program: off again for the other tests
        ~Unchecked() { QSettings().setValue(QStringLiteral("kernel/accurate"), false); }
    } unchecked;
    KernelJob j = exampleJob();
    j.transmitter[LoopSpec::Type] = 2;
    start("run_break_accurate", &j);
    ModalScript first;
    first.then("FileDialog", chooseFile(folder->file("sq.mrm")));
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(first.done());
    const std::string matrix = folder->read("sq.mrm");
    const std::string job = folder->read("sq.qmc");
    const std::string defaults = defaultFile();
    ASSERT_GT(matrix.size(), 10000u);

    typeInto(window->ELarmFreq, "2100");
    window->CBAccurate->click();
    ASSERT_TRUE(window->CBAccurate->isChecked());
    RunSeen seen;
    int advancesAtBreak = -1;
    ModalScript s;
    s.then("FileDialog", chooseFile(folder->file("sq.mrm")))
        .click("TFWarning", "BOverwrite")
        .then("TFRunComputing", watchRun(seen, [&advancesAtBreak](TFRunComputing& run) {
                  EXPECT_TRUE(run.computing());
                  advancesAtBreak = run.fieldAdvances();
                  QTest::mouseClick(run.BBreak, Qt::LeftButton);
              }))
        .error(kStoppedByUserMessage);
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(s.done());
    EXPECT_TRUE(s.failures().empty()) << s.failures().front();
    EXPECT_EQ(seen.fieldMaximum, 100) << "every depth of the accurate kernel";
    EXPECT_GE(advancesAtBreak, 1);
    EXPECT_LE(seen.fieldAdvances - advancesAtBreak, 2) << "stopped after the depth under way";
    EXPECT_EQ(folder->read("sq.mrm"), matrix);
    EXPECT_EQ(folder->read("sq.qmc"), job);
    EXPECT_EQ(defaultFile(), defaults);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RunTest, FailedRunShowsItsMessageAndClosesTheProgram) {
    struct Row {
        const char* name;
        bool badGeometry;
        const char* blocked;  // a folder put where this output goes, once the run has begun
        std::string message;
        bool matrixWritten;
    } rows[] = {
        {"geometry", true, nullptr, "FATAL ERROR. RERODA: Bad input geometry", false},
        // The files are one set: a signal file that cannot be written keeps the matrix out too.
        {"signal", false, "bad.dat", "Could not write signal file on the disk", false},
        {"matrix", false, "bad.mrm", "Could not write matrix file on the disk", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const KernelJob j = singleDepthJob();
        start(std::string("run_failed_") + r.name, &j);
        if (r.badGeometry) field.state->failFrom = 0;
        if (r.blocked) {
            const std::string blocked = folder->file(std::string(r.blocked) + "/x");
            field.state->onCall = [blocked](long) { std::filesystem::create_directories(blocked); };
        }
        ModalScript s;
        s.then("FileDialog", chooseFile(folder->file("bad.mrm"))).error(r.message);
        QTest::mouseClick(window->BRun, Qt::LeftButton);
        EXPECT_TRUE(s.done());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(std::filesystem::is_regular_file(folder->file("bad.mrm")), r.matrixWritten);
        field.state->failFrom = -1;
        field.state->onCall = nullptr;
    }
}

TEST_F(RunTest, RunNeedsAMatrixNameAndAsksBeforeReplacingOne) {
    const KernelJob j = singleDepthJob();
    start("run_names", &j);
    ModalScript none;
    none.then("FileDialog", cancelDialog())
        .error("No matrix file chosen: the matrix name '' is too short to name its parameter file");
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    EXPECT_TRUE(none.done());
    EXPECT_EQ(field.state->calls, 0);

    ASSERT_TRUE(writeFileAtomic(folder->file("old.mrm"), "old\n"));
    ModalScript keep;
    keep.then("FileDialog", chooseFile(folder->file("old.mrm"))).click("TFWarning", "BCancel");
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    EXPECT_TRUE(keep.done());
    EXPECT_EQ(folder->read("old.mrm"), "old\n");
    EXPECT_FALSE(fileExists(folder->file("old.qmc")));
    EXPECT_EQ(field.state->calls, 0);

    // A failed check stops the run before anything is written.
    typeInto(window->ELarmFreq, "3001");
    ModalScript check;
    check.then("FileDialog", chooseFile(folder->file("new.mrm")))
        .error("Frequency is wrong (500Hz < frequency < 3000Hz)");
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    EXPECT_TRUE(check.done());
    EXPECT_FALSE(fileExists(folder->file("new.qmc")));
}

#if MRS_UI_TESTS_HAVE_EMFIELD
// The window hands the field library the job exactly as the run sequence without windows
// does: the two matrices agree byte for byte.
TEST_F(RunTest, RunWithTheFieldLibraryMatchesTheRunWithoutWindows) {
    const KernelJob j = singleDepthJob();
    field.state->onCall = nullptr;
    folder = std::make_unique<TestFolder>("run_emfield");
    KernelJob copy = j;
    ASSERT_TRUE(WriteParameters(copy, "", ParameterMode::Default).ok());
    KernelWindowOptions options;
    options.field = fieldLibrary();
    {
        ModalScript s;
        s.then("TFLoops", cancelLoops());
        window = std::make_unique<TFMRSComput>(options);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 20000));
    }
    ModalScript run;
    run.then("FileDialog", chooseFile(folder->file("gui.mrm")));
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(run.done());

    KernelJob plain = j;
    JobForm form = ShowJob(plain);
    ComputeOptions compute;
    compute.field = fieldLibrary();
    compute.startFolder = folder->path();
    const RunReport report = runKernelJob(form, plain, folder->file("plain.mrm"), compute);
    ASSERT_EQ(report.outcome, RunOutcome::Normal) << report.message;
    const std::string gui = folder->read("gui.mrm");
    EXPECT_GT(gui.size(), 10000u);
    EXPECT_EQ(gui, folder->read("plain.mrm"));
    ASSERT_TRUE(fileExists(folder->file("gui.dat")));
    EXPECT_EQ(folder->read("gui.dat"), folder->read("plain.dat"));
}

// The "Accurate" box is a setting of the program: it survives a restart without touching the
// parameter files, and the next Run computes the accurate kernel.
TEST_F(RunTest, AccurateBoxSurvivesARestartAndReachesTheRun) {
    const KernelJob j = singleDepthJob();
    start("run_accurate", &j);
    ASSERT_FALSE(window->CBAccurate->isChecked());
    const std::string before = defaultFile();
    window->CBAccurate->click();
    ASSERT_TRUE(window->CBAccurate->isChecked());
    EXPECT_EQ(defaultFile(), before);

    window.reset();
    start("", &j);
    EXPECT_TRUE(window->CBAccurate->isChecked());
    ModalScript run;
    run.then("FileDialog", chooseFile(folder->file("acc.mrm")));
    QTest::mouseClick(window->BRun, Qt::LeftButton);
    ASSERT_TRUE(run.done());
    EXPECT_EQ(folder->read("acc.qmc").find("Accurate"), std::string::npos);

    KernelJob plain = j;
    JobForm form = ShowJob(plain);
    ComputeOptions compute;
    compute.field = fieldLibrary();
    compute.startFolder = folder->path();
    compute.accurate = true;
    ASSERT_EQ(runKernelJob(form, plain, folder->file("plain.mrm"), compute).outcome, RunOutcome::Normal);
    EXPECT_EQ(folder->read("acc.mrm"), folder->read("plain.mrm"));
    EXPECT_EQ(folder->read("acc.qmc"), folder->read("plain.qmc"));

    // Unchecked again, for the tests that follow in this process.
    window->CBAccurate->click();
    window.reset();
    start("", &j);
    EXPECT_FALSE(window->CBAccurate->isChecked());
}
#endif

}  // namespace
}  // namespace mrs::kernel::ui::test
