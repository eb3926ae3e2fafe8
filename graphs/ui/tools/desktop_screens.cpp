// The screen of mrsinv under a window manager after an inversion, as docs/screenshots shows
// it: run by hand on the desktop of the test harness, e.g.
//   MRS_SCREENSHOT_DIR=docs/screenshots mrsinv_desktop_screens [--x-font-dpi=117]
// writes mrsinv_desktop.png (mrsinv_desktop_117dpi.png).
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <QPlainTextEdit>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "commands.h"
#include "mrs/file_io.h"
#include "mrs/graphsui/tfkvgraphcontrol.h"
#include "mrs/graphsui/tfkvgraphic.h"
#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/ui/testing/desktop_session.h"
#include "mrs/ui/testing/modal_script.h"
#include "mrs/ui/testing/x11_desktop.h"

namespace {

using namespace mrs::ui::testing;

bool tool(const mrs::cli::Args& args) {
    std::ostringstream out, err;
    const int rc = mrs::cli::runTool(args, out, err);
    if (rc != 0) std::fprintf(stderr, "%s", err.str().c_str());
    return rc == 0;
}

TEST(DesktopScreens, MrsinvAfterAnInversion) {
    const char* dir = std::getenv("MRS_SCREENSHOT_DIR");
    ASSERT_NE(dir, nullptr) << "set MRS_SCREENSHOT_DIR";
    TestFolder folder("desktop_screens");
    // A synthetic sounding over the example model, inverted as the dialog's defaults do.
    ASSERT_TRUE(tool({"kernel", "--example", folder.file("job.qmc")}));
    ASSERT_TRUE(tool({"kernel", folder.file("job.qmc"), folder.file("site.mrm")}));
    ASSERT_TRUE(tool({"model", "--example", folder.file("model.mod")}));
    ASSERT_TRUE(tool({"model", folder.file("model.mod"), folder.file("site.mrm"), folder.file("syn.mod"), "--noise",
                      "20", "--seed", "1"}));
    ASSERT_TRUE(tool({"invert", folder.file("syn.inp"), folder.file("site.mrm")}));
    mrs::graphsui::MainWindowOptions options;
    options.startWindowMs = 0;
    options.exitWindowMs = 0;
    mrs::graphsui::TFKVMainW window(options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showResults(folder.file("syn.qov"));
    window.Memo1->setPlainText(QString::fromStdString(mrs::readWholeFile(folder.file("syn.qvi")).value_or("")).trimmed());
    std::vector<const QWidget*> windows{&window};
    if (window.controlBar()) windows.push_back(window.controlBar());
    for (int i = 1; i <= window.windowCount(); ++i) windows.push_back(window.graphWindow(i));
    settledWindows(windows);
    QTest::qWait(300);
    const QImage screen = grabScreen();
    ASSERT_FALSE(screen.isNull());
    const std::string name = desktopSession().fontDpi > 0
                                 ? "/mrsinv_desktop_" + std::to_string(desktopSession().fontDpi) + "dpi.png"
                                 : "/mrsinv_desktop.png";
    EXPECT_TRUE(screen.save(QString::fromStdString(std::string(dir) + name)));
}

}  // namespace
