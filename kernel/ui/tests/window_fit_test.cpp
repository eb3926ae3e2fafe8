// The four windows at the small, common and large desktop fonts (8, 11 and 14 pt; the same
// tests run once more with QT_SCALE_FACTOR=2), each control holding the widest value its
// limits allow: every text is shown whole, nothing overlaps and nothing leaves its window.
#include <QProgressBar>

#include "main_window_fixture.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/open_file_window.h"
#include "mrs/ui/testing/layout_checks.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/warning_window.h"
#include "mrs/kernelui/tfruncomputing.h"

namespace mrs::kernel::ui::test {
namespace {

using mrs::ui::testing::layoutFits;
using mrs::ui::testing::ScopedApplicationFont;

// Every number at the widest text its limit allows in the window's "0.0" format: 3000 Hz,
// 90 degrees, 500 m (the last layer carried down to 1.5 x 500 m), 80 ms, Qmax 1000000 A-ms and
// six layers of 10000 ohm-m.
KernelJob widestJob() {
    KernelJob j = exampleJob();
    j.computing.v = {3000, -90, 500, 80, 1000000, 0, 1};
    j.section.v = {6, 100, 10000, 200, 10000, 300, 10000, 400, 10000, 500, 10000, 750, 10000};
    j.transmitter.v = {4, 500, -360, 50000, 0, 0, -1000};
    return j;
}

class WindowFit : public MainWindowTest, public ::testing::WithParamInterface<double> {};

TEST_P(WindowFit, MainWindowAndLoopDialog) {
    ScopedApplicationFont font(GetParam());
    const KernelJob j = widestJob();
    ModalScript s;
    s.then("TFLoops", [](QWidget* w) {
        auto* d = static_cast<TFLoops*>(w);
        if (!d->initialised()) return false;
        d->CBTx->setCurrentIndex(3);  // "eight square (type 4)", the longest item
        d->ETxSize->setText(QStringLiteral("499.9"));
        d->ETxTurns->setText(QStringLiteral("50000"));
        d->ETxDirect->setText(QStringLiteral("-360"));
        d->ETxLSepar->setText(QStringLiteral("-1000"));
        EXPECT_TRUE(layoutFits(d));
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
        return true;
    });
    start("fit_main", &j, &s);
    EXPECT_EQ(window->EMaxPulse->text(), "1000000.0");
    EXPECT_EQ(window->SGData->item(5, 2)->text(), "10000.0");
    window->CBFreqShift->setChecked(true);
    window->SGData->setCurrentCell(0, 2);  // the resistivity heading in bold
    EXPECT_TRUE(layoutFits(window.get()));
}

TEST_P(WindowFit, FrequencyShiftDialogWithTenRows) {
    ScopedApplicationFont font(GetParam());
    FrequencyShiftTable table;
    table[0] = FrequencyShiftTable::MaxZones;
    for (int k = 0; k <= FrequencyShiftTable::MaxZones; ++k) {
        table[static_cast<std::size_t>(1 + 2 * k)] = 1000000;
        table[static_cast<std::size_t>(2 + 2 * k)] = 2009.55;
    }
    TFFreaqShift dialog(table, QStringLiteral("2000.0"), QStringLiteral("1000000.0"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.initialised(); }, 10000));
    ASSERT_EQ(dialog.SGData->rowCount(), 10);
    for (int r = 0; r < 10; ++r) dialog.SGData->item(r, 1)->setText(QStringLiteral("2009.55"));
    dialog.SGData->setCurrentCell(9, 1);
    EXPECT_EQ(dialog.SGData->item(9, 0)->text(), "1000000.0");
    EXPECT_TRUE(layoutFits(&dialog));
}

TEST_P(WindowFit, RunWindow) {
    ScopedApplicationFont font(GetParam());
    QWidget main;
    ComputeOptions options;
    options.field = field;
    TFRunComputing run("site.mrm", options, parameterFileText(exampleJob(), true), &main);
    run.show();
    // Checked once its opening step has set the model counter, before the run step starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.LModel->text() == "0/0"; }, 10000));
    EXPECT_TRUE(layoutFits(&run));
    // The second run of these tests is at 200 % scaling: make sure it took effect.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(run.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
}

// The shared message windows with the longest message of the program and a long file name.
TEST_P(WindowFit, MessageWindows) {
    ScopedApplicationFont font(GetParam());
    const QString path = QStringLiteral("/home/surveyor/surveys/2026 spring/site 12 north/kernel_100m_circular.mrm");
    mrs::ui::TFErr1 err(nullptr, QStringLiteral(
        "Tx: separation between the parts of 8 is wrong (-1000m < separation < 1000m)"));
    mrs::ui::TFWarning warning(nullptr, path);
    mrs::ui::TFOpFile1 openFile(nullptr, path);
    mrs::ui::TimedWindow start(nullptr, QStringLiteral("Computing linear filter"),
                               {QStringLiteral("Computing linear filter for "),
                                QStringLiteral("Magnetic Resonance Sounding ")}, 60000);
    for (QWidget* w : std::initializer_list<QWidget*>{&err, &warning, &openFile, &start}) {
        w->show();
        EXPECT_TRUE(layoutFits(w));
        w->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WindowFit, ::testing::Values(8.0, 11.0, 14.0),
                         [](const ::testing::TestParamInfo<double>& row) {
                             return std::to_string(static_cast<int>(row.param)) + "pt";
                         });

}  // namespace
}  // namespace mrs::kernel::ui::test
