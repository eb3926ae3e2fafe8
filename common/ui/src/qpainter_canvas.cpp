#include "mrs/ui/qpainter_canvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

namespace mrs::ui {
namespace {

// Coordinates far outside any device are pulled in before they reach the raster engine;
// only horizontal and vertical lines (guide lines) ever come this far.
constexpr int kCoordinateLimit = 32000;

int limited(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// Corners in any order -> the covered pixels x1 .. x2 - 1, y1 .. y2 - 1.
QRect coveredRect(int x1, int y1, int x2, int y2) {
    x1 = limited(x1);
    x2 = limited(x2);
    y1 = limited(y1);
    y2 = limited(y2);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

}  // namespace

QColor toQColor(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

Colour fromQColor(const QColor& c) { return rgbColour(c.red(), c.green(), c.blue()); }

QFont canvasFont(int pixelHeight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

QPainterCanvas::QPainterCanvas(QPainter& painter, int fontHeight, QImage* image)
    : painter_(painter), image_(image), font_(canvasFont(fontHeight)), fontHeight_(fontHeight) {
    painter_.setFont(font_);
}

void QPainterCanvas::usePen() {
    QPen pen(toQColor(penColour_));
    pen.setWidth(0);  // one device pixel
    pen.setStyle(penStyle_ == PenStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
    painter_.setPen(pen);
}

void QPainterCanvas::moveTo(int x, int y) { position_ = QPoint(limited(x), limited(y)); }

void QPainterCanvas::lineTo(int x, int y) {
    const QPoint to(limited(x), limited(y));
    usePen();
    painter_.drawLine(position_, to);
    position_ = to;
}

void QPainterCanvas::rectangle(int x1, int y1, int x2, int y2) {
    const QRect r = coveredRect(x1, y1, x2, y2);
    if (r.isEmpty()) return;
    painter_.fillRect(r, toQColor(brushColour_));
    if (penColour_ != brushColour_) {
        usePen();
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void QPainterCanvas::ellipse(int x1, int y1, int x2, int y2) {
    const QRect r = coveredRect(x1, y1, x2, y2);
    if (r.isEmpty()) return;
    usePen();
    painter_.setBrush(toQColor(brushColour_));
    painter_.drawEllipse(r.adjusted(0, 0, -1, -1));
    painter_.setBrush(Qt::NoBrush);
}

void QPainterCanvas::textOut(int x, int y, const std::string& text) {
    painter_.setFont(font_);
    painter_.setPen(toQColor(fontColour_));
    const QFontMetrics metrics(font_, painter_.device());
    painter_.drawText(QPoint(limited(x), limited(y) + metrics.ascent()),
                      QString::fromStdString(text));
}

int QPainterCanvas::textWidth(const std::string& text) {
    const QFontMetrics metrics(font_, painter_.device());
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

void QPainterCanvas::setFontHeight(int height) {
    fontHeight_ = height;
    font_.setPixelSize(std::max(1, height));
    painter_.setFont(font_);
}

// On a picture drawn at a device pixel ratio above 1 (the canvas counts in logical pixels),
// the device pixels that logical pixel (x, y) covers: [x0, x1) x [y0, y1).
QRect QPainterCanvas::devicePixels(int x, int y) const {
    const qreal r = image_->devicePixelRatio();
    const int x0 = static_cast<int>(std::floor(x * r));
    const int y0 = static_cast<int>(std::floor(y * r));
    const int x1 = std::max(x0 + 1, static_cast<int>(std::floor((x + 1) * r)));
    const int y1 = std::max(y0 + 1, static_cast<int>(std::floor((y + 1) * r)));
    return QRect(x0, y0, x1 - x0, y1 - y0).intersected(image_->rect());
}

Colour QPainterCanvas::pixel(int x, int y) {
    if (image_ == nullptr) return kWhite;
    const QRect d = devicePixels(x, y);
    if (d.isEmpty()) return kWhite;
    return fromQColor(QColor(image_->pixel(d.topLeft())));
}

void QPainterCanvas::setPixel(int x, int y, Colour colour) {
    if (image_ == nullptr) return;
    const QRect d = devicePixels(x, y);
    // Straight into the picture: the painter draws on the same memory, synchronously.
    const QRgb rgb = toQColor(colour).rgb();
    for (int py = d.top(); py <= d.bottom(); ++py) {
        for (int px = d.left(); px <= d.right(); ++px) image_->setPixel(px, py, rgb);
    }
}

}  // namespace mrs::ui
