// What a desktop test program was started with (desktop_test_main.cpp).
#pragma once

#include <QSize>

namespace mrs::ui::testing {

struct DesktopSession {
    QSize screen{1920, 1080};
    int fontDpi = 0;       // 0: the server's default
    double scale = 1.0;    // QT_SCALE_FACTOR
    bool running = false;  // false only while the tests are listed
};

const DesktopSession& desktopSession();

}  // namespace mrs::ui::testing
