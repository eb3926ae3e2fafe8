// The arrow control beside an edit box of the inversion dialog: two small buttons that step
// a whole-number position between a minimum and a maximum by a fixed increment. The edit
// box is the dialog's own; the dialog writes the position there on positionChanged.
#pragma once

#include <QWidget>

class QToolButton;

namespace mrs::inversionui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, int increment, QWidget* parent = nullptr);

    int position() const { return position_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int increment() const { return increment_; }
    // Sets the position, held inside the limits, without signalling.
    void setPosition(int position);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // The user stepped the position with an arrow.
    void positionChanged(int position);

private:
    void step(int direction);

    int minimum_;
    int maximum_;
    int increment_;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace mrs::inversionui
