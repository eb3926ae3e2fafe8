// The desktop tests: each test program starts its own X server with a window manager, on the
// screen given by --x-screen=WIDTHxHEIGHT (1920x1080 by default), and runs its windows on the
// X11 platform there; --x-font-dpi=N sets the font resolution as a desktop with larger text
// does (Qt then scales every window), --x-scale=F scales the windows by F. Listing the tests
// needs no server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "mrs/locale_guard.h"
#include "mrs/ui/testing/desktop_session.h"
#include "mrs/ui/testing/x11_desktop.h"

#ifndef MRS_UI_TEST_APPLICATION
#define MRS_UI_TEST_APPLICATION "mrs-desktop-tests"
#endif

namespace mrs::ui::testing {
namespace {
DesktopSession session;
}
const DesktopSession& desktopSession() { return session; }
}  // namespace mrs::ui::testing

int main(int argc, char** argv) {
    using mrs::ui::testing::session;
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gtest_list_tests") listing = true;
        if (a.rfind("--x-screen=", 0) == 0) {
            int w = 0, h = 0;
            if (std::sscanf(a.c_str() + 11, "%dx%d", &w, &h) == 2) session.screen = QSize(w, h);
        }
        if (a.rfind("--x-font-dpi=", 0) == 0) session.fontDpi = std::atoi(a.c_str() + 13);
        if (a.rfind("--x-scale=", 0) == 0) session.scale = std::atof(a.c_str() + 10);
    }
    const QString runtime = QDir::temp().filePath(QStringLiteral("mrs-ui-runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString config = QDir::temp().filePath(
        QStringLiteral("mrs-ui-config-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // Nothing of the caller's desktop reaches the test: its own platform, scaling and fonts.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "WAYLAND_DISPLAY"}) {
        qunsetenv(name);
    }
    mrs::ui::testing::X11Desktop desktop;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        std::string error;
        if (!desktop.start(session.screen, &error)) {
            std::fprintf(stderr, "desktop tests: %s\n", error.c_str());
            return 1;
        }
        session.running = true;
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (session.fontDpi > 0) qputenv("QT_FONT_DPI", QByteArray::number(session.fontDpi));
        if (session.scale != 1.0) qputenv("QT_SCALE_FACTOR", QByteArray::number(session.scale));
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        mrs::useCNumericLocale();
        QApplication::setApplicationName(QStringLiteral(MRS_UI_TEST_APPLICATION));
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    desktop.stop();
    QDir(config).removeRecursively();
    return status;
}
