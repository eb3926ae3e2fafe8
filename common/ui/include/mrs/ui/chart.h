// Chart: a plot widget with line and point series, drawn with QPainter.
//
// It stands where the programs' windows used a chart component: series of (x, y) points
// drawn as lines or as markers, one colour and marker per series and optionally one colour
// per point, a title, axis titles, a legend, axis limits that follow the data or are fixed, a
// double-click hook, and pictures (BMP, PNG, SVG, PDF) and printouts of itself.
//
// The user can look closer without changing what the program set:
// - drag a rectangle with the left button to zoom to it (a rectangle less than 10 px wide or
//   high changes nothing);
// - drag with the right or the middle (wheel) button to pan: the limits move with the data
//   under the cursor;
// - turn the wheel with Ctrl held to zoom in or out about the point under the cursor;
// - double-click to go back to the program's limits (the automatic ones unless it fixed them),
//   then the doubleClicked hook runs; scaleAuto() goes back to automatic limits on both axes;
// - the value under the cursor is shown as a tooltip and sent as cursorValue.
// Pictures and printouts show the limits as drawn, zoomed or not. Setting limits from the
// program ends a zoom.
#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "mrs/ui/picture_save.h"

class QPainter;
class QPrinter;

namespace mrs::ui {

class Chart : public QWidget {
    Q_OBJECT
public:
    enum class SeriesKind { Line, Points };
    enum class Marker { None, Dot, Circle, Square, Star, Cross, Triangle };

    struct Point {
        double x = 0.0;
        double y = 0.0;
        QColor color;  // invalid: the series' colour
    };
    struct Series {
        SeriesKind kind = SeriesKind::Line;
        QColor color = Qt::black;
        Marker marker = Marker::None;
        int markerSize = 6;  // pixels across
        int lineWidth = 1;   // pixels
        QString legend;      // its text in the legend; empty: not in the legend
        std::vector<Point> points;
    };
    // A coloured rectangle in data coordinates, drawn under the series (the cells of a
    // section or a heat map). Neighbouring cells that share an edge in data share it in
    // pixels as well, so that a tiling of cells shows neither gaps nor overlaps at any size.
    struct Cell {
        double x0 = 0.0, x1 = 0.0;
        double y0 = 0.0, y1 = 0.0;
        QColor color;
    };
    struct Range {
        double minimum = 0.0;
        double maximum = 1.0;
        bool operator==(const Range&) const = default;
    };

    explicit Chart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setAxisTitles(const QString& bottom, const QString& left);
    QString bottomAxisTitle() const { return bottomTitle_; }
    QString leftAxisTitle() const { return leftTitle_; }

    // A new empty series; returns its index.
    int addSeries(SeriesKind kind, const QColor& color, Marker marker = Marker::None,
                  int markerSize = 6);
    void addPoint(int series, double x, double y);
    void addPoint(int series, double x, double y, const QColor& color);
    void clearSeries(int series);  // its points; the series stays
    // The legend, as the graphs of mrsinv have it: under the axis title, "legend: " and the
    // text of each series that has points, in the series' colour. A chart with a legend
    // text for any series keeps a line for it.
    void setSeriesLegend(int series, const QString& text);
    void removeAllSeries();
    int seriesCount() const { return static_cast<int>(series_.size()); }
    // The cells under the series; they count for the automatic limits as points do.
    void setCells(std::vector<Cell> cells);
    const std::vector<Cell>& cells() const { return cells_; }
    const Series& series(int index) const { return series_.at(static_cast<std::size_t>(index)); }

    // Axis limits: fixed (minimum < maximum required; others are ignored) or following the
    // data, 4 % of its span beyond it at each end. With no data an automatic axis shows 0 to 1.
    void setBottomAxisRange(double minimum, double maximum);
    void setLeftAxisRange(double minimum, double maximum);
    void setAutomaticAxes();
    bool bottomAxisAutomatic() const { return bottomAuto_; }
    bool leftAxisAutomatic() const { return leftAuto_; }
    Range bottomAxisRange() const;  // the limits as drawn (zoomed or panned by the user)
    Range leftAxisRange() const;

    // True while the user's zoom or pan replaces the program's limits.
    bool zoomed() const { return zoomed_; }
    // Ends the user's zoom or pan: the program's limits (automatic or fixed) again.
    void resetZoom();
    // The plot frame (inside the axes) in widget coordinates, at the widget's size and font.
    QRect plotRect() const;
    // The data value at a point of the widget; false outside the plot frame.
    bool valueAt(const QPoint& position, double* x, double* y) const;

    // Draws the whole chart (white background, frame, grid, series, titles) into area.
    void render(QPainter& painter, const QRect& area) const;

    // Writes a picture of the chart at its current size (at least 100 x 80 pixels).
    bool savePicture(const PictureTarget& target, std::string* error = nullptr) const;
    // Prints the chart on one page, scaled to the page with its proportions kept.
    void printOn(QPrinter& printer) const;

    QSize sizeHint() const override { return {360, 300}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

public slots:
    // "Scale auto": no zoom, and both axes follow the data.
    void scaleAuto();

signals:
    void doubleClicked();
    // The data value under the mouse as it moves over the plot frame.
    void cursorValue(double x, double y);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Where the plot frame lies in an area and the limits it shows.
    struct Frame {
        QRect plot;
        Range x;
        Range y;
    };
    enum class Drag { None, Zoom, Pan };

    Range dataRange(bool xAxis) const;
    Range programRange(bool xAxis) const;
    Frame frameFor(const QFontMetrics& fm, const QRect& area) const;
    Frame widgetFrame() const;
    void setView(const Range& x, const Range& y);
    QFont pixelFont() const;

    QString title_;
    QString bottomTitle_;
    QString leftTitle_;
    std::vector<Series> series_;
    std::vector<Cell> cells_;
    bool bottomAuto_ = true;
    bool leftAuto_ = true;
    Range bottomFixed_;
    Range leftFixed_;

    // The user's view, while zoomed_.
    bool zoomed_ = false;
    Range zoomX_;
    Range zoomY_;
    Drag drag_ = Drag::None;
    QPoint dragStart_;
    QPoint dragNow_;
    Frame dragFrame_;  // the frame and limits when the drag began
};

}  // namespace mrs::ui
