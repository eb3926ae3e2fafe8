// The windows of mrsmodel at the small, common and large desktop fonts (8, 11 and 14 pt; the
// same tests run once more with QT_SCALE_FACTOR=2), each control holding the widest value it
// takes: every text is shown whole, nothing overlaps and nothing leaves its window.
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

#include "model_window_fixture.h"
#include "mrs/modellingui/small_windows.h"
#include "mrs/modellingui/tfnoise.h"
#include "mrs/modellingui/tview.h"
#include "mrs/ui/testing/layout_checks.h"

namespace mrs::modelling::ui::test {
namespace {

using mrs::ui::testing::isSmallWindow;
using mrs::ui::testing::layoutFits;
using mrs::ui::testing::ScopedApplicationFont;

class WindowFit : public ModelWindowTest, public ::testing::WithParamInterface<double> {};

TEST_P(WindowFit, MainWindowWithTheWidestValues) {
    ScopedApplicationFont font(GetParam());
    writeParameterFile("sounding.qov");
    start();
    // A layer at its widest: DF -10.00 Hz, T1 5000.00 ms; the grid's row numbers up to 39.
    for (int r = 0; r < 39; ++r) QTest::mouseClick(window->BAdd, Qt::LeftButton);
    const char* widest[6] = {"-1000.00", "1000.00", "100.00", "1000.00", "-10.00", "5000.00"};
    for (int c = 0; c < 6; ++c) window->SGmod->item(39, c + 1)->setText(QString::fromLatin1(widest[c]));
    window->SGmod->scrollToBottom();
    window->SGmod->setCurrentCell(39, 3);
    for (int c = 0; c < 8; ++c) window->SGTiming->item(0, c)->setText(QStringLiteral("5000"));
    window->EQ_values->setText(QStringLiteral("40"));
    window->EQ_max->setText(QStringLiteral("100000.0"));
    window->ERMS->setText(QStringLiteral("9999.99"));
    window->ERMS2->setText(QStringLiteral("9999.99"));
    // Paths of some 40 characters show whole (longer ones scroll; the hint has them whole).
    window->Eflmatr->setText(QStringLiteral("/home/surveyor/soundings/2026/site12.mrm"));
    window->EData->setText(QStringLiteral("/home/surveyor/soundings/2026/site12.qov"));
    EXPECT_TRUE(layoutFits(window.get()));
}

TEST_P(WindowFit, NoiseDialogAndTheSmallWindows) {
    ScopedApplicationFont font(GetParam());
    NoiseSettings s;
    s.randomAmplitudeNv = 99999.99;
    s.options.v = {1, 99999.99, 99999.99, -180, -99.99, 2000, 1, 60};
    TFNoise noise(s, 2000);
    const QString path = QStringLiteral("/home/surveyor/surveys/2026 spring/site 12 north/model_two_aquifers.mod");
    TFAntWrong loop;
    TFNoMatrix noMatrix(nullptr, QStringLiteral("Matrix has not been loaded"));
    TFOpFile openFile(nullptr, path);
    TView view(nullptr, QStringLiteral("Matrix ") + path, QStringLiteral("parameters of the matrix"),
               {"This matrix has been calculated using following model :",
                "depth from 100.0  to 1000.0 m;  resistivity 100000.0 ohm-m"});
    for (QWidget* w : std::initializer_list<QWidget*>{&noise, &loop, &noMatrix, &openFile, &view}) {
        w->show();
        EXPECT_TRUE(layoutFits(w));
        if (w != &view) {  // the view is a report to read
            EXPECT_TRUE(isSmallWindow(w));
        }
        w->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WindowFit, ::testing::Values(8.0, 11.0, 14.0),
                         [](const ::testing::TestParamInfo<double>& row) {
                             return std::to_string(static_cast<int>(row.param)) + "pt";
                         });

}  // namespace
}  // namespace mrs::modelling::ui::test
