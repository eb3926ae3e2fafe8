// Which windowing platform the programs run on. On a Wayland session a program cannot place
// its own top-level windows, and the programs tile theirs (graph windows, observation
// windows, time-depth views); they run there on X11 through XWayland, unless the user chose a
// platform (QT_QPA_PLATFORM or -platform) or the session has no X server to offer.
#pragma once

#include <string>

namespace mrs::ui {

struct SessionEnvironment {
    std::string qtPlatform;      // QT_QPA_PLATFORM
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string x11Display;      // DISPLAY
    bool platformArgument = false;  // -platform on the command line
};

// "xcb" where the programs must ask for X11, empty where Qt's own choice stands.
std::string chooseWindowPlatform(const SessionEnvironment& session);

// Reads the environment and the command line and, where chooseWindowPlatform says so, sets
// QT_QPA_PLATFORM for this process. Call before the application object is created.
void useX11OnWayland(int argc, char** argv);

}  // namespace mrs::ui
