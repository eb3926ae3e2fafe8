// The desktop tests: each test program starts its own X server with a window manager, on the
// screen given by --x-screen=WIDTHxHEIGHT (1920x1080 by default), and runs its windows on the
// X11 platform there; --x-font-dpi=N sets the font resolution as a desktop with larger text
// does (Qt then scales every window), --x-scale=F scales the windows by F. Listing the tests
// needs no server.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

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

namespace {

// Ends the program with a message naming the test when one test runs longer than its limit:
// a window system or a program that stopped answering must not hold a test until CTest's own
// limit (300 s) ends it without a word. The waits of the tests are bounded well below it.
class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            wake_.wait_for(lock, std::chrono::seconds(1));
            if (running_ && std::chrono::steady_clock::now() - started_ > limit_) {
                std::fprintf(stderr,
                             "desktop tests: %s has run for %lld s and is stopped: the window system or the "
                             "program no longer answers\n",
                             name_.c_str(), static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                ::_exit(1);  // the server and the manager end with the program
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string name_;
    std::chrono::steady_clock::time_point started_;
    bool running_ = false;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace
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
        mrs::ui::testing::Watchdog watchdog(std::chrono::seconds(150));
        ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
        listeners.Append(&watchdog);
        status = RUN_ALL_TESTS();
        listeners.Release(&watchdog);
    }
    desktop.stop();
    QDir(config).removeRecursively();
    return status;
}
