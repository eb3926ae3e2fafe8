// A desktop as users have it, for the tests that look at windows through the window system:
// a real X server (Xvfb, on a display number it picks itself) with a window manager
// (openbox, which gives every top-level a title bar and borders), and the window system's
// own view of the windows: where each client and its frame are, the stacking order, and the
// pixels of the screen. Nothing here asks Qt where a window is.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

class QWidget;

namespace mrs::ui::testing {

class X11Desktop {
public:
    X11Desktop() = default;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;
    ~X11Desktop() { stop(); }

    // Starts the server with one screen of that size and the window manager on it, and waits
    // (up to 10 s) until the manager has taken the screen. On failure says why in *error.
    bool start(QSize screen, std::string* error);
    // Ends the manager and the server (the processes this object started, by their ids).
    void stop();
    // ":N", the value for DISPLAY.
    const std::string& display() const { return display_; }
    // True while the window manager this object started runs.
    bool managerRunning() const;
    // Stops the window manager (as a machine too busy to run it does) or lets it go on.
    void stallManager(bool stalled);
    // The desktop the test program runs on (nullptr before start and after stop).
    static X11Desktop* current() { return currentSlot(); }

private:
    static X11Desktop*& currentSlot();
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};

// The window system's view of one top-level window (its client window's id).
struct XWindow {
    QRect client;          // on the root window
    QMargins frame;        // _NET_FRAME_EXTENTS: left, top, right, bottom (0 without a frame)
    bool viewable = false;
    QRect frameRect() const { return client.marginsAdded(frame); }
};

// Runs an X client program (xprop, xwininfo, import, xdotool) on the display of DISPLAY and
// returns its standard output; nullopt when it could not run, failed or did not end within
// timeoutMs (it is then killed).
std::optional<std::string> runXTool(const std::vector<std::string>& arguments, int timeoutMs = 10000);

// xprop's lines for the named properties of a shown top-level window ("" when it failed).
std::string windowProperties(const QWidget* topLevel, const std::vector<std::string>& names);

// Drags with the first mouse button held from one point of the screen to another, in steps
// as a hand does; false when the pointer could not be driven.
bool dragPointer(QPoint from, QPoint to);

std::optional<XWindow> queryXWindow(unsigned long id);
// The client windows managed by the window manager, bottom first (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> stackingOrder();
// The size of the root window.
QSize rootSize();
// The screen as the server shows it.
QImage grabScreen();

// The window of a shown top-level widget.
unsigned long xWindowOf(const QWidget* topLevel);

// Waits, events running, until the window manager has framed every window, the programs have
// placed each by its frame and none has moved for 300 ms; returns their views in the same
// order (an empty view for a window the server does not know). A wait longer than timeoutMs
// fails the test, naming each window that did not settle and why.
std::vector<XWindow> settledWindows(const std::vector<const QWidget*>& windows, int timeoutMs = 20000);

// Waits, events running, until the window is exposed; otherwise a failure that says whether
// the window is mapped, whether the manager manages it and whether the manager still runs.
::testing::AssertionResult waitForExposed(QWidget* window, int timeoutMs = 30000);

// The pixels of `rect` of `picture` that the screen shows otherwise, with the picture's
// origin at `origin` on the screen (pixels off the screen count as differing).
int differingPixels(const QImage& screen, const QImage& picture, const QRect& rect, QPoint origin);

// The box around what is drawn (not white) in the lowest line of text of a picture: the
// rows from the last drawn row up to the first white row above it, skipping lines drawn
// across most of the width at the very bottom. Empty when nothing is drawn.
QRect lowestTextLine(const QImage& picture);

}  // namespace mrs::ui::testing
