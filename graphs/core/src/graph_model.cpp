#include "mrs/graphs/graph_model.h"

#include <algorithm>

namespace mrs::graphs {
namespace {

StoredLimits limitsOf(const GraphKind& k) {
    return {k.view.xmin,   k.view.xmax,   k.view.ymin,   k.view.ymax,
            k.memory.xmin, k.memory.xmax, k.memory.ymin, k.memory.ymax};
}

void setLimits(GraphKind& k, const StoredLimits& s) {
    k.view = {s.xmin, s.xmax, s.ymin, s.ymax};
    k.memory = {s.memXmin, s.memXmax, s.memYmin, s.memYmax};
}

// What focusing a graph window does to the model: it becomes the current window, its
// limits are restored into the kinds and its kind becomes the current kind.
void activateWindow(GraphModel& m, int w) {
    m.layout.currentWindow = w;
    restoreWindowLimits(m, w);
    m.layout.currentKind = m.slot(w).kind;
}

}  // namespace

GraphLayout::GraphLayout() {
    for (int k = 0; k < kKindCount; ++k) {
        rollFlags[static_cast<std::size_t>(k)] = kindMenuItem(k).defaultRoll ? 1 : 0;
    }
    defaultRollFlags = rollFlags;
}

bool isValidWindow(int window) { return window >= 1 && window <= kMaxWindows; }

GraphModel::GraphModel() { resetGraphKinds(*this); }

void resetGraphKinds(GraphModel& m) {
    for (int k = 0; k < kKindCount; ++k) m.kind(k) = resetKind(k);
}

void clearKindData(GraphModel& m, int kind) {
    if (m.layout.windowCount <= 0 || !isValidKind(kind)) return;
    GraphKind& g = m.kind(kind);
    std::fill(g.x.begin(), g.x.end(), 0.0f);
    std::fill(g.y.begin(), g.y.end(), 0.0f);
    std::fill(g.baselines.begin(), g.baselines.end(), 0.0f);
}

bool setKindCurve(GraphModel& m, int kind, int count, int curve, std::span<const float> x,
                  std::span<const float> y, float baseline) {
    if (!isValidKind(kind)) return false;
    GraphKind& g = m.kind(kind);
    if (count < 0 || count > g.capacity || curve < 0 || curve >= g.curveCount) return false;
    const auto n = static_cast<std::size_t>(count);
    if (x.size() < n || y.size() < n) return false;
    if (m.layout.windowCount <= 0) return true;  // nothing to show the data in
    g.pointCount = count;
    g.baselines[static_cast<std::size_t>(curve)] = baseline;
    std::copy_n(x.begin(), n, g.x.begin());
    std::copy_n(y.begin(), n, g.y.begin() + static_cast<std::ptrdiff_t>(curve * g.capacity));
    return true;
}

bool setKindCurveCount(GraphModel& m, int kind, int count) {
    if (!isValidKind(kind)) return false;
    GraphKind& g = m.kind(kind);
    if (count < 0 || count > g.curveRows()) return false;
    g.curveCount = count;
    return true;
}

void storeWindowLimits(GraphModel& m, int window) {
    if (!isValidWindow(window)) return;
    for (int k = 0; k < kKindCount; ++k) {
        m.slot(window).limits[static_cast<std::size_t>(k)] = limitsOf(m.kind(k));
    }
}

void storeKindLimits(GraphModel& m, int window, int kind) {
    if (!isValidWindow(window) || !isValidKind(kind)) return;
    m.slot(window).limits[static_cast<std::size_t>(kind)] = limitsOf(m.kind(kind));
}

void restoreWindowLimits(GraphModel& m, int window) {
    if (!isValidWindow(window)) return;
    for (int k = 0; k < kKindCount; ++k) {
        setLimits(m.kind(k), m.slot(window).limits[static_cast<std::size_t>(k)]);
    }
}

void moveWindowState(GraphModel& m, int from, int to) {
    if (!isValidWindow(from) || !isValidWindow(to)) return;
    m.slot(to) = m.slot(from);
}

void recordWindowRects(GraphModel& m, std::span<const WindowRect> bounds) {
    const int n = std::min(m.layout.windowCount, static_cast<int>(bounds.size()));
    for (int i = 1; i <= n && i <= kMaxWindows; ++i) {
        m.slot(i).rect = bounds[static_cast<std::size_t>(i - 1)];
    }
}

void applyLayout(GraphModel& m, int controlBarStateRead) {
    GraphLayout& l = m.layout;
    if (l.windowCount < 0 || l.windowCount > kMaxWindows) l.windowCount = 0;
    const int n = l.windowCount;
    if (n == 0) return;
    // Creating window n, the first one: control bar, kinds reset, kind 0 current.
    if (controlBarStateRead > 0) l.controlBarState = kBarFromLayout;
    resetGraphKinds(m);
    l.currentKind = 0;
    l.currentWindow = 1;  // windows are created from n down to 1, each becoming current
    for (int i = 1; i <= n; ++i) restoreWindowLimits(m, i);
    for (int i = n; i >= 1; --i) activateWindow(m, i);
}

std::array<WindowRect, 6> defaultWindowRects(int screenWidth, int screenHeight) {
    const int width = (screenWidth - 95) / 3;
    const int height = (screenHeight - 65) / 2;
    std::array<WindowRect, 6> rects{};
    int left = 5;
    int top = 35;
    for (int j = 6, c = 0; j >= 1; --j, ++c) {
        rects[static_cast<std::size_t>(j - 1)] = {left, top, width, height};
        if (c % 2 == 0) {
            top += height;
        } else {
            top -= height;
            left += width;
        }
    }
    return rects;
}

void applyDefaultConfiguration(GraphModel& m, int screenWidth, int screenHeight) {
    GraphLayout& l = m.layout;
    l.windowCount = 0;
    l.controlBarState = kBarClosed;
    l.rollFlags = l.defaultRollFlags;
    l.windowCount = 6;
    l.controlBarState = kBarFromLayout;
    resetGraphKinds(m);
    l.currentKind = 0;
    l.currentWindow = 1;
    for (int i = 1; i <= 6; ++i) storeWindowLimits(m, i);
    const std::array<WindowRect, 6> rects = defaultWindowRects(screenWidth, screenHeight);
    for (int j = 6; j >= 1; --j) {
        activateWindow(m, j);
        GraphWindowState& s = m.slot(j);
        s.rect = rects[static_cast<std::size_t>(j - 1)];
        s.autoFlag = true;
        s.kind = kDefaultWindowKinds[static_cast<std::size_t>(j - 1)];
    }
    // Window 1 was focused last; its kind is the current kind.
    l.currentKind = m.slot(1).kind;
}

}  // namespace mrs::graphs
