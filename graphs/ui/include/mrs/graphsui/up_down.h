// A pair of arrow buttons that steps a whole-number position between limits, without
// wrapping (the spin control of the axes dialog); the edit beside it belongs to the window.
#pragma once

#include <QWidget>

class QToolButton;

namespace mrs::graphsui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, QWidget* parent = nullptr);

    int position() const { return position_; }
    void setPosition(int position);  // held inside the limits, not signalled
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void positionChanged(int position);  // one click on an arrow

private:
    void step(int delta);
    int minimum_;
    int maximum_;
    int position_ = 0;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace mrs::graphsui
