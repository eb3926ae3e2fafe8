// "Run Inversion" (F5) from the main window on a synthetic sounding made by mrs model: the
// dialog, the progress window, then the report in Memo1 and the results in the six default
// graph windows.
#ifdef MRS_HAVE_INVERSION_UI

#include <sstream>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>

#include "commands.h"
#include "main_window_fixture.h"
#include "mrs/inversionui/trun_inv.h"

namespace mrs::graphsui::test {
namespace {

using namespace mrs::graphs;

// The kernel of the example job and a sounding over the example model with 20 nV of noise,
// through the commands of the mrs tool. The sounding has 24 pulse moments.
void makeSyntheticSounding(const TestFolder& folder) {
    auto run = [](const mrs::cli::Args& args) {
        std::ostringstream out, err;
        ASSERT_EQ(mrs::cli::runTool(args, out, err), 0) << err.str();
    };
    run({"kernel", "--example", folder.file("job.qmc")});
    run({"kernel", folder.file("job.qmc"), folder.file("site.mrm")});
    run({"model", "--example", folder.file("model.mod")});
    run({"model", folder.file("model.mod"), folder.file("site.mrm"), folder.file("syn.mod"), "--noise", "20",
         "--seed", "1"});
}

TEST_F(MainWindowTest, RunInversionFillsTheDefaultWindowsAndTheReport) {
    start("run_inversion");
    makeSyntheticSounding(*folder);
    ASSERT_TRUE(std::filesystem::exists(folder->file("syn.inp")));
    window->activateWindow();
    EXPECT_EVENTUALLY(QApplication::activeWindow() == window.get());
    {
        ModalScript s;
        s.then("TRunInv", [this](QWidget* w) {
             auto* d = static_cast<mrs::inversionui::TRunInv*>(w);
             mrs::ui::testing::typeInto(d->EMatr, QString::fromStdString(folder->file("site.mrm")));
             mrs::ui::testing::typeInto(d->EData, QString::fromStdString(folder->file("syn.inp")));
             QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
             return true;
         })
            .then("TFComput", [](QWidget*) { return true; });  // it closes itself
        QTest::keyClick(window.get(), Qt::Key_F5);
        EXPECT_EVENTUALLY(s.done());
    }
    // The report of the run, line by line.
    const std::string qvi = folder->read("syn.qvi");
    ASSERT_NE(qvi, "<missing>");
    EXPECT_EQ(window->Memo1->toPlainText().toStdString() + "\n", qvi);
    // The results in the kinds of the six windows: 24 pulse moments, two curves of stacked
    // signals per pulse moment, the depth profiles and the bars.
    EXPECT_EQ(model().kind(kFid1PhaseQ).pointCount, 24);
    EXPECT_EQ(model().kind(kFrequencyQ).pointCount, 24);
    EXPECT_EQ(model().kind(kFid1AmplitudeQ).pointCount, 24);
    EXPECT_EQ(model().kind(kStackedSignals).curveCount, 48);
    EXPECT_GT(model().kind(kPermeabilityZ).pointCount, 2);
    EXPECT_GT(model().kind(kInversionResults).pointCount, 2);
    // The amplitude window shows the data: its limits follow the largest amplitude.
    EXPECT_GT(model().slot(5).limits[kFid1AmplitudeQ].ymax, 500);
    // The bars of window 4 are drawn in the colours of the decay-time scale.
    const QImage& bars = graph(4)->PBGraph1->image();
    QSet<QRgb> colours;
    for (int y = 0; y < bars.height(); y += 2) {
        for (int x = 0; x < bars.width(); x += 2) colours.insert(bars.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8);
    EXPECT_EQ(graph(4)->windowTitle(), "QUARN inversion");
}

// "Appraise (N runs)" in the dialog: with N runs the run writes B_appraisal.txt with its set
// and the water-content and T2* graphs show the band; unchecked (no runs) the next run writes
// none, takes the earlier one away and the band goes.
TEST_F(MainWindowTest, AppraiseInTheDialogWritesTheFileAndDrawsTheBand) {
    start("run_appraisal");
    makeSyntheticSounding(*folder);
    auto runWith = [&](int runs) {
        window->activateWindow();
        EXPECT_EVENTUALLY(QApplication::activeWindow() == window.get());
        ModalScript s;
        s.then("TRunInv", [this, runs](QWidget* w) {
             auto* d = static_cast<mrs::inversionui::TRunInv*>(w);
             mrs::ui::testing::typeInto(d->EMatr, QString::fromStdString(folder->file("site.mrm")));
             mrs::ui::testing::typeInto(d->EData, QString::fromStdString(folder->file("syn.inp")));
             if (d->CBAppraise->isChecked() != (runs > 0)) QTest::mouseClick(d->CBAppraise, Qt::LeftButton);
             EXPECT_EQ(d->SEAppraiseRuns->isEnabled(), runs > 0);
             if (runs > 0) d->SEAppraiseRuns->setValue(runs);
             QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
             return true;
         })
            .then("TFComput", [](QWidget*) { return true; });  // it closes itself
        QTest::keyClick(window.get(), Qt::Key_F5);
        EXPECT_EVENTUALLY(s.done());
    };
    // Pixels of the band's fill in window 1, turned to the water content over depth.
    auto bandPixels = [&] {
        window->graphActivated(1);
        window->GraphicsItemClick(kWaterContentZ);
        QCoreApplication::processEvents();
        const QImage& image = graph(1)->PBGraph1->image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(190, 215, 245);
        }
        return n;
    };
    const std::string appraisal = folder->file("syn_appraisal.txt");

    runWith(5);
    const std::string text = folder->read("syn_appraisal.txt");
    ASSERT_EQ(text.rfind("# top_m bottom_m w_median w_p05 w_p95 ", 0), 0u) << text;
    EXPECT_EQ(model().kind(kWaterContentZ).band.size(), 24u);
    EXPECT_EQ(model().kind(kT2StarZ).band.size(), 24u);
    EXPECT_TRUE(model().kind(kWaterContentZ).hasDepthMark);
    EXPECT_GT(bandPixels(), 200);
    // The report pane: the report, then the table of the bands.
    EXPECT_NE(window->Memo1->toPlainText().indexOf(QStringLiteral("appraisal: 5 of 5 synthetic soundings inverted")), -1)
        << window->Memo1->toPlainText().toStdString();

    runWith(0);
    EXPECT_FALSE(std::filesystem::exists(appraisal));
    EXPECT_TRUE(model().kind(kWaterContentZ).band.empty());
    EXPECT_EQ(bandPixels(), 0);
    EXPECT_EQ(window->Memo1->toPlainText().indexOf(QStringLiteral("appraisal:")), -1);
}

}  // namespace
}  // namespace mrs::graphsui::test

#endif  // MRS_HAVE_INVERSION_UI
