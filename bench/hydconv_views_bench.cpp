// The time-depth views of a long simulation: 4096 print times of a 256-node profile, drawn
// in the most columns a view takes (1000). The cells are filled with the bisection of
// interpolateIncreasing; "LinearScan" fills the same cells with interpolateSeries, the scan
// over all print times per value that the views used before. "Picture" draws the cells of
// one view into a 700 x 300 chart.
//   build/bench/hydconv_views_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "mrs/hydconvui/time_depth.h"
#include "mrs/ui/chart.h"

using namespace mrs;
using namespace mrs::hyd;

namespace {

constexpr int kNodes = 256;
constexpr int kPrintTimes = 4096;

const HydrusRun& longRun() {
    static const HydrusRun run = [] {
        HydrusRun r;
        r.timeUnit = "min";
        r.unitFactor = 100;
        r.nodeCount = kNodes;
        for (int j = 0; j < kNodes; ++j) r.nodeDepth.push_back(-2.0 * j);
        for (int t = 0; t < kPrintTimes; ++t) {
            r.printTimes.push_back(9.0 * t);
            std::vector<double> theta;
            for (int j = 0; j < kNodes; ++j) {
                theta.push_back(0.1 + 0.3 / (1 + std::exp((j - 0.05 * t) / 4.0)));
            }
            r.thetaByTime.push_back(theta);
        }
        return r;
    }();
    return run;
}

view::TimeColumns mostColumns() {
    // A step of 0.3 min, as kept from a project of hours, raised to the bound.
    return view::timeColumns(longRun().printTimes, kNodes, true, 0.3);
}

void Bisection(benchmark::State& state) {
    const view::TimeColumns columns = mostColumns();
    for (auto _ : state) {
        benchmark::DoNotOptimize(view::viewCells(view::ViewKind::Hydrus, longRun(), ResultSeries{}, Comparison{}, columns));
    }
    state.counters["cells"] = static_cast<double>(columns.count) * kNodes;
}
BENCHMARK(Bisection)->Unit(benchmark::kMillisecond);

void LinearScan(benchmark::State& state) {
    const view::TimeColumns columns = mostColumns();
    const HydrusRun& run = longRun();
    for (auto _ : state) {
        std::vector<view::Cell> cells;
        std::vector<double> theta(kPrintTimes);
        for (int j = 0; j < kNodes; ++j) {
            for (int t = 0; t < kPrintTimes; ++t) theta[static_cast<std::size_t>(t)] = run.theta(j, t);
            for (int c = 0; c < columns.count; ++c) {
                const double x = c * columns.step;
                cells.push_back({x, run.nodeDepth[static_cast<std::size_t>(j)] / 100,
                                 interpolateSeries(run.printTimes, theta, x), x + columns.step, 0});
            }
        }
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(LinearScan)->Unit(benchmark::kMillisecond);

void Picture(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "hydconv_views_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    const view::TimeColumns columns = mostColumns();
    std::vector<mrs::ui::Chart::Cell> cells;
    for (const view::Cell& c : view::viewCells(view::ViewKind::Hydrus, longRun(), ResultSeries{}, Comparison{}, columns)) {
        const view::Rgb rgb = view::scaleColour(c.value, 0, 0.4);
        cells.push_back({c.time, c.timeEnd, c.depthBottomM, c.depthM, QColor(rgb.red, rgb.green, rgb.blue)});
    }
    mrs::ui::Chart chart;
    chart.resize(700, 300);
    chart.setCells(cells);
    QImage image(700, 300, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart.render(painter, image.rect());
    }
}
BENCHMARK(Picture)->Unit(benchmark::kMillisecond);

}  // namespace
