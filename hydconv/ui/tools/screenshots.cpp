// Takes the pictures of the windows shown in the documentation: the main window with the
// water columns of 1INFILTR after its synthetic soundings were inverted, one observation
// window, and the three time-depth views with the 3-D editor.
// Usage: hydconv_screens OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QRadioButton>

#include "converter_fixture.h"
#include "mrs/ui/testing/screenshots.h"
#include "mrs/hydconvui/tf3deditor.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/hydconvui/time_depth_views.h"
#include "mrs/locale_guard.h"
#include "mrs/ui/application_names.h"

using namespace mrs::hyd::ui;
using namespace mrs::hyd::ui::test;

namespace {

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> folderArg =
        mrs::ui::testing::screenshotFolder(argc, argv, "hydconv_screens OUTPUT_FOLDER");
    if (!folderArg) return 2;
    const std::string out = *folderArg;
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("hydconv"));
    TestFolder folder("screens");
    bool ok = true;

    // 1INFILTR: soundings of its three print times, inverted, loaded back.
    const std::string project = copyProject("1infiltr", folder.path());
    const std::string matrix = exampleMatrix(folder.path());
    const std::string index = folder.file("mrs/series.bhm");
    ok = runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "1", "--noise", "5"}).code == 0 && ok;
    ok = runMrs({"invert-series", index, matrix}).code == 0 && ok;

    ConverterWindowOptions options;
    options.seed = 1;
    TFBrevantHydrus window(options);
    window.show();
    ok = QTest::qWaitForWindowExposed(&window) && ok;
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/OBS_NODE.OUT"));
        QTest::mouseClick(window.BHydLoad, Qt::LeftButton);
        typeInto(window.EZbot, QStringLiteral("1000"));
        s.then("FileDialog", chooseFile(index));
        QTest::mouseClick(window.BZudLoad, Qt::LeftButton);
        ok = s.done() && ok;
    }
    window.CB3D->setChecked(true);
    QTest::mouseClick(window.BDraw, Qt::LeftButton);
    ok = mrs::ui::testing::saveScreenshot(&window, out + "/hydconv_main.png") && ok;
    if (!window.observationWindows().empty()) {
        ok = mrs::ui::testing::saveScreenshot(window.observationWindows()[1].get(), out + "/hydconv_observation.png") && ok;
    }

    // The difference on a scale from -0.2 to 0.2 (0 is green), set in the editor.
    TF3DEditor* editor = window.editor();
    if (editor) {
        editor->RBDif->click();
        QLineEdit* fields[] = {editor->ETimeMin, editor->ETimeMax, editor->EDepthMin,
                               editor->EDepthMax, editor->ETetaMin, editor->ETetaMax};
        const char* values[] = {"0", "2", "0", "-6", "-0.2", "0.2"};
        for (int i = 0; i < 6; ++i) typeInto(fields[i], QString::fromLatin1(values[i]));
        QTest::mouseClick(editor->BSet, Qt::LeftButton);
        ok = mrs::ui::testing::saveScreenshot(editor, out + "/hydconv_editor.png") && ok;
    }
    const std::pair<mrs::hyd::view::ViewKind, const char*> views[] = {
        {mrs::hyd::view::ViewKind::Hydrus, "hydconv_view_hydrus.png"},
        {mrs::hyd::view::ViewKind::Brevant, "hydconv_view_brevant.png"},
        {mrs::hyd::view::ViewKind::Difference, "hydconv_view_difference.png"}};
    for (const auto& [kind, name] : views) {
        if (TimeDepthView* v = window.view(kind)) ok = mrs::ui::testing::saveScreenshot(v, out + "/" + name) && ok;
    }
    return ok ? 0 : 1;
}
