// The programs run on X11 through XWayland on a Wayland session, unless the user chose.
#include <gtest/gtest.h>

#include "mrs/ui/platform_choice.h"

namespace {

using mrs::ui::chooseWindowPlatform;
using mrs::ui::SessionEnvironment;

TEST(PlatformChoice, X11OnAWaylandSessionUnlessTheUserChose) {
    struct Row {
        const char* what;
        SessionEnvironment session;
        std::string platform;
    } rows[] = {
        {"GNOME on Wayland", {"", "wayland", "wayland-0", ":0", false}, "xcb"},
        {"Wayland named only by its socket", {"", "", "wayland-0", ":1", false}, "xcb"},
        {"Wayland without XWayland", {"", "wayland", "wayland-0", "", false}, ""},
        {"an X11 session", {"", "x11", "", ":0", false}, ""},
        {"the user's QT_QPA_PLATFORM", {"wayland", "wayland", "wayland-0", ":0", false}, ""},
        {"the user's -platform", {"", "wayland", "wayland-0", ":0", true}, ""},
        {"no desktop at all", {"", "", "", "", false}, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(chooseWindowPlatform(r.session), r.platform) << r.what;
}

}  // namespace
