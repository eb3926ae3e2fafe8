#include "mrs/hydconvui/time_depth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd::view {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Blocks of the configuration: the ranges and the places are stored Brevant, HYDRUS,
// difference in turn.
int storedBlock(ViewKind kind) {
    switch (kind) {
        case ViewKind::Brevant: return 0;
        case ViewKind::Hydrus: return 1;
        case ViewKind::Difference: return 2;
    }
    return 0;
}

}  // namespace

void defaultScale(ViewKind kind, double& lo, double& hi) {
    const bool difference = kind == ViewKind::Difference;
    lo = difference ? kDefaultDifferenceScaleMin : kDefaultScaleMin;
    hi = difference ? kDefaultDifferenceScaleMax : kDefaultScaleMax;
}

Rgb scaleColour(double v, double lo, double hi) {
    if (lo >= hi || v <= lo) return {255, 0, 0};
    if (v >= hi) return {0, 0, 255};
    const double g = (hi - lo) / 4.0;
    const double s = 255.0 / g;
    auto channel = [](double c) { return std::clamp(truncToInt(c), 0, 255); };
    if (v < lo + g) return {255, channel(s * (v - lo)), 0};
    if (v < lo + 2 * g) return {channel(255 - s * (v - lo - g)), 255, 0};
    if (v < lo + 3 * g) return {0, 255, channel(s * (v - lo - 2 * g))};
    return {0, channel(255 - s * (v - lo - 3 * g)), 255};
}

std::string checkRanges(const ViewRanges& r) {
    if (!(r.timeMin >= 0)) return "Min. time must be >= 0";
    if (!(r.timeMax > r.timeMin)) return "Max. time must be > Min. time";
    if (!(r.depthMin <= 0)) return "Min. depth must be <= 0";
    if (!(r.depthMax < r.depthMin)) return "Max. depth must be < Min. depth";
    if (!(r.waterMin >= -1)) return "Min. water content must be >= -1";
    if (!(r.waterMin < 1)) return "Min. water content must be < 1.";
    if (!(r.waterMax > r.waterMin)) return "Max. water content must be > Min. water content";
    if (!(r.waterMax <= 1)) return "Max. water content must be <= 1.";
    return {};
}

ViewRanges storedRanges(const ConverterSettings& s, ViewKind kind) {
    const std::size_t b = at(6 * storedBlock(kind));
    const auto& e = s.editorRanges;
    return {e[b], e[b + 1], e[b + 2], e[b + 3], e[b + 4], e[b + 5]};
}

void storeRanges(ConverterSettings& s, ViewKind kind, const ViewRanges& r) {
    const std::size_t b = at(6 * storedBlock(kind));
    auto& e = s.editorRanges;
    e[b] = r.timeMin;
    e[b + 1] = r.timeMax;
    e[b + 2] = r.depthMin;
    e[b + 3] = r.depthMax;
    e[b + 4] = r.waterMin;
    e[b + 5] = r.waterMax;
}

TimeColumns timeColumns(const std::vector<double>& times, int nodeCount, bool editor,
                        double fieldStep) {
    TimeColumns c;
    if (times.empty() || nodeCount <= 0) return c;
    const double last = times.back();
    const double automatic = last / nodeCount;
    if (!editor) {
        c.count = nodeCount;
        c.step = automatic;
        return c;
    }
    double step = fieldStep;
    if (step <= 0) {
        step = automatic;
        double smallest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double d = times[i] - times[i - 1];
            if (d > 0) smallest = std::min(smallest, d);
        }
        if (smallest <= step) step = smallest;
        if (step < 0.5) step = 0.5;
    }
    c.step = step;
    const double columns = std::floor(last / step + 0.5) + 1;
    if (columns > kMaxTimeColumns) {
        // More columns than any screen shows would only take time and memory.
        c.raised = true;
        c.askedStep = step;
        c.step = last / (kMaxTimeColumns - 1);
        c.count = kMaxTimeColumns;
        return c;
    }
    c.count = columns > 0 ? truncToInt(columns) : 0;
    return c;
}

std::string raisedStepNote(const TimeColumns& columns) {
    if (!columns.raised) return {};
    return formatC("Time step %.4g raised to %.4g: at most %d time columns", columns.askedStep,
                   columns.step, kMaxTimeColumns);
}

void automaticScale(const std::vector<double>& values, double lowest, double highest, double& lo,
                    double& hi) {
    bool anyLow = false, anyHigh = false;
    double newLo = 0, newHi = 0;
    for (double v : values) {
        if (v >= lowest && (!anyLow || v < newLo)) {
            newLo = v;
            anyLow = true;
        }
        if (v <= highest && (!anyHigh || v > newHi)) {
            newHi = v;
            anyHigh = true;
        }
    }
    if (anyLow) lo = newLo;
    if (anyHigh) hi = newHi;
}

std::vector<double> hydrusValues(const HydrusRun& run) {
    std::vector<double> v;
    for (int t = 0; t < run.printTimeCount(); ++t) {
        for (int j = 0; j < run.nodeCount; ++j) v.push_back(run.theta(j, t));
    }
    return v;
}

std::vector<double> brevantValues(const ResultSeries& series) {
    std::vector<double> v;
    for (int i = 0; i < series.count && at(i) < series.layers.size(); ++i) {
        const LayeredModel& m = series.layers[at(i)];
        if (m.count > 40) continue;
        for (int k = 0; k < m.count; ++k) v.push_back(m.water[at(k)]);
    }
    return v;
}

std::vector<double> differenceValues(const Comparison& comparison) {
    std::vector<double> v;
    for (const std::vector<double>& node : comparison.difference) v.insert(v.end(), node.begin(), node.end());
    return v;
}

namespace {

bool usableSeries(const std::vector<double>& times) { return times.size() >= 3 && strictlyIncreasing(times); }

}  // namespace

std::vector<Cell> viewCells(ViewKind kind, const HydrusRun& run, const ResultSeries& series,
                            const Comparison& comparison, const TimeColumns& columns) {
    std::vector<Cell> cells;
    const int N = run.nodeCount;
    if (N < 3 || at(N) > run.nodeDepth.size()) return cells;
    for (int j = 1; j < N; ++j) {
        if (!(run.nodeDepth[at(j)] < run.nodeDepth[at(j - 1)])) return cells;
    }
    const std::vector<double> resultTimes(series.times.begin(),
                                          series.times.begin() + std::min<std::ptrdiff_t>(
                                              series.count, static_cast<std::ptrdiff_t>(series.times.size())));
    const bool needHydrus = kind != ViewKind::Brevant;
    const bool needBrevant = kind != ViewKind::Hydrus;
    if (needHydrus && !usableSeries(run.printTimes)) return cells;
    if (needBrevant && (!usableSeries(resultTimes) || comparison.mrsAtNode.size() < at(N))) return cells;

    cells.reserve(at(N) * at(std::max(columns.count, 0)));
    std::vector<double> theta(at(run.printTimeCount()));
    for (int j = 0; j < N; ++j) {
        for (int t = 0; t < run.printTimeCount(); ++t) theta[at(t)] = run.theta(j, t);
        std::vector<double> mrs;
        if (needBrevant) {
            const std::vector<double>& m = comparison.mrsAtNode[at(j)];
            mrs.assign(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), resultTimes.size())));
        }
        // The node's own depth interval: down to the next node; the deepest node reaches as
        // far below itself as the node above it lies above.
        const double depth = run.nodeDepth[at(j)] / run.unitFactor;
        const double above = run.nodeDepth[at(j > 0 ? j - 1 : 0)] / run.unitFactor;
        const double below = j + 1 < N ? run.nodeDepth[at(j + 1)] / run.unitFactor : depth - (above - depth);
        for (int c = 0; c < columns.count; ++c) {
            const double x = c * columns.step;
            double value = 0;
            switch (kind) {
                case ViewKind::Hydrus: value = interpolateIncreasing(run.printTimes, theta, x); break;
                case ViewKind::Brevant: value = interpolateIncreasing(resultTimes, mrs, x); break;
                case ViewKind::Difference:
                    value = interpolateIncreasing(run.printTimes, theta, x) -
                            interpolateIncreasing(resultTimes, mrs, x);
                    break;
            }
            cells.push_back({x, depth, value, (c + 1) * columns.step, below});
        }
    }
    return cells;
}

void observationWindowPlace(int k, bool cascade, int mainTop, int mainRight, int mainHeight,
                            int& left, int& top) {
    if (cascade) {
        top = mainTop + 35 * k + 40;
        left = mainRight + 20 * k;
        return;
    }
    const int row = k < 3 ? 0 : k < 6 ? 1 : 2;
    const int column = k < 6 ? k % 3 : k - 6;
    top = mainTop + (row == 0 ? 0 : row == 1 ? mainHeight / 2 : mainHeight);
    left = mainRight + column * (mainHeight / 2);
}

std::array<int, 15> automaticLayout(int mainLeft, int mainBottom, int mainRight, int screenHeight,
                                    double sh, double sw) {
    std::array<int, 15> p{};
    const int height = truncToInt(360 * sw);
    const int width = truncToInt(360 * sh);
    const int hydrusTop = truncToInt(screenHeight - 420 * sw);
    storeEditorPlace(p, mainLeft, mainBottom);
    storeViewPlace(p, ViewKind::Hydrus, {mainRight, hydrusTop, width, height});
    storeViewPlace(p, ViewKind::Brevant, {mainRight + width, hydrusTop, width, height});
    storeViewPlace(p, ViewKind::Difference,
                   {mainRight, truncToInt(screenHeight - 780 * sw), width, height});
    p[0] = 0;
    return p;
}

Placement editorPlace(const std::array<int, 15>& p) { return {p[2], p[1], 0, 0}; }

Placement viewPlace(const std::array<int, 15>& p, ViewKind kind) {
    const std::size_t b = at(3 + 4 * storedBlock(kind));
    return {p[b + 1], p[b], p[b + 3], p[b + 2]};
}

void storeViewPlace(std::array<int, 15>& p, ViewKind kind, const Placement& place) {
    const std::size_t b = at(3 + 4 * storedBlock(kind));
    p[b] = place.top;
    p[b + 1] = place.left;
    p[b + 2] = place.height;
    p[b + 3] = place.width;
}

void storeEditorPlace(std::array<int, 15>& p, int left, int top) {
    p[1] = top;
    p[2] = left;
}

}  // namespace mrs::hyd::view
