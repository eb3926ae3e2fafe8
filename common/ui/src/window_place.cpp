#include "mrs/ui/window_place.h"

#include <algorithm>

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace mrs::ui {
namespace {

QMargins& learntMargins() {
    static QMargins margins;
    return margins;
}

QMargins marginsOf(const QWidget* window) {
    const QRect f = window->frameGeometry();
    const QRect c = window->geometry();
    return {c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom()};
}

// True, with the frame extents in *margins, once the manager has framed the shown window
// (they are remembered for the windows to come); false while they are not known.
bool framed(const QWidget* window, QMargins* margins) {
    const QMargins m = marginsOf(window);
    if (m.isNull()) return false;
    learntMargins() = m;
    *margins = m;
    return true;
}

void apply(QWidget* window, const QRect& frame, const QMargins& m) {
    window->resize(std::max(1, frame.width() - m.left() - m.right()),
                   std::max(1, frame.height() - m.top() - m.bottom()));
    window->move(frame.topLeft());  // a top-level's position is that of its frame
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
        if (w->frameGeometry() != frame_) apply(w, frame_, m);
    }

    static constexpr const char* kName = "mrs-frame-correction";
    QPointer<QWidget> window_;
    QRect frame_;
    QTimer timer_;
    int ticks_ = 0;
};

// Centres its window on the desktop whenever the window is shown, and once more when it is
// first painted after that: by then the manager has framed and placed it (a manager may
// place a dialog of its own accord when it maps it).
class CentreOnShow : public QObject {
public:
    explicit CentreOnShow(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show) {
            centreOnScreen(window_);
            painted_ = false;
        } else if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] {
                if (window_->isVisible()) centreOnScreen(window_);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool painted_ = true;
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
    if (!(window->isVisible() && framed(window, &m))) m = learntMargins();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(m);
    return {frame.topLeft(), frame.size().expandedTo(least)};
}

void placeByFrame(QWidget* window, const QRect& frame) {
    QMargins m;
    const bool known = window->isVisible() && framed(window, &m);
    if (!known) m = learntMargins();
    const QRect target = frameFor(window, frame);
    FrameCorrection::cancel(window);
    apply(window, target, m);
    if (!known) new FrameCorrection(window, target);
}

bool placementPending(const QWidget* window) { return FrameCorrection::of(window) != nullptr; }

QRect placedFrame(const QWidget* window) {
    if (const FrameCorrection* pending = FrameCorrection::of(window)) return pending->target();
    return window->frameGeometry();
}

void centreOnScreen(QWidget* window) {
    const QRect desk = availableArea();
    if (desk.isEmpty()) return;
    QMargins m;
    if (!(window->isVisible() && framed(window, &m))) m = learntMargins();
    const QSize size = window->size().grownBy(m);
    const QRect frame(desk.center() - QPoint(size.width() / 2, size.height() / 2), size);
    placeByFrame(window, keptInside(frame, desk));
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

}  // namespace mrs::ui
