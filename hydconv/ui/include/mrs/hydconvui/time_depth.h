// The arithmetic of the converter's windows that is not a file format: the colour rule and the
// time columns of the time-depth views, their automatic colour scales, the checks of the 3-D
// editor, and where the observation and time-depth windows go on the screen. Plain C++ (no
// Qt), so that it is tested without a display.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mrs/hydconv/converter_settings.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/result_series.h"

namespace mrs::hyd::view {

// The three time-depth views, numbered as the editor's view setting stores them.
enum class ViewKind { Hydrus = 0, Brevant = 1, Difference = 2 };

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Colour of a value on a scale from lo to hi: red at lo, through yellow, green and aqua, to
// blue at hi, each quarter of the scale ramping one channel by 255 (channels truncated).
Rgb scaleColour(double value, double lo, double hi);

// Axis ranges and colour scale of one view (depths <= 0, negative downward, in m).
struct ViewRanges {
    double timeMin = 0, timeMax = 0;
    double depthMin = 0, depthMax = 0;
    double waterMin = 0, waterMax = 0;
};
inline constexpr double kDefaultScaleMin = 0.0;
inline constexpr double kDefaultScaleMax = 0.4;
// The difference HYDRUS - MRS is as often negative as positive: its default scale is centred
// on 0 (green).
inline constexpr double kDefaultDifferenceScaleMin = -0.2;
inline constexpr double kDefaultDifferenceScaleMax = 0.2;
void defaultScale(ViewKind kind, double& lo, double& hi);

// The first failing check of the editor's "Set", or empty when the ranges are acceptable.
std::string checkRanges(const ViewRanges& r);

// The stored ranges of a view in the configuration (Brevant, HYDRUS and difference in turn).
ViewRanges storedRanges(const ConverterSettings& settings, ViewKind kind);
void storeRanges(ConverterSettings& settings, ViewKind kind, const ViewRanges& r);

// Columns of a view: count and time step. Without the editor: N columns of (last time)/N.
// With it, the step of the field; a field value <= 0 asks for the automatic step, which is
// (last time)/N or the smallest positive spacing of the times when that is not larger,
// raised to 0.5; then round(last / step) + 1 columns. No view has more than kMaxTimeColumns
// columns: a smaller step (one set for a project of hours, kept for one of minutes) is raised
// to last / (kMaxTimeColumns - 1), and raised says so.
inline constexpr int kMaxTimeColumns = 1000;
struct TimeColumns {
    int count = 0;
    double step = 0;
    bool raised = false;
    double askedStep = 0;  // the step asked for, when raised
};
TimeColumns timeColumns(const std::vector<double>& times, int nodeCount, bool editor,
                        double fieldStep);
// The note of a raised step, for the editor; empty when the step was not raised.
std::string raisedStepNote(const TimeColumns& columns);

// Automatic colour scales (double click in a view): the extremes of the shown values within
// [0, 1] (HYDRUS, Brevant) or [-1, 1] (difference); a bound without a qualifying value stays.
void automaticScale(const std::vector<double>& values, double lowest, double highest, double& lo,
                    double& hi);
std::vector<double> hydrusValues(const HydrusRun& run);
// The water contents of every result file of at most 40 layers.
std::vector<double> brevantValues(const ResultSeries& series);
std::vector<double> differenceValues(const Comparison& comparison);

// One coloured cell of a view: the time and node depth of its value (m, negative downward),
// and the part of the section it covers. A cell covers its own time step, from its time to
// the next column's, and its own depth interval, from its node down to the next node (the
// deepest node down by the spacing above it), so that the cells tile the section without gaps
// or overlaps whatever the node spacing, and a front between two nodes is drawn at the depth
// of the first node it has not reached.
struct Cell {
    double time = 0, depthM = 0, value = 0;
    double timeEnd = 0;       // time + step
    double depthBottomM = 0;  // the next node's depth (below depthM)
};
// The cells of a view, column by column (time c step) and node by node: HYDRUS theta
// interpolated in time over the print times, the MRS water content at the node interpolated
// over the result times, or their difference (interpolateSeries). Empty unless the series
// shown has at least three times, the run at least three nodes, the times increase and the
// node depths decrease.
std::vector<Cell> viewCells(ViewKind kind, const HydrusRun& run, const ResultSeries& series,
                            const Comparison& comparison, const TimeColumns& columns);

// A window's place: left, top, width, height (pixels).
struct Placement {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

// Window k (from 0) of the observation nodes beside the main window (frame left, top, right
// edge, height): "Cascade" steps 20 right and 35 down from 40 below the main top; "Side by
// side" puts three windows in a row, the rows at the main top, half a main height and a whole
// main height lower, column c at the main right edge plus c half main heights.
void observationWindowPlace(int k, bool cascade, int mainTop, int mainRight, int mainHeight,
                            int& left, int& top);

// The automatic layout as the configuration stores it (15 values, the first 0): the editor
// below the main window at its left edge; HYDRUS view at the main right edge with its top at
// screen height - 420 sw, the Brevant view right of it, the difference view above at screen
// height - 780 sw; views 360 sw high and 360 sh wide, where sh = main height / 550 and
// sw = main width / 371 of the start.
std::array<int, 15> automaticLayout(int mainLeft, int mainBottom, int mainRight, int screenHeight,
                                    double sh, double sw);

// Places stored in the configuration's position line.
Placement editorPlace(const std::array<int, 15>& positions);  // width, height 0
Placement viewPlace(const std::array<int, 15>& positions, ViewKind kind);
void storeViewPlace(std::array<int, 15>& positions, ViewKind kind, const Placement& p);
void storeEditorPlace(std::array<int, 15>& positions, int left, int top);

}  // namespace mrs::hyd::view
