// The two loader commands of the "File" menu: the open dialog in the data folder of the
// parameter file, the data path written back into it, the report into Memo1, and the error
// form for files that do not open or when no window is there to show them.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>

#include "main_window_fixture.h"
#include "mrs/file_io.h"

namespace mrs::graphsui::test {
namespace {

using namespace mrs::graphs;
using mrs::ui::testing::chooseFile;

constexpr const char* kNumbers =
    "  200   0  10.00   15.00    -1.00   -1   1  1  1  0 50.0  1 7.00e-09  3    -1.00\n";

TEST_F(MainWindowTest, InversionResultsThroughTheMenu) {
    start("load_results");
    const std::string qov = copyResults("site");
    writeFileAtomic(folder->file("site.qvi"), "report line 1\nreport line 2\n");
    std::filesystem::create_directories(folder->file("data"));
    const std::string qin = "/m/site.mrm\n" + folder->file("data") + "/old.inp\n" + kNumbers;
    ASSERT_TRUE(writeFileAtomic(folder->file("qua_ipar.qin"), qin));
    std::string opened;
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(qov, &opened));
        trigger("inversionresults1");
        ASSERT_TRUE(s.done());
    }
    EXPECT_EQ(opened, folder->file("data"));  // the folder of the data path
    // Line 2 of the parameter file becomes the data path of the results; lines 1 and 3 stay.
    EXPECT_EQ(folder->read("qua_ipar.qin"), "/m/site.mrm\n" + folder->file("site.inp") + "\n" + kNumbers);
    EXPECT_EQ(window->Memo1->toPlainText(), "report line 1\nreport line 2");
    EXPECT_EQ(model().kind(kFid1AmplitudeQ).pointCount, 12);

    // No report beside the results: "Could not open file" with its name; the graphs keep the data.
    std::filesystem::remove(folder->file("site.qvi"));
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(qov)).click("TFOpFile1", "BOK");
        trigger("inversionresults1");
        ASSERT_TRUE(s.done());
    }
    EXPECT_EQ(model().kind(kFid1AmplitudeQ).pointCount, 12);

    // The chosen file stands for its ".qov": none.txt names none.qov, which is not there.
    // That, and results with every window closed, show the error form.
    writeFileAtomic(folder->file("none.txt"), "not results\n");
    for (bool closeAll : {false, true}) {
        if (closeAll) trigger("KVGCloseAll");
        ModalScript s;
        s.then("FileDialog", chooseFile(closeAll ? qov : folder->file("none.txt")))
            .error("Could not open QUARN data files", "TFErrorMessage");
        trigger("inversionresults1");
        ASSERT_TRUE(s.done());
    }
}

// A load that fails says which file was missing or refused and changes nothing: not the
// graphs, not the report pane, not the data path of the parameter file (which the next
// "Run Inversion" would invert).
TEST_F(MainWindowTest, FailedResultsLoadsChangeNothingAndNameTheFile) {
    start("load_failed");
    const std::string good = copyResults("good");
    writeFileAtomic(folder->file("good.qvi"), "good report\n");
    const std::string qin = "/m/site.mrm\n" + folder->file("good.inp") + "\n" + kNumbers;
    ASSERT_TRUE(writeFileAtomic(folder->file("qua_ipar.qin"), qin));
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(good));
        trigger("inversionresults1");
        ASSERT_TRUE(s.done());
    }
    ASSERT_EQ(window->Memo1->toPlainText(), "good report");
    ASSERT_EQ(model().kind(kFid1AmplitudeQ).pointCount, 12);

    // Results whose stacked signals are missing, and results that are refused as they stand.
    const std::string noQid = copyResults("no_qid");
    std::filesystem::remove(folder->file("no_qid.qid"));
    const std::string refused = copyResults("refused");
    writeFileAtomic(refused, "  1 2 3\n");
    for (const std::string& qov : {noQid, refused}) {
        SCOPED_TRACE(qov);
        const std::string base = qov.substr(0, qov.size() - 4);
        writeFileAtomic(base + ".qvi", "the other report\n");
        ModalScript s;
        std::string shown;
        s.then("FileDialog", chooseFile(qov)).then("TFErr1", [&shown](QWidget* w) {
            shown = w->findChild<QLineEdit*>()->text().toStdString();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
            return true;
        });
        trigger("inversionresults1");
        ASSERT_TRUE(s.done());
        EXPECT_TRUE(s.failures().empty()) << s.failures().front();
        const std::string named = qov == noQid ? base + ".qid" : qov;
        EXPECT_NE(shown.find(named), std::string::npos) << shown;
        EXPECT_EQ(folder->read("qua_ipar.qin"), qin);
        EXPECT_EQ(window->Memo1->toPlainText(), "good report");
        EXPECT_EQ(model().kind(kFid1AmplitudeQ).pointCount, 12);
    }
}

TEST_F(MainWindowTest, SignalsOfOneRecordThroughTheMenu) {
    start("load_signals");
    std::filesystem::copy_file(std::string(MRS_GRAPHS_DATA_DIR) + "/record.f1", folder->file("rec.f1"));
    writeFileAtomic(folder->file("rec.qvi"), "signals report\n");
    // Kind 0 (X,Y of FID1) into window 1.
    window->GRFClick(1);
    window->graphicsItems[0]->trigger();
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(folder->file("rec.f1")));
        trigger("signals1");
        ASSERT_TRUE(s.done());
    }
    EXPECT_EQ(model().kind(kFid1XY).pointCount, 3);
    EXPECT_EQ(model().kind(kFid1Amplitude).pointCount, 3);
    EXPECT_EQ(window->Memo1->toPlainText(), "signals report");
    EXPECT_FALSE(fileExists(folder->file("qua_ipar.qin")));  // rewritten only when it was read
}

}  // namespace
}  // namespace mrs::graphsui::test
