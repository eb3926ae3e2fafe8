#include "mrs/ui/chart.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QToolTip>
#include <QWheelEvent>

namespace mrs::ui {
namespace {

constexpr double kAutomaticMargin = 0.04;  // of the data's span, at each end of an automatic axis
constexpr int kMinimumZoomPx = 10;         // a smaller rectangle is a click, not a zoom
constexpr double kWheelZoomPerStep = 0.8;  // span factor per wheel step (120 units) with Ctrl

// A view no narrower than the numbers can tell apart, with finite limits.
bool usableRange(const Chart::Range& r) {
    return std::isfinite(r.minimum) && std::isfinite(r.maximum) &&
           r.maximum - r.minimum > 1e-12 * std::max({std::fabs(r.minimum), std::fabs(r.maximum), 1e-300});
}

QString valueText(double v) { return QString::number(v, 'g', 6); }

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
    // Enough significant digits to tell neighbouring ticks apart, however far the user zoomed
    // in (2000.0012 beside 2000.0014), and six as before for every coarser scale.
    int digits = 6;
    if (value != 0.0 && step > 0.0 && std::isfinite(value)) {
        const int needed = int(std::floor(std::log10(std::fabs(value)))) - int(std::floor(std::log10(step))) + 1;
        digits = std::clamp(needed, 6, 15);
    }
    return QString::number(value, 'g', digits);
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
    setMouseTracking(true);  // the value under the cursor
    setCursor(Qt::CrossCursor);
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

void Chart::setSeriesLegend(int series, const QString& text) {
    series_.at(static_cast<std::size_t>(series)).legend = text;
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

void Chart::setCells(std::vector<Cell> cells) {
    cells_ = std::move(cells);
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
    zoomed_ = false;
    update();
}

void Chart::setLeftAxisRange(double minimum, double maximum) {
    if (!(minimum < maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    leftFixed_ = {minimum, maximum};
    leftAuto_ = false;
    zoomed_ = false;
    update();
}

void Chart::setAutomaticAxes() {
    bottomAuto_ = leftAuto_ = true;
    zoomed_ = false;
    update();
}

void Chart::scaleAuto() { setAutomaticAxes(); }

void Chart::resetZoom() {
    zoomed_ = false;
    update();
}

void Chart::setView(const Range& x, const Range& y) {
    if (!usableRange(x) || !usableRange(y)) return;
    zoomX_ = x;
    zoomY_ = y;
    zoomed_ = true;
    update();
}

Chart::Range Chart::dataRange(bool xAxis) const {
    bool any = false;
    double lo = 0.0, hi = 1.0;
    auto take = [&](double v) {
        if (!std::isfinite(v)) return;
        if (!any) {
            lo = hi = v;
            any = true;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (const Series& s : series_) {
        for (const Point& p : s.points) take(xAxis ? p.x : p.y);
    }
    for (const Cell& c : cells_) {
        take(xAxis ? c.x0 : c.y0);
        take(xAxis ? c.x1 : c.y1);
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

Chart::Range Chart::programRange(bool xAxis) const {
    if (xAxis) return bottomAuto_ ? dataRange(true) : bottomFixed_;
    return leftAuto_ ? dataRange(false) : leftFixed_;
}

Chart::Range Chart::bottomAxisRange() const { return zoomed_ ? zoomX_ : programRange(true); }
Chart::Range Chart::leftAxisRange() const { return zoomed_ ? zoomY_ : programRange(false); }

namespace {
int wantedXTicks(const QRect& area) { return std::max(2, area.width() / 70); }
int wantedYTicks(const QRect& area) { return std::max(2, area.height() / 45); }
}  // namespace

// The plot frame leaves room for the title, the tick labels and the axis titles.
Chart::Frame Chart::frameFor(const QFontMetrics& fm, const QRect& area) const {
    const int lineH = fm.height();
    const Range rx = bottomAxisRange();
    const Range ry = leftAxisRange();
    const double xstep = niceStep(rx.maximum - rx.minimum, wantedXTicks(area));
    const double ystep = niceStep(ry.maximum - ry.minimum, wantedYTicks(area));
    int labelW = 0;
    for (double v : ticks(ry, wantedYTicks(area))) labelW = std::max(labelW, fm.horizontalAdvance(tickText(v, ystep)));

    const int top = area.top() + (title_.isEmpty() ? lineH / 2 + 4 : lineH + 10);
    const int left = area.left() + 8 + (leftTitle_.isEmpty() ? 0 : lineH + 4) + labelW + 6;
    const int right = area.right() - std::max(12, fm.horizontalAdvance(tickText(rx.maximum, xstep)) / 2 + 4);
    const bool legend = std::any_of(series_.begin(), series_.end(), [](const Series& s) { return !s.legend.isEmpty(); });
    const int bottom = area.bottom() - 6 - lineH - 4 - (bottomTitle_.isEmpty() ? 0 : lineH + 2) -
                       (legend ? lineH + 2 : 0);
    return {QRect(QPoint(left, top), QPoint(std::max(left + 10, right), std::max(top + 10, bottom))), rx, ry};
}

Chart::Frame Chart::widgetFrame() const { return frameFor(fontMetrics(), rect()); }

QRect Chart::plotRect() const { return widgetFrame().plot; }

bool Chart::valueAt(const QPoint& position, double* x, double* y) const {
    const Frame f = widgetFrame();
    if (!f.plot.contains(position)) return false;
    if (x) *x = f.x.minimum + (position.x() - f.plot.left()) / double(f.plot.width()) * (f.x.maximum - f.x.minimum);
    if (y) *y = f.y.minimum + (f.plot.bottom() - position.y()) / double(f.plot.height()) * (f.y.maximum - f.y.minimum);
    return true;
}

void Chart::render(QPainter& p, const QRect& area) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, Qt::white);
    p.setClipRect(area);
    QFont font = p.font();
    const QFontMetrics fm(font);
    const int lineH = fm.height();
    const Frame frame = frameFor(fm, area);
    const Range rx = frame.x;
    const Range ry = frame.y;
    const QRect plot = frame.plot;
    const std::vector<double> xt = ticks(rx, wantedXTicks(area));
    const std::vector<double> yt = ticks(ry, wantedYTicks(area));
    const double xstep = niceStep(rx.maximum - rx.minimum, wantedXTicks(area));
    const double ystep = niceStep(ry.maximum - ry.minimum, wantedYTicks(area));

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
    if (std::any_of(series_.begin(), series_.end(), [](const Series& s) { return !s.legend.isEmpty(); })) {
        const int y = plot.bottom() + 6 + lineH + (bottomTitle_.isEmpty() ? 0 : lineH + 2);
        const QString head = QStringLiteral("legend: ");
        int x = plot.left();
        p.drawText(QPoint(x, y + fm.ascent()), head);
        x += fm.horizontalAdvance(head);
        for (const Series& s : series_) {
            if (s.legend.isEmpty() || s.points.empty()) continue;
            p.setPen(s.color);
            p.drawText(QPoint(x, y + fm.ascent()), s.legend);
            x += fm.horizontalAdvance(s.legend + QLatin1Char(' '));
        }
        p.setPen(Qt::black);
    }
    if (!leftTitle_.isEmpty()) {
        p.save();
        p.translate(area.left() + 6 + lineH / 2.0, plot.center().y());
        p.rotate(-90);
        p.drawText(QRect(-plot.height() / 2, -lineH / 2, plot.height(), lineH), Qt::AlignCenter,
                   leftTitle_);
        p.restore();
    }

    // Cells, then series, inside the plot frame.
    p.save();
    p.setClipRect(plot.adjusted(-1, -1, 1, 1));
    if (!cells_.empty()) {
        // Edges rounded to whole pixels: a pixel belongs to the cell that holds its centre.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRect(plot);
        for (const Cell& c : cells_) {
            const long left = std::lround(mapX(std::min(c.x0, c.x1)));
            const long right = std::lround(mapX(std::max(c.x0, c.x1)));
            const long top = std::lround(mapY(std::max(c.y0, c.y1)));
            const long bottom = std::lround(mapY(std::min(c.y0, c.y1)));
            if (right <= left || bottom <= top) continue;
            p.fillRect(QRect(int(left), int(top), int(right - left), int(bottom - top)), c.color);
        }
        p.restore();
    }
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
    if (drag_ == Drag::Zoom) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(std::min(dragStart_.x(), dragNow_.x()), std::min(dragStart_.y(), dragNow_.y())),
                               QPoint(std::max(dragStart_.x(), dragNow_.x()), std::max(dragStart_.y(), dragNow_.y()))));
    }
}

// Back to the program's limits first, so that a hook that sets limits of its own starts from
// there.
void Chart::mouseDoubleClickEvent(QMouseEvent* event) {
    drag_ = Drag::None;
    resetZoom();
    emit doubleClicked();
    event->accept();
}

void Chart::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton b = event->button();
    if (b != Qt::LeftButton && b != Qt::RightButton && b != Qt::MiddleButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    drag_ = b == Qt::LeftButton ? Drag::Zoom : Drag::Pan;
    dragStart_ = dragNow_ = event->position().toPoint();
    dragFrame_ = widgetFrame();
    event->accept();
}

void Chart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ == Drag::Zoom) {
        dragNow_ = pos;
        update();
    } else if (drag_ == Drag::Pan) {
        // The data under the cursor moves with it: the limits move the other way, in the
        // scale the frame had when the drag began.
        const Frame& f = dragFrame_;
        const double dx = (pos.x() - dragStart_.x()) / double(f.plot.width()) * (f.x.maximum - f.x.minimum);
        const double dy = (pos.y() - dragStart_.y()) / double(f.plot.height()) * (f.y.maximum - f.y.minimum);
        setView({f.x.minimum - dx, f.x.maximum - dx}, {f.y.minimum + dy, f.y.maximum + dy});
    }
    double x = 0.0, y = 0.0;
    if (valueAt(pos, &x, &y)) emit cursorValue(x, y);
    QWidget::mouseMoveEvent(event);
}

void Chart::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = drag_;
    drag_ = Drag::None;
    if (drag != Drag::Zoom) {
        event->accept();
        return;
    }
    update();
    const Frame& f = dragFrame_;
    const QPoint end = event->position().toPoint();
    event->accept();
    if (std::abs(end.x() - dragStart_.x()) < kMinimumZoomPx || std::abs(end.y() - dragStart_.y()) < kMinimumZoomPx) {
        return;
    }
    // The corners of the rectangle, held inside the plot frame, in data values.
    auto xAt = [&](int px) {
        px = std::clamp(px, f.plot.left(), f.plot.right());
        return f.x.minimum + (px - f.plot.left()) / double(f.plot.width()) * (f.x.maximum - f.x.minimum);
    };
    auto yAt = [&](int py) {
        py = std::clamp(py, f.plot.top(), f.plot.bottom());
        return f.y.minimum + (f.plot.bottom() - py) / double(f.plot.height()) * (f.y.maximum - f.y.minimum);
    };
    const double x1 = xAt(dragStart_.x()), x2 = xAt(end.x());
    const double y1 = yAt(dragStart_.y()), y2 = yAt(end.y());
    setView({std::min(x1, x2), std::max(x1, x2)}, {std::min(y1, y2), std::max(y1, y2)});
}

// Ctrl + wheel zooms about the value under the cursor, which stays where it is.
void Chart::wheelEvent(QWheelEvent* event) {
    double x0 = 0.0, y0 = 0.0;
    const int delta = event->angleDelta().y();
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0 ||
        !valueAt(event->position().toPoint(), &x0, &y0)) {
        event->ignore();
        return;
    }
    const double factor = std::pow(kWheelZoomPerStep, delta / 120.0);
    const Range rx = bottomAxisRange();
    const Range ry = leftAxisRange();
    setView({x0 - (x0 - rx.minimum) * factor, x0 + (rx.maximum - x0) * factor},
            {y0 - (y0 - ry.minimum) * factor, y0 + (ry.maximum - y0) * factor});
    event->accept();
}

bool Chart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        double x = 0.0, y = 0.0;
        if (valueAt(help->pos(), &x, &y)) {
            QToolTip::showText(help->globalPos(), QStringLiteral("x = %1\ny = %2").arg(valueText(x), valueText(y)), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace mrs::ui
