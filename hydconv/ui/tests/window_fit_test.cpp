// The converter's windows at the small, common and large desktop fonts (8, 11 and 14 pt; the
// same tests run once more with QT_SCALE_FACTOR=2), the fields holding wide values: every text
// is shown whole, nothing overlaps and nothing leaves its window.
#include <QCheckBox>

#include "converter_fixture.h"
#include "mrs/hydconvui/tf3deditor.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/ui/testing/layout_checks.h"

namespace mrs::hyd::ui::test {
namespace {

using mrs::ui::testing::isSmallWindow;
using mrs::ui::testing::layoutFits;
using mrs::ui::testing::ScopedApplicationFont;

class WindowFit : public ConverterTest, public ::testing::WithParamInterface<double> {};

TEST_P(WindowFit, MainWindowEditorAndObservationWindow) {
    ScopedApplicationFont font(GetParam());
    start("fit");
    const std::string project = copyProject("1infiltr", folder->path());
    window->CB3D->setChecked(true);
    loadHydrus(project + "/OBS_NODE.OUT");
    // The widest counts the tables hold: 10 observation nodes, 4096 print times.
    window->EObserv->setText(QStringLiteral("10"));
    window->ETime->setText(QStringLiteral("4096"));
    window->EDataPoints->setText(QStringLiteral("40960"));
    window->EZtop->setText(QStringLiteral("1000.00"));
    window->EZbot->setText(QStringLiteral("1000.00"));
    EXPECT_TRUE(layoutFits(window.get()));
    TF3DEditor* editor = window->editor();
    ASSERT_NE(editor, nullptr);
    for (QLineEdit* e : {editor->ETimeMin, editor->ETimeMax, editor->EDepthMin, editor->EDepthMax,
                         editor->ETetaMin, editor->ETetaMax, editor->ETimeStep}) {
        e->setText(QStringLiteral("-1000.00"));
    }
    editor->showScale(-0.99, -0.98);
    editor->showMisfits(0.999999, 99999.999);
    EXPECT_TRUE(layoutFits(editor));
    EXPECT_TRUE(layoutFits(window->observationWindows().front().get()));
}

TEST_P(WindowFit, MessageWindowsAndNoiseDialog) {
    ScopedApplicationFont font(GetParam());
    TFHydError error(nullptr, QStringLiteral("Max. water content must be > Min. water content"));
    TFHydWarning warning(nullptr, QStringLiteral(
        "In HYDRUS model, the initial water content and data for inversion will be deleted"));
    TFHydOpenFile openFile(nullptr, QStringLiteral("/home/user/projects/hydrus/EVAPOR/Fit.in"));
    TFAddNoise noise(nullptr, 12345.6);
    for (QWidget* w : std::initializer_list<QWidget*>{&error, &warning, &openFile, &noise}) {
        w->show();
        EXPECT_TRUE(layoutFits(w)) << w->objectName().toStdString();
        EXPECT_TRUE(isSmallWindow(w));
        w->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WindowFit, ::testing::Values(8.0, 11.0, 14.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                             return std::to_string(static_cast<int>(p.param)) + "pt";
                         });

}  // namespace
}  // namespace mrs::hyd::ui::test
