#include "mrs/ui/platform_choice.h"

#include <cstring>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace mrs::ui {

std::string chooseWindowPlatform(const SessionEnvironment& s) {
    if (!s.qtPlatform.empty() || s.platformArgument) return {};  // the user's choice
    const bool wayland = s.sessionType == "wayland" || !s.waylandDisplay.empty();
    if (!wayland || s.x11Display.empty()) return {};  // X11 already, or no XWayland to run on
    return "xcb";
}

void useX11OnWayland(int argc, char** argv) {
    SessionEnvironment s;
    s.qtPlatform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    s.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE").toStdString();
    s.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    s.x11Display = qEnvironmentVariable("DISPLAY").toStdString();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0 ||
            std::strcmp(argv[i], "--platform") == 0) {
            s.platformArgument = true;
        }
    }
    const std::string platform = chooseWindowPlatform(s);
    if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
}

}  // namespace mrs::ui
