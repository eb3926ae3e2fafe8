#include "mrs/ui/testing/x11_desktop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QByteArray>
#include <QTest>
#include <QWidget>

#include "mrs/ui/window_place.h"

namespace mrs::ui::testing {
namespace {

std::vector<char*> argvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts a program found on PATH with stdin, stdout and stderr on /dev/null; `outFd` (when
// >= 0) becomes the child's descriptor `asFd`. The child gets `deathSignal` when the test
// program ends, however that ends (a test killed for taking too long leaves no server
// behind). Returns the child's id, or -1.
pid_t spawn(std::vector<std::string> arguments, int outFd, int asFd, int deathSignal = SIGTERM) {
    std::vector<char*> argv = argvOf(arguments);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) {
        if (fd != asFd || outFd < 0) ::dup2(null, fd);
    }
    if (outFd >= 0) ::dup2(outFd, asFd);  // dup2 leaves the copy open across exec
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void endProcess(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);  // a stopped process hears SIGTERM only once it runs
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Reads a descriptor until end of file (or until `untilNewline` and a line end), waiting at
// most timeoutMs in all.
std::string readFrom(int fd, int timeoutMs, bool untilNewline) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (untilNewline && out.find('\n') != std::string::npos) break;
    }
    return out;
}

// The integer after `label` in text (xwininfo's "Width: 280"), or nullopt.
std::optional<int> numberAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + label.size());
}

// The comma-separated values after " = " or "# " of an xprop line.
std::vector<unsigned long> listAfter(const std::string& text, const std::string& marker) {
    std::vector<unsigned long> values;
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return values;
    std::istringstream in(text.substr(at + marker.size()));
    std::string token;
    while (std::getline(in, token, ',')) values.push_back(std::strtoul(token.c_str(), nullptr, 0));
    return values;
}

std::string hexId(unsigned long id) { return "0x" + QByteArray::number(static_cast<qulonglong>(id), 16).toStdString(); }

}  // namespace

X11Desktop*& X11Desktop::currentSlot() {
    static X11Desktop* desktop = nullptr;
    return desktop;
}

bool X11Desktop::start(QSize screen, std::string* error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = "no pipe";
        return false;
    }
    // -displayfd: the server takes the first free display number and writes it to fd 3.
    server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0",
                     std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24",
                     "-nolisten", "tcp", "-noreset"},
                    fds[1], 3);
    ::close(fds[1]);
    if (server_ < 0) {
        ::close(fds[0]);
        *error = "Xvfb could not be started (scripts/setup.sh installs it)";
        return false;
    }
    const std::string number = readFrom(fds[0], 10000, true);
    ::close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        stop();
        *error = "Xvfb did not report its display";
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    ::setenv("DISPLAY", display_.c_str(), 1);
    // Killed outright when the test program ends: a manager stopped by stallManager() would
    // not hear SIGTERM, and it keeps no state to clean up.
    manager_ = spawn({"openbox", "--sm-disable"}, -1, -1, SIGKILL);
    if (manager_ < 0) {
        stop();
        *error = "openbox could not be started (scripts/setup.sh installs it)";
        return false;
    }
    // The manager has taken the screen when it has set its check window on the root.
    for (int i = 0; i < 200; ++i) {
        const std::optional<std::string> check = runXTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        if (check && check->find("window id") != std::string::npos) {
            currentSlot() = this;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    *error = "openbox did not take the screen";
    return false;
}

void X11Desktop::stop() {
    if (currentSlot() == this) currentSlot() = nullptr;
    endProcess(manager_);
    endProcess(server_);
}

bool X11Desktop::managerRunning() const {
    if (manager_ <= 0) return false;
    int status = 0;
    return ::waitpid(manager_, &status, WNOHANG) == 0;
}

void X11Desktop::stallManager(bool stalled) {
    if (manager_ > 0) ::kill(manager_, stalled ? SIGSTOP : SIGCONT);
}

std::optional<std::string> runXTool(const std::vector<std::string>& arguments, int timeoutMs) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = spawn(arguments, fds[1], 1, SIGKILL);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string out = readFrom(fds[0], timeoutMs, false);
    ::close(fds[0]);
    // A tool still running once its time is up (a server that no longer answers) is killed.
    int status = 0;
    const auto deadline = started + std::chrono::milliseconds(timeoutMs);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::string windowProperties(const QWidget* topLevel, const std::vector<std::string>& names) {
    std::vector<std::string> arguments{"xprop", "-id", hexId(xWindowOf(topLevel))};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return runXTool(arguments).value_or("");
}

bool dragPointer(QPoint from, QPoint to) {
    auto at = [](QPoint p) { return std::vector<std::string>{"mousemove", std::to_string(p.x()), std::to_string(p.y())}; };
    std::vector<std::string> arguments{"xdotool"};
    // In steps, as a hand moves: the manager starts a move only after the pointer has moved
    // a few pixels with the button held.
    for (const auto& part : {at(from), std::vector<std::string>{"mousedown", "1", "sleep", "0.1"}}) {
        arguments.insert(arguments.end(), part.begin(), part.end());
    }
    for (int step = 1; step <= 4; ++step) {
        const auto part = at(from + (to - from) * step / 4);
        arguments.insert(arguments.end(), part.begin(), part.end());
        arguments.insert(arguments.end(), {"sleep", "0.05"});
    }
    arguments.insert(arguments.end(), {"mouseup", "1"});
    return runXTool(arguments).has_value();
}

std::optional<XWindow> queryXWindow(unsigned long id) {
    const std::string hex = hexId(id);
    const std::optional<std::string> info = runXTool({"xwininfo", "-id", hex});
    const std::optional<std::string> extents = runXTool({"xprop", "-id", hex, "_NET_FRAME_EXTENTS"});
    if (!info || !extents) return std::nullopt;
    const auto x = numberAfter(*info, "Absolute upper-left X:");
    const auto y = numberAfter(*info, "Absolute upper-left Y:");
    const auto w = numberAfter(*info, "Width:");
    const auto h = numberAfter(*info, "Height:");
    if (!x || !y || !w || !h) return std::nullopt;
    XWindow window;
    window.client = QRect(*x, *y, *w, *h);
    window.viewable = info->find("IsViewable") != std::string::npos;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; absent without a frame.
    const std::vector<unsigned long> e = listAfter(*extents, " = ");
    if (e.size() == 4) {
        window.frame = QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                                static_cast<int>(e[3]));
    }
    return window;
}

std::vector<unsigned long> stackingOrder() {
    const std::optional<std::string> out = runXTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    return out ? listAfter(*out, "# ") : std::vector<unsigned long>{};
}

QSize rootSize() {
    const std::optional<std::string> info = runXTool({"xwininfo", "-root"});
    if (!info) return {};
    return QSize(numberAfter(*info, "Width:").value_or(0), numberAfter(*info, "Height:").value_or(0));
}

QImage grabScreen() {
    const std::optional<std::string> png = runXTool({"import", "-window", "root", "png:-"});
    if (!png) return {};
    return QImage::fromData(QByteArray(png->data(), static_cast<qsizetype>(png->size())), "PNG");
}

unsigned long xWindowOf(const QWidget* topLevel) { return static_cast<unsigned long>(topLevel->winId()); }

namespace {

// What keeps a window from being settled, for a failure message.
std::string unsettled(const QWidget* w, const XWindow& x, bool known) {
    const std::string name = w->objectName().toStdString() + " (\"" + w->windowTitle().toStdString() + "\")";
    if (!known) return name + ": not known to the X server";
    if (!x.viewable) return name + ": not shown on the screen (not mapped by the window manager)";
    if (x.frame.isNull()) return name + ": no frame from the window manager";
    if (mrs::ui::placementPending(w)) return name + ": its placement still waits for its frame";
    return name + ": still moving";
}

std::string managerState() {
    const X11Desktop* desktop = X11Desktop::current();
    if (!desktop) return "no desktop started";
    return desktop->managerRunning() ? "the window manager runs" : "the window manager has ended";
}

}  // namespace

std::vector<XWindow> settledWindows(const std::vector<const QWidget*>& windows, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<XWindow> last;
    std::vector<bool> known;
    int stableFor = 0;
    for (;;) {
        QTest::qWait(100);
        std::vector<XWindow> now;
        known.assign(windows.size(), false);
        bool framedAll = true;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const QWidget* w = windows[i];
            if (mrs::ui::placementPending(w)) framedAll = false;  // its frame is still to be corrected
            const std::optional<XWindow> x = queryXWindow(xWindowOf(w));
            known[i] = x.has_value();
            now.push_back(x.value_or(XWindow{}));
            if (!x || !x->viewable || x->frame.isNull()) framedAll = false;
        }
        const bool same = now.size() == last.size() &&
                          std::equal(now.begin(), now.end(), last.begin(), [](const XWindow& a, const XWindow& b) {
                              return a.client == b.client && a.frame == b.frame && a.viewable == b.viewable;
                          });
        stableFor = same ? stableFor + 1 : 0;
        last = std::move(now);
        if (framedAll && stableFor >= 3) return last;
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    std::string why;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const XWindow& x = last[i];
        if (known[i] && x.viewable && !x.frame.isNull() && !mrs::ui::placementPending(windows[i]) && stableFor > 0) continue;
        why += "\n  " + unsettled(windows[i], x, known[i]);
    }
    ADD_FAILURE() << "the windows did not settle within " << timeoutMs / 1000 << " s (" << managerState() << "):" << why;
    return last;
}

namespace {

bool managedByTheManager(const QWidget* window) {
    const std::vector<unsigned long> managed = stackingOrder();
    return std::find(managed.begin(), managed.end(), xWindowOf(window)) != managed.end();
}

}  // namespace

::testing::AssertionResult waitForExposed(QWidget* window, int timeoutMs) {
    // A window that is neither mapped nor managed after a few seconds has had its map request
    // lost on the way to a busy manager (seen, rarely, right after the desktop started): it
    // is shown once more, and the test's output says so.
    constexpr int kFirstWaitMs = 5000;
    if (QTest::qWaitForWindowExposed(window, std::min(kFirstWaitMs, timeoutMs))) return ::testing::AssertionSuccess();
    const std::optional<XWindow> first = queryXWindow(xWindowOf(window));
    if (timeoutMs > kFirstWaitMs && window->isVisible() && first && !first->viewable && !managedByTheManager(window)) {
        std::fprintf(stderr, "desktop tests: the window %s was neither mapped nor managed after %d s; shown again\n",
                     window->objectName().toStdString().c_str(), kFirstWaitMs / 1000);
        window->hide();
        window->show();
    }
    if (QTest::qWaitForWindowExposed(window, std::max(0, timeoutMs - kFirstWaitMs))) return ::testing::AssertionSuccess();
    const std::optional<XWindow> x = queryXWindow(xWindowOf(window));
    const bool isManaged = managedByTheManager(window);
    return ::testing::AssertionFailure()
           << "the window " << window->objectName().toStdString() << " was not exposed within " << timeoutMs / 1000
           << " s: " << (x ? (x->viewable ? "mapped" : "not mapped") : "not known to the X server") << ", "
           << (isManaged ? "managed" : "not managed") << " by the window manager, " << managerState();
}

int differingPixels(const QImage& screen, const QImage& picture, const QRect& rect, QPoint origin) {
    int differing = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QPoint s = origin + QPoint(x, y);
            if (!screen.valid(s) || !picture.valid(x, y) ||
                (screen.pixel(s) & 0xFFFFFFu) != (picture.pixel(x, y) & 0xFFFFFFu)) {
                ++differing;
            }
        }
    }
    return differing;
}

QRect lowestTextLine(const QImage& picture) {
    // Two columns at each side stay out: a frame drawn around the picture.
    const int first = 2, last = picture.width() - 3;
    auto drawn = [&](int x, int y) { return (picture.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu; };
    auto drawnIn = [&](int y) {
        int n = 0;
        for (int x = first; x <= last; ++x) n += drawn(x, y);
        return n;
    };
    int bottom = picture.height() - 1;
    while (bottom >= 0 && (drawnIn(bottom) == 0 || drawnIn(bottom) > (last - first) * 3 / 4)) --bottom;
    if (bottom < 0) return {};
    int top = bottom;
    while (top > 0 && drawnIn(top - 1) > 0) --top;
    int left = picture.width(), right = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = first; x <= last; ++x) {
            if (drawn(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace mrs::ui::testing
