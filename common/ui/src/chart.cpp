#include "mrs/ui/chart.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

namespace mrs::ui {
namespace {

constexpr double kAutomaticMargin = 0.04;  // of the data's span, at each end of an automatic axis

// Grid steps of 1, 2 or 5 times a power of ten, about `wanted` steps over the range.
double niceStep(double span, int wanted) {
    if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
    const double raw = span / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0;
    return nice * power;
}

QString tickText(double value, double step) {
    if (std::fabs(value) < step * 1e-9) value = 0.0;
    return QString::number(value, 'g', 6);
}

std::vector<double> ticks(const Chart::Range& r, int wanted) {
    std::vector<double> out;
    const double step = niceStep(r.maximum - r.minimum, wanted);
    const double first = std::ceil(r.minimum / step - 1e-9) * step;
    for (int i = 0; i < 1000; ++i) {
        const double v = first + i * step;
        if (v > r.maximum + step * 1e-9) break;
        out.push_back(v);
    }
    return out;
}

void drawMarker(QPainter& p, Chart::Marker marker, QPointF c, double size, const QColor& color) {
    const double h = size / 2.0;
    p.setPen(QPen(color, 1));
    switch (marker) {
        case Chart::Marker::None: break;
        case Chart::Marker::Dot:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(c, h, h);
            break;
        case Chart::Marker::Circle:
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, h, h);
            break;
        case Chart::Marker::Square:
            p.setBrush(color);
            p.drawRect(QRectF(c.x() - h, c.y() - h, size, size));
            break;
        case Chart::Marker::Star:
            p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
            p.drawLine(QPointF(c.x() - h * 0.7, c.y() - h * 0.7), QPointF(c.x() + h * 0.7, c.y() + h * 0.7));
            p.drawLine(QPointF(c.x() - h * 0.7, c.y() + h * 0.7), QPointF(c.x() + h * 0.7, c.y() - h * 0.7));
            break;
        case Chart::Marker::Cross:
            p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
            p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
            break;
        case Chart::Marker::Triangle: {
            QPainterPath path;
            path.moveTo(c.x(), c.y() - h);
            path.lineTo(c.x() + h, c.y() + h);
            path.lineTo(c.x() - h, c.y() + h);
            path.closeSubpath();
            p.setBrush(color);
            p.drawPath(path);
            break;
        }
    }
}

}  // namespace

Chart::Chart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Chart::setTitle(const QString& title) {
    title_ = title;
    update();
}

void Chart::setAxisTitles(const QString& bottom, const QString& left) {
    bottomTitle_ = bottom;
    leftTitle_ = left;
    update();
}

int Chart::addSeries(SeriesKind kind, const QColor& color, Marker marker, int markerSize) {
    Series s;
    s.kind = kind;
    s.color = color;
    s.marker = marker;
    s.markerSize = std::max(1, markerSize);
    series_.push_back(std::move(s));
    update();
    return static_cast<int>(series_.size()) - 1;
}

void Chart::addPoint(int series, double x, double y) { addPoint(series, x, y, QColor()); }

void Chart::addPoint(int series, double x, double y, const QColor& color) {
    if (series < 0 || series >= seriesCount()) return;
    series_[static_cast<std::size_t>(series)].points.push_back({x, y, color});
    update();
}

void Chart::clearSeries(int series) {
    if (series < 0 || series >= seriesCount()) return;
    series_[static_cast<std::size_t>(series)].points.clear();
    update();
}

void Chart::removeAllSeries() {
    series_.clear();
    update();
}

void Chart::setBottomAxisRange(double minimum, double maximum) {
    if (!(minimum < maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    bottomFixed_ = {minimum, maximum};
    bottomAuto_ = false;
    update();
}

void Chart::setLeftAxisRange(double minimum, double maximum) {
    if (!(minimum < maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    leftFixed_ = {minimum, maximum};
    leftAuto_ = false;
    update();
}

void Chart::setAutomaticAxes() {
    bottomAuto_ = leftAuto_ = true;
    update();
}

Chart::Range Chart::dataRange(bool xAxis) const {
    bool any = false;
    double lo = 0.0, hi = 1.0;
    for (const Series& s : series_) {
        for (const Point& p : s.points) {
            const double v = xAxis ? p.x : p.y;
            if (!std::isfinite(v)) continue;
            if (!any) {
                lo = hi = v;
                any = true;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (!any) return {0.0, 1.0};
    if (hi - lo <= std::max(std::fabs(hi), 1.0) * 1e-12) {
        // One value only: centre it in a small range so that it stays visible.
        const double pad = std::fabs(hi) > 0 ? std::fabs(hi) * 0.05 : 1.0;
        return {lo - pad, hi + pad};
    }
    // A little room beyond the data, so that no line runs along the frame.
    const double pad = (hi - lo) * kAutomaticMargin;
    return {lo - pad, hi + pad};
}

Chart::Range Chart::bottomAxisRange() const { return bottomAuto_ ? dataRange(true) : bottomFixed_; }
Chart::Range Chart::leftAxisRange() const { return leftAuto_ ? dataRange(false) : leftFixed_; }

void Chart::render(QPainter& p, const QRect& area) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, Qt::white);
    p.setClipRect(area);
    QFont font = p.font();
    const QFontMetrics fm(font);
    const int lineH = fm.height();
    const Range rx = bottomAxisRange();
    const Range ry = leftAxisRange();
    const std::vector<double> xt = ticks(rx, std::max(2, area.width() / 70));
    const std::vector<double> yt = ticks(ry, std::max(2, area.height() / 45));
    const double xstep = niceStep(rx.maximum - rx.minimum, std::max(2, area.width() / 70));
    const double ystep = niceStep(ry.maximum - ry.minimum, std::max(2, area.height() / 45));
    int labelW = 0;
    for (double v : yt) labelW = std::max(labelW, fm.horizontalAdvance(tickText(v, ystep)));

    const int top = area.top() + (title_.isEmpty() ? lineH / 2 + 4 : lineH + 10);
    const int left = area.left() + 8 + (leftTitle_.isEmpty() ? 0 : lineH + 4) + labelW + 6;
    const int right = area.right() - std::max(12, fm.horizontalAdvance(tickText(rx.maximum, xstep)) / 2 + 4);
    const int bottom = area.bottom() - 6 - lineH - 4 - (bottomTitle_.isEmpty() ? 0 : lineH + 2);
    const QRect plot(QPoint(left, top), QPoint(std::max(left + 10, right), std::max(top + 10, bottom)));

    auto mapX = [&](double x) {
        return plot.left() + (x - rx.minimum) / (rx.maximum - rx.minimum) * plot.width();
    };
    auto mapY = [&](double y) {
        return plot.bottom() - (y - ry.minimum) / (ry.maximum - ry.minimum) * plot.height();
    };

    // Title, grid, tick labels, axis titles.
    p.setPen(Qt::black);
    if (!title_.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRect(area.left(), area.top() + 4, area.width(), lineH), Qt::AlignCenter, title_);
        p.setFont(font);
    }
    p.setPen(QPen(QColor(220, 220, 220), 1, Qt::DotLine));
    for (double v : xt) p.drawLine(QPointF(mapX(v), plot.top()), QPointF(mapX(v), plot.bottom()));
    for (double v : yt) p.drawLine(QPointF(plot.left(), mapY(v)), QPointF(plot.right(), mapY(v)));
    p.setPen(Qt::black);
    for (double v : xt) {
        const QString t = tickText(v, xstep);
        const int w = fm.horizontalAdvance(t);
        p.drawLine(QPointF(mapX(v), plot.bottom()), QPointF(mapX(v), plot.bottom() + 4));
        p.drawText(QPointF(mapX(v) - w / 2.0, plot.bottom() + 4 + fm.ascent()), t);
    }
    for (double v : yt) {
        const QString t = tickText(v, ystep);
        const int w = fm.horizontalAdvance(t);
        p.drawLine(QPointF(plot.left() - 4, mapY(v)), QPointF(plot.left(), mapY(v)));
        p.drawText(QPointF(plot.left() - 6 - w, mapY(v) + fm.ascent() / 2.0 - 1), t);
    }
    if (!bottomTitle_.isEmpty()) {
        p.drawText(QRect(plot.left(), plot.bottom() + 6 + lineH, plot.width(), lineH),
                   Qt::AlignCenter, bottomTitle_);
    }
    if (!leftTitle_.isEmpty()) {
        p.save();
        p.translate(area.left() + 6 + lineH / 2.0, plot.center().y());
        p.rotate(-90);
        p.drawText(QRect(-plot.height() / 2, -lineH / 2, plot.height(), lineH), Qt::AlignCenter,
                   leftTitle_);
        p.restore();
    }

    // Series inside the plot frame.
    p.save();
    p.setClipRect(plot.adjusted(-1, -1, 1, 1));
    for (const Series& s : series_) {
        if (s.kind == SeriesKind::Line && s.points.size() > 1) {
            p.setPen(QPen(s.color, s.lineWidth));
            for (std::size_t i = 1; i < s.points.size(); ++i) {
                const Point& a = s.points[i - 1];
                const Point& b = s.points[i];
                if (a.color.isValid()) p.setPen(QPen(a.color, s.lineWidth));
                else p.setPen(QPen(s.color, s.lineWidth));
                p.drawLine(QPointF(mapX(a.x), mapY(a.y)), QPointF(mapX(b.x), mapY(b.y)));
            }
        }
        const Marker marker =
            (s.kind == SeriesKind::Points && s.marker == Marker::None) ? Marker::Dot : s.marker;
        if (marker == Marker::None) continue;
        for (const Point& pt : s.points) {
            drawMarker(p, marker, QPointF(mapX(pt.x), mapY(pt.y)), s.markerSize,
                       pt.color.isValid() ? pt.color : s.color);
        }
    }
    p.restore();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.restore();
}

bool Chart::savePicture(const PictureTarget& target, std::string* error) const {
    const QSize size(std::max(100, width()), std::max(80, height()));
    const QFont f = pixelFont();
    return PictureSave::write(target, size, [this, f](QPainter& painter, const QRect& area) {
        painter.setFont(f);
        render(painter, area);
    }, error);
}

void Chart::printOn(QPrinter& printer) const {
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const QSize source(std::max(100, width()), std::max(80, height()));
    // Scale a picture of the on-screen size onto the page, proportions kept.
    const double scale = std::min(page.width() / double(source.width()),
                                  page.height() / double(source.height()));
    painter.translate(page.left(), page.top());
    painter.scale(scale, scale);
    painter.setFont(pixelFont());
    render(painter, QRect(QPoint(0, 0), source));
    painter.end();
}

// The widget's font sized in pixels, so that a picture or printout scaled from the widget's
// size keeps the proportions of the screen, whatever the resolution of its device.
QFont Chart::pixelFont() const {
    QFont f = font();
    f.setPixelSize(std::max(1, QFontInfo(font()).pixelSize()));
    return f;
}

void Chart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, rect());
}

void Chart::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    event->accept();
}

}  // namespace mrs::ui
