// The graph layout of the inversion program and the operations on kinds and windows: up to
// 20 graph windows, each showing one kind with limits of its own, although the kinds hold a
// single set of limit fields. A window's limits live in its slot; they are copied into the
// kinds before the window is drawn or acted on and copied back afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mrs/graphs/draw_target.h"
#include "mrs/graphs/graph_kind.h"

namespace mrs::graphs {

inline constexpr int kMaxWindows = 20;

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The eight limits a window keeps per kind, in the order of the layout file.
struct StoredLimits {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    float memXmin = 0, memXmax = 0, memYmin = 0, memYmax = 0;
};

struct GraphWindowState {
    int kind = 0;           // 0 .. 26
    bool autoFlag = false;  // limits follow the data on every drawing while the control bar is open
    WindowRect rect;        // screen pixels
    std::array<StoredLimits, kKindCount> limits{};
};

enum ControlBarState : int { kBarClosed = 0, kBarFromMenu = 1, kBarFromLayout = 2 };

struct GraphLayout {
    int windowCount = 0;  // windows 1 .. n, no gaps
    std::array<std::uint8_t, kKindCount> rollFlags{};
    std::array<std::uint8_t, kKindCount> defaultRollFlags{};
    int controlBarState = kBarClosed;
    std::array<GraphWindowState, kMaxWindows + 1> windowSlots{};  // windowSlots[1] .. windowSlots[20]; [0] unused
    WindowRect mainWindowRect;
    WindowRect controlBarRect;
    int currentWindow = 0;  // 1 .. n
    int currentKind = 0;    // 0 .. 26

    GraphLayout();  // roll flags := the default roll of the "Graphics" menu
};

bool isValidWindow(int window);

// The kind table, the layout and the current drawing target of one program.
struct GraphModel {
    std::array<GraphKind, kKindCount> kinds;
    GraphLayout layout;
    DrawTarget target;

    GraphModel();  // kinds at their reset values, empty layout
    GraphKind& kind(int k) { return kinds[static_cast<std::size_t>(k)]; }
    const GraphKind& kind(int k) const { return kinds[static_cast<std::size_t>(k)]; }
    GraphWindowState& slot(int w) { return layout.windowSlots[static_cast<std::size_t>(w)]; }
};

void resetGraphKinds(GraphModel& m);

// X, baselines and Y of the kind := 0. Nothing while the layout has no window.
void clearKindData(GraphModel& m, int kind);

// One curve of a kind: point count := count, the curve's baseline, X[0 .. count-1] := x and
// the curve's Y row := y. X is shared, so the last call for a kind sets the X of all its
// curves. Nothing while the layout has no window. A kind, curve or count outside the kind's
// table (count above its capacity, spans shorter than count) is refused: false, nothing
// written.
bool setKindCurve(GraphModel& m, int kind, int count, int curve, std::span<const float> x,
                  std::span<const float> y, float baseline);

// The curve count of a kind whose loader decides it (kind 22: two curves per pulse moment);
// refused above the count the kind's arrays were sized for.
bool setKindCurveCount(GraphModel& m, int kind, int count);

void storeWindowLimits(GraphModel& m, int window);
void storeKindLimits(GraphModel& m, int window, int kind);
void restoreWindowLimits(GraphModel& m, int window);
void moveWindowState(GraphModel& m, int from, int to);
// The current bounds of windows 1 .. n into their windowSlots (bounds[i - 1] of window i).
void recordWindowRects(GraphModel& m, std::span<const WindowRect> bounds);

// The model side of applying a layout just read (start-up, "load configuration", "load
// model"): a window count outside 0..20 becomes 0; with windows, the control bar state
// becomes 2 when the file's state is above 0, the kinds are reset, and the windows take
// their limits from their windowSlots, ending with window 1 current. The window objects
// themselves are created by the caller from the windowSlots.
void applyLayout(GraphModel& m, int controlBarStateRead);

// Rectangles of the six windows of the default configuration, windows 1 to 6, tiled in
// three columns and two rows on a screen of the given size (pixels).
std::array<WindowRect, 6> defaultWindowRects(int screenWidth, int screenHeight);
// Kinds of windows 1 to 6 in the default configuration.
inline constexpr std::array<int, 6> kDefaultWindowKinds = {5, 6, 24, 21, 3, 22};

// "default configuration": six windows tiled on the screen, control bar open (state 2),
// roll flags := default roll flags, kinds reset, auto flags set.
void applyDefaultConfiguration(GraphModel& m, int screenWidth, int screenHeight);

}  // namespace mrs::graphs
