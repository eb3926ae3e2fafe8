// The graphs on paper and in a picture: where each graph window lands on a printer page or
// on a bitmap of the screen's size, the page header with the first lines of the inversion
// report, and the drawing of one or all windows there. The graph windows and the command-line
// tool both draw their pictures with these functions, so a layout gives the same pixels in
// either.
#pragma once

#include <string>
#include <vector>

#include "mrs/graphs/graph_model.h"

namespace mrs::graphs {

// The printable area of a page: margins mx = 0.07 Pw + 0.5 and my = 0.07 Ph + 0.5 (device
// units, kept as reals because the graphs are placed from them), and the area inside them.
struct PrintArea {
    double mx = 0;
    double my = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
PrintArea printArea(int pageWidth, int pageHeight);

// Font heights of the header (device units, character height).
inline constexpr int kHeaderTitleFont = 80;
inline constexpr int kHeaderFirstLinesFont = 55;  // trunc(40 x 1.4 - 0.5)
inline constexpr int kHeaderFont = 40;
inline constexpr Colour kHeaderTitleColour = kBlue;
inline constexpr const char* kHeaderTitle = "QUARN - Surface Magnetic Resonance System";

// Draws the header at the top of the area (title, report lines 0 to 2, then lines 3 to 8 in
// a left column and 10 to 15 in a right one; missing lines print as nothing) and returns the
// area left below it. The canvas is left in the header's last font, height 40.
PrintArea drawPrintHeader(Canvas& canvas, const PrintArea& area, int pageWidth,
                          const std::vector<std::string>& report);

struct PrintJob {
    int pageWidth = 0;  // device units
    int pageHeight = 0;
    int screenWidth = 0;  // pixels, as remembered when the main window was first shown
    int screenHeight = 0;
    bool fitToPage = true;  // false: keep the screen's proportions
    bool header = true;
    std::vector<std::string> report;  // the lines of the report pane
    // Font height of the graphs on a page without header (with one, the header's 40).
    int graphFontHeight = kHeaderFont;
};

// Where a graph goes on the page: the area of a drawing target.
struct PlacedGraph {
    int window = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The area of the current window on the page ("print selected GRAPH") given the area left
// by the header (or the bare print area): unchanged when fitting to the page, else the
// window's place on the screen scaled into it with its height made to keep the screen's
// proportions.
PlacedGraph placeSelectedGraph(const GraphModel& m, const PrintJob& job, const PrintArea& area);
// The areas of windows n down to 1 ("print all GRAPHs"): the windows' bounding box fitted
// to the area (independently in x and y), or the screen scaled into it with its proportions.
std::vector<PlacedGraph> placeAllGraphs(const GraphModel& m, const PrintJob& job, PrintArea area);

// The whole page of either print command, drawn on canvas in printer mode (header first when
// the job asks for one). The target is left as it was found.
void printSelectedGraph(GraphModel& m, Canvas& canvas, const PrintJob& job);
void printAllGraphs(GraphModel& m, Canvas& canvas, const PrintJob& job);

// "save image of selected GRAPH": the current window over the whole bitmap (less 2 pixels).
void drawSelectedGraphImage(GraphModel& m, Canvas& canvas, int bitmapWidth, int bitmapHeight);
// "save image of all GRAPHs": every window at its place on the screen, scaled by bitmap size
// over screen size (1 when the bitmap has the screen's size). Parts no window covers stay as
// the caller left the bitmap (white).
std::vector<PlacedGraph> placeGraphsOnImage(const GraphModel& m, int bitmapWidth, int bitmapHeight,
                                            int screenWidth, int screenHeight);
// mode: Bitmap for a bitmap; a vector picture is drawn as a printer page is (Printer).
void drawAllGraphsImage(GraphModel& m, Canvas& canvas, int bitmapWidth, int bitmapHeight,
                        int screenWidth, int screenHeight, DrawMode mode = DrawMode::Bitmap);

}  // namespace mrs::graphs
