// "Run Inversion" from the dialog to the report: a full run on a synthetic data set with the
// progress window, a run that fails with its error window, too few records, inputs that do
// not open, and the notes of values held within their limits.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include "inversion_ui_fixture.h"
#include "mrs/file_io.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversionui/run_inversion_command.h"
#include "mrs/inversionui/t_errors.h"
#include "mrs/inversionui/tf_op_file1.h"
#include "mrs/inversionui/tf_run_notes.h"

namespace mrs::inversionui::test {
namespace {

constexpr const char* kAutomatic =
    "   -1   0  -1.00   -1.00    -1.00    5   1  1  1  0 50.0  1 7.00e-09  3    -1.00\n";

// Watches the progress bar of the progress window: its value at each repaint.
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    std::vector<int> paintedValues;
    QString caption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == "PrBarInv") {
            auto* bar = qobject_cast<QProgressBar*>(watched);
            if (bar && bar->window()->objectName() == "TFComput") {
                caption = bar->window()->windowTitle();
                paintedValues.push_back(bar->value());
            }
        }
        return false;
    }
};

class InversionRunTest : public InversionUiTest {
protected:
    InversionRunOutcome runCommand() {
        hooks.redrawGraphs = [this] { ++redraws; };
        hooks.showHelp = [this] { ++helpCalls; };
        return runInversionCommand(nullptr, hooks, session);
    }
    // The script's first step: "Run" in the dialog.
    static void pressRun(ModalScript& s) { s.click("TRunInv", "BOK"); }

    InversionRunHooks hooks;
    InversionSession session;
    int redraws = 0;
    int helpCalls = 0;
};

TEST_F(InversionRunTest, FullRunFromTheDialog) {
    writeDataSet(folder->file("site"), 12);
    writeQin(matrixPath, folder->file("site.inp"), kAutomatic);
    QStringList notesShown;
    hooks.showNotes = [&](const QStringList& n) { notesShown = n; };
    ProgressWatch watch;
    InversionRunOutcome outcome;
    {
        ModalScript s;
        pressRun(s);
        s.then("TFComput", [](QWidget*) { return true; });  // it closes itself
        outcome = runCommand();
    }
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.errorCode, 0);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(outcome.resultsPath.toStdString(), folder->file("site.qov"));
    ASSERT_TRUE(fileExists(folder->file("site.qov")));

    // The report pane gets B.qvi line by line.
    const std::string qvi = folder->read("site.qvi");
    ASSERT_NE(qvi, "<missing>");
    EXPECT_EQ((outcome.report.join('\n') + '\n').toStdString(), qvi);

    // The bar was repainted while the records were processed, moving up to 100.
    EXPECT_EQ(watch.caption, "Inversion in progress");
    std::vector<int> during;
    for (int v : watch.paintedValues) {
        if (v > 0 && v < 100) during.push_back(v);
    }
    EXPECT_GE(during.size(), 5u);
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
    ASSERT_FALSE(watch.paintedValues.empty());
    EXPECT_EQ(watch.paintedValues.back(), 100);
    EXPECT_EQ(outcome.notes, notesShown);
}

// A run that ends with an error code shows its message in the error window, and below it
// the reason the run gives (as `mrs invert` prints it); no results go to the main window.
TEST_F(InversionRunTest, FailedRunShowsTheErrorWindow) {
    struct Row {
        const char* name;
        double matrixLoopSizeM;
        int matrixLoopType;
        const char* message;
        const char* detail;
        int code;
    } rows[] = {
        // A sounding of a 100 m loop (line 3 names the size) against a matrix of a 75 m loop.
        {"size", 75.0, 1, "ERROR 6. Antenna size is wrong ", "the sounding file gives a loop size of 100 m, the matrix 75 m", 6},
        {"type", 100.0, 2, "ERROR 4. Antenna type is wrong ", "the matrix is for loop type 2, the records for loop type 1", 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        writeDataSet(folder->file("site"), 8, r.matrixLoopSizeM);
        if (r.matrixLoopType != 1) {
            mrs::testing::LoopKernel loop;
            loop.loopType = r.matrixLoopType;
            mrs::testing::writeMatrix(matrixPath, mrs::testing::makeLoopKernel(loop));
        }
        mrs::testing::writeText(folder->file("site.inp"), "QUARN field sounding\nSite 7\n"
                                                          "square loop side  - 100.0 m\nline 4\nline 5\n");
        writeQin(matrixPath, folder->file("site.inp"), kAutomatic);
        QString caption, message, detail;
        bool detailShown = false;
        InversionRunOutcome outcome;
        {
            ModalScript s;
            pressRun(s);
            s.then("TFComput", [](QWidget*) { return true; });
            s.then("TErrors", [&](QWidget* w) {
                auto* e = static_cast<TErrors*>(w);
                caption = e->windowTitle();
                message = e->LMessage->text();
                detail = e->LDetail->text();
                detailShown = e->LDetail->isVisible() && e->LDetail->y() > e->LMessage->y();
                QTest::mouseClick(e->BOK, Qt::LeftButton);
                return true;
            });
            outcome = runCommand();
        }
        EXPECT_TRUE(outcome.ran);
        EXPECT_EQ(outcome.errorCode, r.code);
        EXPECT_EQ(caption, "Error message");
        EXPECT_EQ(message, r.message);
        EXPECT_EQ(detail, r.detail);
        EXPECT_TRUE(detailShown) << "below the message";
        EXPECT_TRUE(outcome.report.isEmpty());
        EXPECT_TRUE(outcome.resultsPath.isEmpty());
        EXPECT_FALSE(fileExists(folder->file("site.qov")));
    }
    EXPECT_EQ(redraws, 4);
}

// Fewer than four records: the message form, then ERROR 2 (the main window's form when it
// lends one, else the command's own window of that text).
TEST_F(InversionRunTest, TooFewRecordsShowsTheMessageFormThenErrorTwo) {
    writeDataSet(folder->file("site"), 3);
    writeQin(matrixPath, folder->file("site.inp"), kAutomatic);
    {
        ModalScript s;
        pressRun(s);
        s.then("TFComput", [](QWidget*) { return true; });
        s.error("Could not open QUARN data files", "TFErrorMessage");
        s.then("TErrors", [](QWidget* w) {
            auto* e = static_cast<TErrors*>(w);
            EXPECT_EQ(e->LMessage->text(), "ERROR 2. Not enough data for inversion ");
            QTest::mouseClick(e->BOK, Qt::LeftButton);
            return true;
        });
        EXPECT_EQ(runCommand().errorCode, 2);
    }
    int formShown = 0;
    hooks.showDataFilesMessage = [&] { ++formShown; };
    {
        ModalScript s;
        pressRun(s);
        s.then("TFComput", [](QWidget*) { return true; });
        s.click("TErrors", "BOK");
        EXPECT_EQ(runCommand().errorCode, 2);
    }
    EXPECT_EQ(formShown, 1);
}

// Inputs that do not open stop the command before anything runs: the matrix path, B for the
// data (both windows when both fail); "Help" reaches the main window.
TEST_F(InversionRunTest, InputsThatDoNotOpenStopBeforeTheRun) {
    writeDataSet(folder->file("site"), 4);
    struct Row {
        std::string matrix, data;
        std::vector<std::string> shown;
    };
    const std::string missingMatrix = folder->file("none.mrm");
    const Row rows[] = {
        {missingMatrix, folder->file("site.inp"), {missingMatrix}},
        {"", folder->file("nosite.inp"), {folder->file("nosite")}},
        {missingMatrix, folder->file("nosite.inp"), {missingMatrix, folder->file("nosite")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.matrix + " " + r.data);
        writeQin(r.matrix.empty() ? matrixPath : r.matrix, r.data, kAutomatic);
        std::vector<std::string> shown;
        InversionRunOutcome outcome;
        {
            ModalScript s;
            pressRun(s);
            for (std::size_t i = 0; i < r.shown.size(); ++i) {
                s.then("TFOpFile1", [&shown, i](QWidget* w) {
                    auto* f = static_cast<TFOpFile1*>(w);
                    shown.push_back(f->EMessage->text().toStdString());
                    if (i == 0) QTest::mouseClick(f->BHelp, Qt::LeftButton);
                    QTest::mouseClick(f->BOK, Qt::LeftButton);
                    return true;
                });
            }
            outcome = runCommand();
        }
        EXPECT_EQ(shown, r.shown);
        EXPECT_FALSE(outcome.ran);
    }
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(helpCalls, 3);

    // "Cancel" runs nothing.
    ModalScript s;
    s.click("TRunInv", "BCancel");
    EXPECT_FALSE(runCommand().ran);
}

// A window of 5000 ms in the parameter file runs with 1000 ms, and the notes window says so;
// it also names the harmonic of 50 Hz that the notch treats on the signal at 2000 Hz.
TEST_F(InversionRunTest, LimitsAndTheNotchOnTheSignalAreNoted) {
    writeDataSet(folder->file("site"), 6);
    writeQin(matrixPath, folder->file("site.inp"),
             " 5000   0  -1.00   -1.00    -1.00    3   1  1  1  1 50.0  1 7.00e-09  3    -1.00\n");
    QStringList listed;
    InversionRunOutcome outcome;
    {
        ModalScript s;
        pressRun(s);
        s.then("TFComput", [](QWidget*) { return true; });
        s.then("TFRunNotes", [&listed](QWidget* w) {
            auto* n = static_cast<TFRunNotes*>(w);
            for (int i = 0; i < n->LBNotes->count(); ++i) listed << n->LBNotes->item(i)->text();
            QTest::mouseClick(n->BOK, Qt::LeftButton);
            return true;
        });
        outcome = runCommand();
    }
    EXPECT_EQ(outcome.errorCode, 0);
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.front(), "window 5000 ms is limited to 1000 ms");
    const QStringList notch = listed.filter(QStringLiteral("harmonic"));
    ASSERT_FALSE(notch.isEmpty()) << listed.join('|').toStdString();
    EXPECT_TRUE(notch.front().contains("notch") && notch.front().contains("2000 Hz"))
        << notch.front().toStdString();
    EXPECT_EQ(listed, outcome.notes);
    EXPECT_EQ(line(folder->read("qua_ipar.qin"), 2).substr(0, 5), " 1000");
}

}  // namespace
}  // namespace mrs::inversionui::test
