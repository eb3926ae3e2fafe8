#include "mrs/hydconvui/time_depth_views.h"

#include <algorithm>
#include <cmath>

#include <QVBoxLayout>

#include "mrs/ui/chart.h"

namespace mrs::hyd::ui {

using mrs::ui::Chart;

TimeDepthView::TimeDepthView(view::ViewKind kind, const QString& objectName, const QString& caption,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), kind_(kind) {
    view::defaultScale(kind, lo_, hi_);
    setObjectName(objectName);
    setWindowTitle(caption);
    ChXY = new Chart(this);
    ChXY->setObjectName(QStringLiteral("ChXY"));
    ChXY->setToolTip(QStringLiteral("Double click for automatic scaling"));
    ChXY->setAxisTitles(QStringLiteral("Time"), QStringLiteral("Depth (m)"));
    connect(ChXY, &Chart::doubleClicked, this, &TimeDepthView::automaticRequested);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ChXY, 1);
    resize(360, 360);
}

void TimeDepthView::setCells(std::vector<view::Cell> cells, const std::string& timeUnit) {
    cells_ = std::move(cells);
    ChXY->setAxisTitles(QString::fromStdString("Time (" + timeUnit + ")"), QStringLiteral("Depth (m)"));
}

void TimeDepthView::setScale(double lo, double hi) {
    lo_ = lo;
    hi_ = hi;
}

void TimeDepthView::setRanges(const std::optional<view::ViewRanges>& ranges) {
    ranges_ = ranges;
    if (ranges) {
        ChXY->setBottomAxisRange(ranges->timeMin, ranges->timeMax);
        ChXY->setLeftAxisRange(ranges->depthMax, ranges->depthMin);
    } else {
        ChXY->setAutomaticAxes();
    }
}

void TimeDepthView::refill() {
    ChXY->removeAllSeries();
    ChXY->setCells({});
    if (cells_.empty()) return;
    double t0 = cells_.front().time, t1 = t0, d0 = cells_.front().depthM, d1 = d0;
    std::vector<Chart::Cell> drawn;
    drawn.reserve(cells_.size());
    for (const view::Cell& c : cells_) {
        t0 = std::min(t0, c.time);
        t1 = std::max(t1, c.timeEnd);
        d0 = std::min(d0, c.depthBottomM);
        d1 = std::max(d1, c.depthM);
        const view::Rgb rgb = view::scaleColour(c.value, lo_, hi_);
        drawn.push_back({c.time, c.timeEnd, c.depthBottomM, c.depthM, QColor(rgb.red, rgb.green, rgb.blue)});
    }
    ChXY->setCells(std::move(drawn));
    if (ranges_) {
        t0 = ranges_->timeMin;
        t1 = ranges_->timeMax;
        d0 = ranges_->depthMax;
        d1 = ranges_->depthMin;
    }
    // Grid lines at 25, 50 and 75 % of each axis.
    for (double f : {0.25, 0.5, 0.75}) {
        const int v = ChXY->addSeries(Chart::SeriesKind::Line, Qt::black);
        const double t = t0 + f * (t1 - t0);
        ChXY->addPoint(v, t, d0);
        ChXY->addPoint(v, t, d1);
        const int h = ChXY->addSeries(Chart::SeriesKind::Line, Qt::black);
        const double d = d0 + f * (d1 - d0);
        ChXY->addPoint(h, t0, d);
        ChXY->addPoint(h, t1, d);
    }
}

TFHYDRUS_3D::TFHYDRUS_3D(QWidget* parent)
    : TimeDepthView(view::ViewKind::Hydrus, QStringLiteral("TFHYDRUS_3D"), QStringLiteral("HYDRUS data"),
                    parent) {}

TFBrevant_3D::TFBrevant_3D(QWidget* parent)
    : TimeDepthView(view::ViewKind::Brevant, QStringLiteral("TFBrevant_3D"), QStringLiteral("Brevant data"),
                    parent) {}

TFDif_w3D::TFDif_w3D(QWidget* parent)
    : TimeDepthView(view::ViewKind::Difference, QStringLiteral("TFDif_w3D"),
                    QStringLiteral("Difference HYDRUS - Brevant"), parent) {}

}  // namespace mrs::hyd::ui
