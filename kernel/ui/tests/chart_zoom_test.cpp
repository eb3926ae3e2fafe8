// Looking closer at a chart: a dragged rectangle zooms to it, a short drag does nothing, a
// double-click and "Scale auto" bring the limits back, the right and middle buttons pan by the
// dragged amount, Ctrl + wheel zooms about the cursor, and the value under the cursor is shown.
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "mrs/ui/chart.h"

namespace {

using mrs::ui::Chart;

class ChartZoom : public ::testing::Test {
protected:
    ChartZoom() {
        chart.resize(400, 300);
        const int line = chart.addSeries(Chart::SeriesKind::Line, Qt::black);
        chart.addPoint(line, 0, 0);
        chart.addPoint(line, 100, 50);
        chart.show();
        automaticX = chart.bottomAxisRange();
        automaticY = chart.leftAxisRange();
    }

    // A drag with one button held, as the mouse does it: press, moves on the way, release.
    void drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(&chart, button, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i) {
            const QPointF at = from + (to - from) * (i / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
            QApplication::sendEvent(&chart, &move);
        }
        QTest::mouseRelease(&chart, button, Qt::NoModifier, to);
    }

    void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, chart.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &event);
    }

    // The value at a pixel by the linear scale of the frame: the frame's left and bottom edges
    // are the lower limits, its width and height the spans.
    static double xOf(const QRect& plot, const Chart::Range& r, int px) {
        return r.minimum + (px - plot.left()) * (r.maximum - r.minimum) / plot.width();
    }
    static double yOf(const QRect& plot, const Chart::Range& r, int py) {
        return r.minimum + (plot.bottom() - py) * (r.maximum - r.minimum) / plot.height();
    }

    Chart chart;
    Chart::Range automaticX;
    Chart::Range automaticY;
};

TEST_F(ChartZoom, TheValueUnderTheCursorIsWhereTheChartDrawsIt) {
    // A lone red marker at (30, 20): the pixel it is drawn on reads back as about that value.
    chart.removeAllSeries();
    const int dots = chart.addSeries(Chart::SeriesKind::Points, Qt::red, Chart::Marker::Dot, 3);
    chart.addPoint(dots, 30, 20);
    chart.setBottomAxisRange(0, 100);
    chart.setLeftAxisRange(0, 50);
    QImage image(chart.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(chart.font());
    chart.render(painter, image.rect());
    painter.end();
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) sx += x, sy += y, ++n;
        }
    }
    ASSERT_GT(n, 0);
    double x = 0, y = 0;
    ASSERT_TRUE(chart.valueAt(QPoint(int(std::lround(sx / n)), int(std::lround(sy / n))), &x, &y));
    const QRect plot = chart.plotRect();
    EXPECT_NEAR(x, 30, 1.5 * 100.0 / plot.width()) << "within a pixel and a half";
    EXPECT_NEAR(y, 20, 1.5 * 50.0 / plot.height());
    EXPECT_FALSE(chart.valueAt(plot.topLeft() - QPoint(2, 2), &x, &y)) << "outside the frame";
}

TEST_F(ChartZoom, ADraggedRectangleBecomesTheLimitsAndAShortDragDoesNothing) {
    const QRect plot = chart.plotRect();
    const QPoint a = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 5);
    const QPoint b = plot.topLeft() + QPoint(plot.width() * 3 / 5, plot.height() * 2 / 3);
    // Dragged from the lower right to the upper left: the same rectangle.
    drag(Qt::LeftButton, b, a);
    ASSERT_TRUE(chart.zoomed());
    EXPECT_NEAR(chart.bottomAxisRange().minimum, xOf(plot, automaticX, a.x()), 1e-9);
    EXPECT_NEAR(chart.bottomAxisRange().maximum, xOf(plot, automaticX, b.x()), 1e-9);
    EXPECT_NEAR(chart.leftAxisRange().minimum, yOf(plot, automaticY, b.y()), 1e-9);
    EXPECT_NEAR(chart.leftAxisRange().maximum, yOf(plot, automaticY, a.y()), 1e-9);
    EXPECT_TRUE(chart.bottomAxisAutomatic()) << "the program's setting is kept for later";

    // Fewer than 10 px in either direction: a click, not a zoom.
    const Chart::Range zoomedX = chart.bottomAxisRange();
    const Chart::Range zoomedY = chart.leftAxisRange();
    const QPoint c = plot.center();
    for (QPoint d : {QPoint(9, 80), QPoint(80, 9), QPoint(-9, -9), QPoint(0, 0)}) {
        drag(Qt::LeftButton, c, c + d);
        EXPECT_EQ(chart.bottomAxisRange(), zoomedX) << d.x() << ", " << d.y();
        EXPECT_EQ(chart.leftAxisRange(), zoomedY) << d.x() << ", " << d.y();
    }
}

TEST_F(ChartZoom, DoubleClickAndScaleAutoBringTheLimitsBack) {
    QSignalSpy hook(&chart, &Chart::doubleClicked);
    const QRect plot = chart.plotRect();
    drag(Qt::LeftButton, plot.topLeft() + QPoint(20, 20), plot.center());
    ASSERT_TRUE(chart.zoomed());
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, plot.center());
    EXPECT_FALSE(chart.zoomed());
    EXPECT_EQ(chart.bottomAxisRange(), automaticX);
    EXPECT_EQ(chart.leftAxisRange(), automaticY);
    EXPECT_EQ(hook.count(), 1) << "the window's own double-click step runs too";

    // Fixed limits set by the program, then a zoom: "Scale auto" makes both axes follow the
    // data again (4 % of the span beyond it: -4 .. 104 and -2 .. 52).
    chart.setBottomAxisRange(10, 20);
    chart.setLeftAxisRange(10, 20);
    drag(Qt::LeftButton, plot.topLeft() + QPoint(20, 20), plot.center());
    ASSERT_TRUE(chart.zoomed());
    chart.scaleAuto();
    EXPECT_FALSE(chart.zoomed());
    EXPECT_NEAR(chart.bottomAxisRange().minimum, -4, 1e-12);
    EXPECT_NEAR(chart.bottomAxisRange().maximum, 104, 1e-12);
    EXPECT_NEAR(chart.leftAxisRange().minimum, -2, 1e-12);
    EXPECT_NEAR(chart.leftAxisRange().maximum, 52, 1e-12);

    // Limits set by the program end a zoom.
    drag(Qt::LeftButton, plot.topLeft() + QPoint(20, 20), plot.center());
    chart.setBottomAxisRange(1, 2);
    EXPECT_FALSE(chart.zoomed());
    EXPECT_EQ(chart.bottomAxisRange(), (Chart::Range{1, 2}));
}

TEST_F(ChartZoom, RightAndMiddleButtonsPanByTheDraggedAmount) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        chart.scaleAuto();
        const QRect plot = chart.plotRect();
        const Chart::Range x0 = chart.bottomAxisRange();
        const Chart::Range y0 = chart.leftAxisRange();
        // 60 px to the right and 40 px up: the data follows the cursor, so the limits go
        // 60 px worth down in x and 40 px worth down in y.
        drag(button, plot.center(), plot.center() + QPoint(60, -40));
        const double dx = 60.0 * (x0.maximum - x0.minimum) / plot.width();
        const double dy = 40.0 * (y0.maximum - y0.minimum) / plot.height();
        EXPECT_NEAR(chart.bottomAxisRange().minimum, x0.minimum - dx, 1e-9) << button;
        EXPECT_NEAR(chart.bottomAxisRange().maximum, x0.maximum - dx, 1e-9) << button;
        EXPECT_NEAR(chart.leftAxisRange().minimum, y0.minimum - dy, 1e-9) << button;
        EXPECT_NEAR(chart.leftAxisRange().maximum, y0.maximum - dy, 1e-9) << button;
    }
}

TEST_F(ChartZoom, CtrlWheelZoomsAboutTheCursorAndThePlainWheelIsLeftAlone) {
    const QRect plot = chart.plotRect();
    const QPoint at = plot.topLeft() + QPoint(plot.width() / 3, plot.height() / 4);
    double x0 = 0, y0 = 0;
    ASSERT_TRUE(chart.valueAt(at, &x0, &y0));
    wheel(at, 120, Qt::NoModifier);
    EXPECT_FALSE(chart.zoomed());
    wheel(at, 240, Qt::ControlModifier);  // two steps in: the spans shrink to 0.8^2
    ASSERT_TRUE(chart.zoomed());
    const Chart::Range x = chart.bottomAxisRange();
    EXPECT_NEAR(x.maximum - x.minimum, 0.64 * (automaticX.maximum - automaticX.minimum), 1e-9);
    // The value under the cursor stays: it divides the new limits as it divided the old.
    EXPECT_NEAR((x0 - x.minimum) / (x.maximum - x.minimum),
                (x0 - automaticX.minimum) / (automaticX.maximum - automaticX.minimum), 1e-12);
    const Chart::Range y = chart.leftAxisRange();
    EXPECT_NEAR((y0 - y.minimum) / (y.maximum - y.minimum),
                (y0 - automaticY.minimum) / (automaticY.maximum - automaticY.minimum), 1e-12);
    // And back out: the spans as before; the limits within a few pixels' worth, as the frame
    // moves a little with the width of the tick labels.
    wheel(at, -240, Qt::ControlModifier);
    const Chart::Range back = chart.bottomAxisRange();
    EXPECT_NEAR(back.maximum - back.minimum, automaticX.maximum - automaticX.minimum, 1e-9);
    EXPECT_NEAR(back.minimum, automaticX.minimum, 3 * (automaticX.maximum - automaticX.minimum) / plot.width());
}

TEST_F(ChartZoom, TheValueUnderTheCursorIsSentAndShownAsATooltip) {
    QSignalSpy values(&chart, &Chart::cursorValue);
    chart.setBottomAxisRange(0, 100);
    chart.setLeftAxisRange(0, 50);
    const QRect plot = chart.plotRect();
    const QPoint at(plot.left() + plot.width() / 2, plot.bottom() - plot.height() / 4);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), chart.mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    ASSERT_EQ(values.count(), 1);
    EXPECT_NEAR(values.at(0).at(0).toDouble(), xOf(plot, {0, 100}, at.x()), 1e-9);
    EXPECT_NEAR(values.at(0).at(1).toDouble(), yOf(plot, {0, 50}, at.y()), 1e-9);

    QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &help);
    const QString expected = QStringLiteral("x = %1\ny = %2")
                                 .arg(QString::number(xOf(plot, {0, 100}, at.x()), 'g', 6),
                                      QString::number(yOf(plot, {0, 50}, at.y()), 'g', 6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), expected);
    QToolTip::hideText();
}

}  // namespace
