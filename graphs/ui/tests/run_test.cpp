// "Run Inversion" (F5) from the main window on a synthetic sounding made by mrs model: the
// dialog, the progress window, then the report in Memo1 and the results in the six default
// graph windows.
#ifdef MRS_HAVE_INVERSION_UI

#include <sstream>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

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

}  // namespace
}  // namespace mrs::graphsui::test

#endif  // MRS_HAVE_INVERSION_UI
