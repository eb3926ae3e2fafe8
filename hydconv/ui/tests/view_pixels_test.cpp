// The time-depth views read back from their pictures: the wetting front of HYDRUS-1D's
// 1INFILTR is drawn at the depth where the file has it, and cells of an uneven node spacing
// tile the section.
#include <QCheckBox>
#include <QImage>

#include "converter_fixture.h"
#include "mrs/hydconvui/time_depth_views.h"
#include "mrs/ui/chart.h"

namespace mrs::hyd::ui::test {
namespace {

using view::ViewKind;

// The chart's own picture, and its data-to-pixel mapping (the axis the user reads).
struct Picture {
    QImage image;
    QRect plot;
    mrs::ui::Chart::Range x, y;
    double dpr = 1;
    double column(double t) const { return (plot.left() + (t - x.minimum) / (x.maximum - x.minimum) * plot.width()) * dpr; }
    double row(double depth) const {
        return (plot.bottom() - (depth - y.minimum) / (y.maximum - y.minimum) * plot.height()) * dpr;
    }
};

Picture picture(mrs::ui::Chart* chart) {
    const QPixmap pixmap = chart->grab();
    return {pixmap.toImage().convertToFormat(QImage::Format_RGB32), chart->plotRect(),
            chart->bottomAxisRange(), chart->leftAxisRange(), pixmap.devicePixelRatio()};
}

QColor colourOf(double value, const TimeDepthView& v) {
    const view::Rgb rgb = view::scaleColour(value, v.scaleMin(), v.scaleMax());
    return {rgb.red, rgb.green, rgb.blue};
}

TEST_F(ConverterTest, WettingFrontIsDrawnAtItsDepthInTheFile) {
    start("front");
    const std::string project = copyProject("1infiltr", folder->path());
    loadHydrus(project + "/OBS_NODE.OUT");
    window->CB3D->setChecked(true);
    QTest::mouseClick(window->BDraw, Qt::LeftButton);
    TimeDepthView* hydrus = window->view(ViewKind::Hydrus);
    ASSERT_NE(hydrus, nullptr);
    const HydrusRun& run = window->run();
    const int N = run.nodeCount;

    for (const QSize size : {QSize(700, 300), QSize(360, 360), QSize(500, 900)}) {
        hydrus->resize(size);
        QCoreApplication::processEvents();
        const Picture p = picture(hydrus->ChXY);
        // The print times 1 and 2 h; the columns (step 0.5 h) start at them.
        for (int t = 1; t <= 2; ++t) {
            // The front in the file: the first node that still holds the initial water content
            // (that of the deepest node).
            int front = 0;
            while (front < N && run.theta(front, t) != run.theta(N - 1, t)) ++front;
            ASSERT_LT(front, N);
            const double frontDepth = run.nodeDepth[static_cast<std::size_t>(front)] / run.unitFactor;
            const QColor dry = colourOf(run.theta(front, t), *hydrus);
            ASSERT_NE(colourOf(run.theta(front - 1, t), *hydrus), dry);
            // Inside the column, clear of the grid line at half the time axis (1.25 h).
            const int x = static_cast<int>(p.column(run.printTimes[static_cast<std::size_t>(t)] + 0.15));
            int first = -1;
            for (int y = static_cast<int>(p.row(0)); y < p.image.height() && first < 0; ++y) {
                if (p.image.pixelColor(x, y) == dry) first = y;
            }
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << ", t = " << t
                                            << " h, front at " << frontDepth << " m");
            EXPECT_NEAR(frontDepth, -1.35 - 1.05 * (t - 1), 1e-9);  // 1.35 m and 2.40 m
            ASSERT_GE(first, 0);
            EXPECT_NEAR(first, p.row(frontDepth), 1.0);
        }
    }
}

// Nodes 1, 2.5 and 0.5 m apart: every pixel of the section belongs to a cell, at any size.
TEST_F(ConverterTest, CellsOfUnevenSpacingLeaveNoGaps) {
    start("uneven");
    HydrusRun run;
    run.timeUnit = "days";
    run.nodeCount = 5;
    run.nodeDepth = {0, -1, -3.5, -4, -7};
    run.printTimes = {0, 1, 3, 4};
    run.thetaByTime = {{0.05, 0.1, 0.15, 0.2, 0.25}, {0.3, 0.35, 0.05, 0.1, 0.15},
                       {0.2, 0.25, 0.3, 0.35, 0.05}, {0.1, 0.15, 0.2, 0.25, 0.3}};
    const view::TimeColumns columns = view::timeColumns(run.printTimes, run.nodeCount, true, 0.7);
    TFHYDRUS_3D v;
    v.setCells(view::viewCells(ViewKind::Hydrus, run, ResultSeries{}, Comparison{}, columns), run.timeUnit);
    v.show();
    for (const QSize size : {QSize(333, 217), QSize(360, 360), QSize(701, 299)}) {
        v.resize(size);
        v.refill();
        QCoreApplication::processEvents();
        const Picture p = picture(v.ChXY);
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // The section: from time 0 to the last column's end, from the surface to 3 m below the
        // deepest node (the spacing above it).
        const int x0 = static_cast<int>(std::ceil(p.column(0))), x1 = static_cast<int>(p.column(columns.count * columns.step));
        const int y0 = static_cast<int>(std::ceil(p.row(0))), y1 = static_cast<int>(p.row(-10));
        ASSERT_LT(x0 + 10, x1);
        ASSERT_LT(y0 + 10, y1);
        int background = 0;
        for (int y = y0 + 1; y < y1 - 1; ++y) {
            for (int x = x0 + 1; x < x1 - 1; ++x) {
                const QColor c = p.image.pixelColor(x, y);
                // Cells are never white; the grid lines are black.
                if (c == Qt::white || (c.red() == c.green() && c.green() == c.blue() && c != Qt::black)) {
                    ++background;
                }
            }
        }
        EXPECT_EQ(background, 0);
        // The node at 3.5 m starts its colour at 3.5 m, whatever the spacing above it.
        // In the column from 2.1 to 2.8 d (the fourth), the third node.
        const int x = static_cast<int>(p.column(2.1 + 0.2));  // clear of the grid line at 2.45 d
        const QColor third = colourOf(v.cells()[2 * static_cast<std::size_t>(columns.count) + 3].value, v);
        int first = -1;
        for (int y = y0; y < y1 && first < 0; ++y) {
            if (p.image.pixelColor(x, y) == third) first = y;
        }
        ASSERT_GE(first, 0);
        EXPECT_NEAR(first, p.row(-3.5), 1.0);
    }
}

}  // namespace
}  // namespace mrs::hyd::ui::test
