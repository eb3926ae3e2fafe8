// A pair of arrow buttons beside an edit box that steps a whole-number position between a
// minimum and a maximum (the spin control of the windows). The edit box beside it is the
// window's own; the window shows the position there when positionChanged arrives.
#pragma once

#include <QWidget>

class QToolButton;

namespace mrs::kernel::ui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, int position, QWidget* parent = nullptr);

    int position() const { return position_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Sets the position (held inside the limits) without signalling.
    void setPosition(int position);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // The user stepped the position (one click on an arrow).
    void positionChanged(int position);

private:
    void step(int delta);

    int minimum_;
    int maximum_;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace mrs::kernel::ui
