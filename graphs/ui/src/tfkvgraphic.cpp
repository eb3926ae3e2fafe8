#include "mrs/graphsui/tfkvgraphic.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/graphsui/tfkvmainw.h"

namespace mrs::graphsui {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PBGraph1"));
    setMouseTracking(true);  // every move resets the edge-scrolling code
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::resetImage() {
    const qreal ratio = devicePixelRatioF();
    logicalSize_ = size().expandedTo(QSize(1, 1));
    image_ = QImage(QSize(qRound(logicalSize_.width() * ratio), qRound(logicalSize_.height() * ratio)),
                    QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
}

bool PaintBox::needsDrawing() const {
    return image_.isNull() || logicalSize_ != size() || image_.devicePixelRatio() != devicePixelRatioF();
}

void PaintBox::paintEvent(QPaintEvent*) {
    if (needsDrawing()) emit painting();
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void PaintBox::mousePressEvent(QMouseEvent* e) { emit mousePressed(e); }
void PaintBox::mouseMoveEvent(QMouseEvent* e) { emit mouseMoved(e); }
void PaintBox::mouseReleaseEvent(QMouseEvent* e) { emit mouseReleased(e); }

TFKVGraphic::TFKVGraphic(TFKVMainW* owner, int number)
    : QWidget(owner, Qt::Window), owner_(owner), tag_(number) {
    setObjectName(QStringLiteral("TFKVGraphic"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Graphic"));
    resize(442, 298);
    PBGraph1 = new PaintBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PBGraph1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { owner_->graphTimer1(this); });
    connect(Timer2, &QTimer::timeout, this, [this] { owner_->graphTimer2(this); });
    connect(PBGraph1, &PaintBox::painting, this, [this] { owner_->paintGraph(tag_); });
    connect(PBGraph1, &PaintBox::mousePressed, this,
            [this](QMouseEvent* e) { owner_->graphMouseDown(this, e); });
    connect(PBGraph1, &PaintBox::mouseMoved, this,
            [this](QMouseEvent* e) { owner_->graphMouseMove(this, e); });
    connect(PBGraph1, &PaintBox::mouseReleased, this,
            [this](QMouseEvent* e) { owner_->graphMouseUp(this, e); });
}

void TFKVGraphic::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    Timer2->stop();
    event->accept();
    owner_->graphClosed(this);
}

bool TFKVGraphic::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) owner_->graphActivated(tag_);
    return QWidget::event(e);
}

}  // namespace mrs::graphsui
