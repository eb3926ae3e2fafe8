// Chart: a plot widget with line and point series, drawn with QPainter.
//
// It stands where the programs' windows used a chart component: series of (x, y) points
// drawn as lines or as markers, one colour and marker per series and optionally one colour
// per point, a title, axis titles, axis limits that follow the data or are fixed, a
// double-click hook, and pictures (BMP, PNG, SVG, PDF) and printouts of itself.
#pragma once

#include <string>
#include <vector>

#include <QColor>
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
        std::vector<Point> points;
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
    void removeAllSeries();
    int seriesCount() const { return static_cast<int>(series_.size()); }
    const Series& series(int index) const { return series_.at(static_cast<std::size_t>(index)); }

    // Axis limits: fixed (minimum < maximum required; others are ignored) or following the
    // data, 4 % of its span beyond it at each end. With no data an automatic axis shows 0 to 1.
    void setBottomAxisRange(double minimum, double maximum);
    void setLeftAxisRange(double minimum, double maximum);
    void setAutomaticAxes();
    bool bottomAxisAutomatic() const { return bottomAuto_; }
    bool leftAxisAutomatic() const { return leftAuto_; }
    Range bottomAxisRange() const;  // the limits as drawn
    Range leftAxisRange() const;

    // Draws the whole chart (white background, frame, grid, series, titles) into area.
    void render(QPainter& painter, const QRect& area) const;

    // Writes a picture of the chart at its current size (at least 100 x 80 pixels).
    bool savePicture(const PictureTarget& target, std::string* error = nullptr) const;
    // Prints the chart on one page, scaled to the page with its proportions kept.
    void printOn(QPrinter& printer) const;

    QSize sizeHint() const override { return {360, 300}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Range dataRange(bool xAxis) const;
    QFont pixelFont() const;

    QString title_;
    QString bottomTitle_;
    QString leftTitle_;
    std::vector<Series> series_;
    bool bottomAuto_ = true;
    bool leftAuto_ = true;
    Range bottomFixed_;
    Range leftFixed_;
};

}  // namespace mrs::ui
