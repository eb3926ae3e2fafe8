// The screen of hydconv under a window manager after Draw (1INFILTR, its soundings inverted,
// the 3-D editor on, the main window centred), as docs/screenshots shows it: run by hand on
// the desktop of the test harness, e.g.
//   MRS_SCREENSHOT_DIR=docs/screenshots hydconv_desktop_screens [--x-font-dpi=117]
// writes hydconv_desktop.png (hydconv_desktop_117dpi.png).
#include <cstdlib>

#include <QCheckBox>
#include <QRadioButton>

#include "converter_fixture.h"
#include "mrs/hydconvui/tf3deditor.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/hydconvui/time_depth_views.h"
#include "mrs/ui/testing/desktop_session.h"
#include "mrs/ui/testing/x11_desktop.h"
#include "mrs/ui/window_place.h"

namespace mrs::hyd::ui::test {
namespace {

using namespace mrs::ui::testing;

TEST(DesktopScreens, HydconvAfterDraw) {
    const char* dir = std::getenv("MRS_SCREENSHOT_DIR");
    ASSERT_NE(dir, nullptr) << "set MRS_SCREENSHOT_DIR";
    TestFolder folder("desktop_screens");
    const std::string project = copyProject("1infiltr", folder.path());
    const std::string matrix = exampleMatrix(folder.path());
    const std::string index = folder.file("mrs/series.bhm");
    ASSERT_EQ(runMrs({"hydrus", "to-mrs", project, matrix, index, "--seed", "1", "--noise", "5"}).code, 0);
    ASSERT_EQ(runMrs({"invert-series", index, matrix}).code, 0);
    ConverterWindowOptions options;
    options.seed = 1;
    TFBrevantHydrus window(options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    mrs::ui::centreOnScreen(&window);
    settledWindows({&window});
    window.CB3D->setChecked(true);
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/OBS_NODE.OUT"));
        QTest::mouseClick(window.BHydLoad, Qt::LeftButton);
        typeInto(window.EZbot, QStringLiteral("1000"));
        s.then("FileDialog", chooseFile(index));
        QTest::mouseClick(window.BZudLoad, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 20000));
    }
    QTest::mouseClick(window.BDraw, Qt::LeftButton);
    std::vector<const QWidget*> windows{&window};
    for (const auto& o : window.observationWindows()) windows.push_back(o.get());
    for (auto k : {mrs::hyd::view::ViewKind::Hydrus, mrs::hyd::view::ViewKind::Brevant,
                   mrs::hyd::view::ViewKind::Difference}) {
        if (window.view(k)) windows.push_back(window.view(k));
    }
    if (window.editor()) windows.push_back(window.editor());
    settledWindows(windows);
    QTest::qWait(300);
    const QImage screen = grabScreen();
    ASSERT_FALSE(screen.isNull());
    const std::string name = desktopSession().fontDpi > 0
                                 ? "/hydconv_desktop_" + std::to_string(desktopSession().fontDpi) + "dpi.png"
                                 : "/hydconv_desktop.png";
    EXPECT_TRUE(screen.save(QString::fromStdString(std::string(dir) + name)));
}

}  // namespace
}  // namespace mrs::hyd::ui::test
