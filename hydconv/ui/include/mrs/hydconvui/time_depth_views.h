// The time-depth sections of water content: the HYDRUS profiles (TFHYDRUS_3D), the MRS
// results at the HYDRUS nodes (TFBrevant_3D, "Brevant data") and their difference
// (TFDif_w3D). Each shows coloured cells over time and depth in the chart ChXY, each cell
// covering its own time step and node interval, with three grid lines at a quarter, a half
// and three quarters of each axis.
#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "mrs/hydconvui/time_depth.h"

namespace mrs::ui {
class Chart;
}

namespace mrs::hyd::ui {

class TimeDepthView : public QWidget {
    Q_OBJECT
public:
    TimeDepthView(view::ViewKind kind, const QString& objectName, const QString& caption,
                  QWidget* parent = nullptr);

    view::ViewKind kind() const { return kind_; }

    // The cells to show and the time unit.
    void setCells(std::vector<view::Cell> cells, const std::string& timeUnit);
    void setScale(double lo, double hi);
    // Fixed axes (time from minimum to maximum, depth from the maximum depth at the bottom to
    // the minimum at the top), or nullopt for axes that follow the cells.
    void setRanges(const std::optional<view::ViewRanges>& ranges);
    double scaleMin() const { return lo_; }
    double scaleMax() const { return hi_; }
    const std::vector<view::Cell>& cells() const { return cells_; }

    // Draws the cells and the grid lines again.
    void refill();

    mrs::ui::Chart* ChXY = nullptr;

signals:
    // A double click: the owner restores automatic axes and scale and refills.
    void automaticRequested();

private:
    view::ViewKind kind_;
    std::vector<view::Cell> cells_;
    double lo_ = view::kDefaultScaleMin;
    double hi_ = view::kDefaultScaleMax;
    std::optional<view::ViewRanges> ranges_;
};

class TFHYDRUS_3D : public TimeDepthView {
    Q_OBJECT
public:
    explicit TFHYDRUS_3D(QWidget* parent = nullptr);
};

class TFBrevant_3D : public TimeDepthView {
    Q_OBJECT
public:
    explicit TFBrevant_3D(QWidget* parent = nullptr);
};

class TFDif_w3D : public TimeDepthView {
    Q_OBJECT
public:
    explicit TFDif_w3D(QWidget* parent = nullptr);
};

}  // namespace mrs::hyd::ui
