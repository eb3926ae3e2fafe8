// What the control bar, the mouse and the axes dialog do to the limits of the current kind:
// zooming and shifting by a tenth of the range, scrolling at the edges of the plot, the
// zoom frame, stepping through the roll of kinds, and the checks of typed axes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mrs/graphs/graph_kind.h"

namespace mrs::graphs {

// Limits never leave +-999999.
inline constexpr float kLimitMax = 999999.0f;

enum class ZoomButton { XPlus, XMinus, YPlus, YMinus };
// "x+" widens the x range by a tenth at each end ("x-" narrows it); with xmin = 0 only xmax
// moves (x 1.2, x 0.8). The same on y. Then the axis is clamped (see shiftView).
void zoomView(GraphKind& k, ZoomButton button);

enum class ShiftButton { Up, Down, Left, Right };
// Moves both limits of the axis by a tenth of its range; each changed limit at or beyond
// +-1e6 becomes +-999999, and an axis left empty becomes 0 .. 1.
void shiftView(GraphKind& k, ShiftButton button);

// Where the pointer is, relative to the plot, while a zoom frame is dragged: 0 inside, 1 left
// of it, 2 right, 3 above, 4 below.
enum OutsideCode : int { kInside = 0, kLeftOfPlot = 1, kRightOfPlot = 2, kAbovePlot = 3, kBelowPlot = 4 };
OutsideCode outsideCode(const GraphKind& k, float px, float py);

// One step of the edge scrolling (every 20 ms): the view moves by 1 % of its range towards
// the side the pointer left the plot, stopping at +-999999 with a range of that 1 %.
void edgeScroll(GraphKind& k, int outside);

// The limits of a zoom frame from its start to its last end pixel (corners on the plot's
// border included): applied only when the frame is more than 9 pixels in both directions;
// false and nothing changed otherwise.
bool zoomToFrame(GraphKind& k, int startX, int startY, int endX, int endY);

// The next (direction +1, ">>") or previous (-1, "<<") kind of the roll after current, coming
// round to current itself; kind 0 when the roll is empty.
int rollKind(const std::array<std::uint8_t, kKindCount>& rollFlags, int current, int direction);

// The axes dialog: the text an exchange value shows ("0.0" above 0.1 in magnitude, else
// "0.0e+0"), the step of its up-down button (a tenth of it, 1 for 0), the step after a
// refused input (1, or 10 from 50 up), and the message for four typed limits (nullopt when
// they are accepted).
std::string axesText(double value);
double axesStep(double value);
double axesStepAfterRefusal(double value);
struct AxesValues {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
std::optional<std::string> axesRefusal(const AxesValues& typed);

inline constexpr const char* kAxesTooLarge = "ERROR! Axes must be within an interval of (-1.E6<axis<1.E6)";
inline constexpr const char* kAxesXOrder = "ERROR! Xmax must be greater then Xmin";
inline constexpr const char* kAxesYOrder = "ERROR! Ymax must be greater then Ymin";
inline constexpr const char* kAxesBothOrder =
    "ERROR! Ymax and Xmax must be greater then Ymin and Xmin respectively";

}  // namespace mrs::graphs
