// Drawing one graph kind on the current target: frame, white plot area with a 10 x 10 grid,
// curves with markers or lines (or the coloured bars of the inversion results), ticks and
// numbers, axis captions, legend, guide lines and, on screen, the scroll indicators. Every
// length of the layout is a multiple of the font unit u (the text width of "ml"), so the
// same drawing scales from a small window to a printer page. The quantities are single
// precision, as the kinds store them; pixel values reach the canvas truncated toward zero.
#pragma once

#include <optional>

#include "mrs/graphs/graph_model.h"

namespace mrs::graphs {

// Draws the kind for graph window `window` into m.target. For a window the caller sets the
// target area to the whole paint box first. The window's caption is the kind's title.
void drawGraph(GraphModel& m, int kind, int window);

// View limits and data extent from the data, with a 2 % margin (1e5 when the data have no
// extent), clamped to +-999999, and 0 .. 1 for an axis that is still empty.
void autoLimits(GraphKind& k);

struct DataPoint {
    float x = 0;
    float y = 0;
};

// The data values of a pixel strictly inside the plot rectangle of the last drawing.
std::optional<DataPoint> pixelToData(const GraphKind& k, float px, float py);

// The "Y= ... X= ..." readout (and "Z=" with the colour value of the bar under the cursor
// in colour-bar mode) along the bottom of the drawing area, for a pixel strictly inside
// the plot; nothing otherwise.
void drawCursorReadout(GraphModel& m, int kind, int px, int py);

// Draws or erases the dotted zoom rectangle by toggling white and dark red on its odd
// pixels; the same call again restores the picture.
void toggleZoomFrame(Canvas& canvas, int x0, int y0, int x1, int y1);

// Colour of v on the kind's colour scale: red at the minimum (and below it), through yellow
// and green to blue at the maximum (and above it).
Colour rampColour(const GraphKind& k, float v);

// Markers by curve index: 0 filled square, 1 filled circle, 2 plus sign, 3 square outline;
// curves 4 and above have none. halfSize = trunc(0.01 x the area's diagonal), at least 2.
int markerHalfSize(const DrawTarget& t);
void drawMarker(Canvas& canvas, int curve, int x, int y, int halfSize);

}  // namespace mrs::graphs
