// TFKVGraphic: one graph window of mrsinv. It shows the kind of its slot through the
// renderer, drawn into the paint box PBGraph1, and turns the mouse into zoom frames, edge
// scrolling and the cursor readout. Its number (tag) is its slot in the layout; the main
// window owns the model and renumbers the windows when one closes.
#pragma once

#include <QImage>
#include <QWidget>

class QTimer;

namespace mrs::graphsui {

class TFKVMainW;

// The paint box: a picture the size of the box that the graph is drawn into, shown on
// every paint; the window draws it anew when it is resized or redrawn. The picture has the
// box's size in device pixels (its device pixel ratio the screen's), so that text and lines
// are drawn sharp where the desktop scales windows; the graph counts in logical pixels.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent);
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // A fresh white picture of the box's size at the box's device pixel ratio.
    void resetImage();
    bool needsDrawing() const;

signals:
    void painting();  // the picture must be drawn before it is shown
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QSize logicalSize_;
};

class TFKVGraphic : public QWidget {
    Q_OBJECT
public:
    TFKVGraphic(TFKVMainW* owner, int number);

    int tag() const { return tag_; }
    void setTag(int number) { tag_ = number; }

    PaintBox* PBGraph1 = nullptr;
    QTimer* Timer1 = nullptr;  // 20 ms: edge scrolling
    QTimer* Timer2 = nullptr;  // 500 ms: the delay before it

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    TFKVMainW* owner_;
    int tag_;
};

}  // namespace mrs::graphsui
