#include "mrs/graphs/graph_pictures.h"

#include <algorithm>

#include "mrs/graphs/graph_render.h"
#include "mrs/text_reader.h"

namespace mrs::graphs {
namespace {

int trunc(double v) { return truncToInt(v); }

const std::string& reportLine(const std::vector<std::string>& report, int k) {
    static const std::string none;
    return k < static_cast<int>(report.size()) ? report[static_cast<std::size_t>(k)] : none;
}

// Draws the windows at their places in the given mode, each with its own limits, and leaves
// the drawing target as it was.
void drawPlaced(GraphModel& m, Canvas& canvas, DrawMode mode, const std::vector<PlacedGraph>& placed) {
    const DrawTarget saved = m.target;
    m.target.canvas = &canvas;
    m.target.mode = mode;
    for (const PlacedGraph& p : placed) {
        m.target.left = p.left;
        m.target.top = p.top;
        m.target.width = p.width;
        m.target.height = p.height;
        restoreWindowLimits(m, p.window);
        drawGraph(m, m.slot(p.window).kind, p.window);
    }
    const bool t1 = m.target.t1Colours;
    m.target = saved;
    m.target.t1Colours = t1;
}

// The area left for the graphs: below the header when the job has one.
PrintArea pageStart(Canvas& canvas, const PrintJob& job) {
    PrintArea area = printArea(job.pageWidth, job.pageHeight);
    if (job.header) {
        area = drawPrintHeader(canvas, area, job.pageWidth, job.report);
    } else {
        canvas.setFontHeight(job.graphFontHeight);
    }
    return area;
}

}  // namespace

PrintArea printArea(int pageWidth, int pageHeight) {
    PrintArea a;
    a.mx = 0.07 * pageWidth + 0.5;
    a.my = 0.07 * pageHeight + 0.5;
    a.left = trunc(a.mx);
    a.top = trunc(a.my);
    a.width = pageWidth - 2 * a.left;
    a.height = pageHeight - 2 * a.top;
    return a;
}

PrintArea drawPrintHeader(Canvas& c, const PrintArea& area, int pageWidth,
                          const std::vector<std::string>& report) {
    const int L = area.left;
    const int T = area.top;
    c.setFontColour(kHeaderTitleColour);
    c.setFontHeight(kHeaderTitleFont);
    c.textOut(L + (area.width - c.textWidth(kHeaderTitle)) / 2, T, kHeaderTitle);

    c.setFontColour(kBlack);
    c.setFontHeight(kHeaderFirstLinesFont);
    double y = T + c.textWidth("mmmmm") + 0.5;
    for (int k = 0; k <= 2; ++k) {
        c.textOut(L + c.textWidth("mm"), trunc(y), reportLine(report, k));
        y += c.textWidth("mm");
    }
    c.setFontHeight(kHeaderFont);
    const int rightColumn = L + trunc(0.55 * pageWidth + 0.5);
    for (int k = 3; k <= 8; ++k) {
        c.textOut(L + c.textWidth("mmmmm"), trunc(y), reportLine(report, k));
        c.textOut(rightColumn, trunc(y), reportLine(report, k + 7));
        y += c.textWidth("mm");
    }

    // The graphs start below the header, measured in the font it leaves.
    const double u = c.textWidth("ml");
    PrintArea below = area;
    below.my = area.my + 23 * u + 0.5;
    below.top = trunc(below.my);
    below.height = area.height - trunc(20 * u + 0.5);
    return below;
}

PlacedGraph placeSelectedGraph(const GraphModel& m, const PrintJob& job, const PrintArea& area) {
    PlacedGraph p{m.layout.currentWindow, area.left, area.top, area.width, area.height};
    if (job.fitToPage || !isValidWindow(p.window) || job.screenWidth <= 0 || job.screenHeight <= 0) {
        return p;
    }
    const double sx = static_cast<double>(area.width) / job.screenWidth;
    const double sy = static_cast<double>(area.height) / job.screenHeight;
    const WindowRect& r = m.layout.windowSlots[static_cast<std::size_t>(p.window)].rect;
    p.left = trunc(r.left * sx + area.mx + 0.5);
    p.top = trunc(r.top * sy + area.my + 0.5);
    p.width = trunc(r.width * sx + 0.5);
    p.height = trunc(r.height * sy + 0.5);
    const double e = static_cast<double>(p.width) / job.screenWidth * job.screenHeight + 0.5;
    p.top += trunc((p.height - e) * 0.5);
    p.height = trunc(e);
    return p;
}

std::vector<PlacedGraph> placeAllGraphs(const GraphModel& m, const PrintJob& job, PrintArea area) {
    const int n = std::clamp(m.layout.windowCount, 0, kMaxWindows);
    int minLeft = 32700, minTop = 32700, maxRight = 0, maxBottom = 0;
    for (int i = 1; i <= n; ++i) {
        const WindowRect& r = m.layout.windowSlots[static_cast<std::size_t>(i)].rect;
        minLeft = std::min(minLeft, r.left);
        minTop = std::min(minTop, r.top);
        maxRight = std::max(maxRight, r.left + r.width);
        maxBottom = std::max(maxBottom, r.top + r.height);
    }
    const int bw = maxRight - minLeft;
    const int bh = maxBottom - minTop;
    double sx = 1, sy = 1;
    if (!job.fitToPage) {
        if (job.screenWidth > 0 && job.screenHeight > 0) {
            const double e = static_cast<double>(area.width) / job.screenWidth * job.screenHeight + 0.5;
            area.my += trunc((area.height - e) * 0.5);
            area.height = trunc(e);
            sx = static_cast<double>(area.width) / job.screenWidth;
            sy = static_cast<double>(area.height) / job.screenHeight;
        }
    } else if (bw > 0 && bh > 0) {
        sx = static_cast<double>(area.width) / bw;
        sy = static_cast<double>(area.height) / bh;
    }
    std::vector<PlacedGraph> placed;
    for (int i = n; i >= 1; --i) {
        const WindowRect& r = m.layout.windowSlots[static_cast<std::size_t>(i)].rect;
        placed.push_back({i, trunc((r.left - minLeft) * sx + area.mx + 0.5),
                          trunc((r.top - minTop) * sy + area.my + 0.5), trunc(r.width * sx + 0.5),
                          trunc(r.height * sy + 0.5)});
    }
    return placed;
}

void printSelectedGraph(GraphModel& m, Canvas& canvas, const PrintJob& job) {
    const PrintArea area = pageStart(canvas, job);
    if (m.layout.windowCount < 1 || !isValidWindow(m.layout.currentWindow)) return;
    drawPlaced(m, canvas, DrawMode::Printer, {placeSelectedGraph(m, job, area)});
}

void printAllGraphs(GraphModel& m, Canvas& canvas, const PrintJob& job) {
    const PrintArea area = pageStart(canvas, job);
    drawPlaced(m, canvas, DrawMode::Printer, placeAllGraphs(m, job, area));
}

void drawSelectedGraphImage(GraphModel& m, Canvas& canvas, int bitmapWidth, int bitmapHeight) {
    if (m.layout.windowCount < 1 || !isValidWindow(m.layout.currentWindow)) return;
    drawPlaced(m, canvas, DrawMode::Bitmap,
               {{m.layout.currentWindow, 0, 0, bitmapWidth - 2, bitmapHeight - 2}});
}

std::vector<PlacedGraph> placeGraphsOnImage(const GraphModel& m, int bitmapWidth, int bitmapHeight,
                                            int screenWidth, int screenHeight) {
    const double fx = screenWidth > 0 ? static_cast<double>(bitmapWidth) / screenWidth : 1.0;
    const double fy = screenHeight > 0 ? static_cast<double>(bitmapHeight) / screenHeight : 1.0;
    std::vector<PlacedGraph> placed;
    for (int i = std::clamp(m.layout.windowCount, 0, kMaxWindows); i >= 1; --i) {
        const WindowRect& r = m.layout.windowSlots[static_cast<std::size_t>(i)].rect;
        placed.push_back({i, trunc(r.left * fx + 0.5), trunc(r.top * fy + 0.5),
                          trunc(r.width * fx + 0.5), trunc(r.height * fy + 0.5)});
    }
    return placed;
}

void drawAllGraphsImage(GraphModel& m, Canvas& canvas, int bitmapWidth, int bitmapHeight,
                        int screenWidth, int screenHeight, DrawMode mode) {
    drawPlaced(m, canvas, mode,
               placeGraphsOnImage(m, bitmapWidth, bitmapHeight, screenWidth, screenHeight));
}

}  // namespace mrs::graphs
