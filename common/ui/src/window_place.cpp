#include "mrs/ui/window_place.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef MRS_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace mrs::ui {
namespace {

QMargins& learntMargins() {
    static QMargins margins;
    return margins;
}

#ifdef MRS_HAVE_XCB
// The frame extents an X11 window manager has set on the window (_NET_FRAME_EXTENTS, left,
// right, top, bottom in the screen's pixels), in the window's own pixels; nothing off X11,
// or while the manager has not framed the window. They are read from the server each time:
// the toolkit's own idea of the frame is renewed only when the window is configured, and a
// manager that frames a window where it asked to be need not configure it again.
std::optional<QMargins> x11FrameExtents(const QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle()) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    static const xcb_atom_t extentsAtom = [connection] {
        const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    if (extentsAtom == XCB_ATOM_NONE) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> extents;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const qreal ratio = window->devicePixelRatioF();
        auto logical = [ratio](std::uint32_t px) { return qRound(static_cast<qreal>(px) / ratio); };
        extents = QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
    }
    std::free(reply);
    return extents;
}
#endif

// The frame extents of a shown window as the toolkit knows them (zero before it knows).
QMargins toolkitMargins(const QWidget* window) {
    const QRect f = window->frameGeometry();
    const QRect c = window->geometry();
    return {c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom()};
}

// True, with the frame extents in *margins, once the manager has framed the shown window
// (they are remembered for the windows to come); false while they are not known.
bool framed(const QWidget* window, QMargins* margins) {
    if (!window->isVisible()) return false;
    QMargins m;
#ifdef MRS_HAVE_XCB
    if (const std::optional<QMargins> x11 = x11FrameExtents(window)) {
        m = *x11;
    } else
#endif
    {
        m = toolkitMargins(window);
        if (m.isNull()) return false;
    }
    learntMargins() = m;
    *margins = m;
    return true;
}

// The window's frame: its client area and the extents of its frame.
QRect frameOf(const QWidget* window, const QMargins& m) { return window->geometry().marginsAdded(m); }

// Gives the window the client area that makes its frame `frame`, with frame extents m.
void apply(QWidget* window, const QRect& frame, const QMargins& m) {
    const QSize client(std::max(1, frame.width() - m.left() - m.right()), std::max(1, frame.height() - m.top() - m.bottom()));
    window->setGeometry(QRect(frame.topLeft() + QPoint(m.left(), m.top()), client));
}

// Watches a window placed before the manager framed it and places it again by its real
// frame: at the first move or resize once the frame is known, or at the latest check every
// 50 ms. It gives up after ten seconds (a busy desktop may take seconds to frame a window): a
// desktop without a manager has no frames to wait for. It acts once, so it never undoes what
// the user does with the window afterwards.
class FrameCorrection : public QObject {
public:
    FrameCorrection(QWidget* window, const QRect& frame) : QObject(window), window_(window), frame_(frame) {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (++ticks_ > 200) {
                deleteLater();
                timer_.stop();
                return;
            }
            check();
        });
        timer_.start();
    }

    static FrameCorrection* of(const QWidget* window) {
        for (QObject* c : window->findChildren<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) {
            auto* correction = dynamic_cast<FrameCorrection*>(c);
            if (correction && correction->window_) return correction;
        }
        return nullptr;
    }
    const QRect& target() const { return frame_; }

    // Ends the watch of an earlier placement of the window.
    static void cancel(QWidget* window) {
        // (Found by name: the class has no meta-object of its own to cast to.)
        for (QObject* old : window->findChildren<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) {
            if (auto* correction = dynamic_cast<FrameCorrection*>(old)) delete correction;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) check();
        return false;
    }

private:
    void check() {
        QMargins m;
        if (!window_ || !window_->isVisible() || !framed(window_, &m)) return;
        QWidget* w = window_;
        window_ = nullptr;
        timer_.stop();
        deleteLater();
        if (frameOf(w, m) != frame_) apply(w, frame_, m);
    }

    static constexpr const char* kName = "mrs-frame-correction";
    QPointer<QWidget> window_;
    QRect frame_;
    QTimer timer_;
    int ticks_ = 0;
};

// A frame of that size in the middle of the desktop's available area (kept inside it).
QRect centredFrame(QSize size) {
    const QRect desk = availableArea();
    return keptInside(QRect(desk.center() - QPoint(size.width() / 2, size.height() / 2), size), desk);
}

// Centres its window on the desktop by its frame whenever the window is shown: at once with
// the frame the window is likely to get, then by its real frame once the manager has framed
// and placed it (a busy desktop may take seconds for that, and a manager may place a dialog
// of its own accord when it maps it). The watch ends when the frame has been seen centred
// three times in a row, after a few corrections or after ten seconds, so that it never
// fights the user over the window.
class CentreOnShow : public QObject {
public:
    explicit CentreOnShow(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::Show:
            centreOnScreen(window_);
            corrections_ = 0;
            confirmed_ = 0;
            awaitingMove_ = false;
            shown_.start();
            timer_.start();
            break;
        case QEvent::Hide:
            timer_.stop();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            awaitingMove_ = false;  // the server has answered
            if (timer_.isActive()) QTimer::singleShot(0, this, [this] { check(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kWatchMs = 10000;
    static constexpr int kMostCorrections = 5;
    static constexpr int kAnswerMs = 1000;  // how long a correction waits for the server's answer

    void check() {
        if (!timer_.isActive()) return;
        if (!window_->isVisible() || shown_.elapsed() > kWatchMs || corrections_ > kMostCorrections) {
            timer_.stop();
            return;
        }
        QMargins m;
        if (!framed(window_, &m) || placementPending(window_)) return;  // the frame is still to come
        if (awaitingMove_ && corrected_.elapsed() < kAnswerMs) return;
        const QRect frame = frameOf(window_, m);
        const QRect target = centredFrame(frame.size());
        if ((frame.topLeft() - target.topLeft()).manhattanLength() <= 1) {
            if (++confirmed_ >= 3) timer_.stop();
            return;
        }
        confirmed_ = 0;
        ++corrections_;
        awaitingMove_ = true;
        corrected_.start();
        placeByFrame(window_, target);
    }

    QWidget* window_;
    QTimer timer_;
    QElapsedTimer shown_;
    QElapsedTimer corrected_;
    int corrections_ = 0;
    int confirmed_ = 0;
    bool awaitingMove_ = false;
};

}  // namespace

void makeSmallWindow(QDialog* dialog, bool closeButton) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeButton) flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    if (QLayout* layout = dialog->layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
    new CentreOnShow(dialog);
}

QRect availableArea() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
    return {};
}

QMargins knownFrameMargins() { return learntMargins(); }

QRect frameFor(const QWidget* window, const QRect& frame) {
    QMargins m;
    if (!framed(window, &m)) m = learntMargins();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(m);
    return {frame.topLeft(), frame.size().expandedTo(least)};
}

void placeByFrame(QWidget* window, const QRect& frame) {
    QMargins m;
    const bool known = framed(window, &m);
    if (!known) m = learntMargins();
    const QRect target = frameFor(window, frame);
    FrameCorrection::cancel(window);
    apply(window, target, m);
    if (!known) new FrameCorrection(window, target);
}

bool placementPending(const QWidget* window) { return FrameCorrection::of(window) != nullptr; }

QRect placedFrame(const QWidget* window) {
    if (const FrameCorrection* pending = FrameCorrection::of(window)) return pending->target();
    QMargins m;
    return framed(window, &m) ? frameOf(window, m) : window->frameGeometry();
}

void centreOnScreen(QWidget* window) {
    if (availableArea().isEmpty()) return;
    QMargins m;
    if (!framed(window, &m)) m = learntMargins();
    placeByFrame(window, centredFrame(window->size().grownBy(m)));
}

QRect keptInside(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    const int w = std::min(frame.width(), area.width());
    const int h = std::min(frame.height(), area.height());
    const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - w);
    const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - h);
    return {left, top, w, h};
}

void stackIndependently(QWidget* window) {
    window->winId();  // the platform window exists from here on
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(nullptr);
}

void markAsToolBar(QWidget* window) {
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    // The X11 platform reads this property of a window each time its flags are set, and puts
    // the types it names before the one of the flags (the value is its tool-bar type).
    constexpr int kX11ToolBarType = 0x08;
    handle->setProperty("_q_xcb_wm_window_type", kX11ToolBarType);
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags | Qt::WindowContextHelpButtonHint);  // set twice: the same flags are not set again
    handle->setFlags(flags);
}

}  // namespace mrs::ui
