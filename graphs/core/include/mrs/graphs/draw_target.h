// Where the next drawing goes: a graph window, a printer page or a bitmap.
#pragma once

#include "mrs/canvas.h"

namespace mrs::graphs {

enum class DrawMode { Screen, Printer, Bitmap };

struct DrawTarget {
    Canvas* canvas = nullptr;
    // Drawing area in device units. For a window it is the whole paint box; for the printer
    // and a bitmap the caller places each graph.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    DrawMode mode = DrawMode::Screen;
    // Set by the results loader when the data carry a second FID: the colour bars then show
    // T1 instead of T2*, and the colour legend says so.
    bool t1Colours = false;
};

}  // namespace mrs::graphs
