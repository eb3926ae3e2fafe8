// A pair of arrow buttons beside an edit box that steps a whole-number position between a
// minimum and a maximum by a fixed increment, without wrapping (the spin control of the
// windows). The edit box beside it is the window's own; the window shows the position there
// when positionChanged arrives.
#pragma once

#include <QWidget>

class QToolButton;

namespace mrs::ui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    // The position starts held inside the limits. Buttons of the specified size in pixels,
    // grown with the font.
    UpDown(int minimum, int maximum, int position, QWidget* parent = nullptr,
           QSize specifiedButtonPx = QSize(18, 12));

    int position() const { return position_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int increment() const { return increment_; }
    // Sets the position (held inside the limits) without signalling.
    void setPosition(int position);
    // The step of one click (at least 1).
    void setIncrement(int increment);
    // Whether holding an arrow repeats the step (on by default).
    void setAutoRepeat(bool on);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // The user stepped the position (one click on an arrow).
    void positionChanged(int position);

private:
    void step(int direction);

    int minimum_;
    int maximum_;
    int increment_ = 1;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace mrs::ui
