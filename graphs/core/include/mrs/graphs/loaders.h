// The two loaders that bring data into the graph kinds: the inversion results (B.qov with
// its stacked signals B.qid) and the processed signals of one record (B.f<k>). The window
// side (error form, report pane, redrawing the windows) is the caller's.
#pragma once

#include <string>

#include "mrs/graphs/graph_model.h"

namespace mrs::graphs {

// The text of the error form of both loaders.
inline constexpr const char* kCouldNotOpenData = "Could not open QUARN data files";

struct LoadOutcome {
    enum class Status {
        Loaded,              // kinds filled; redraw the windows
        SignalTableMissing,  // results present, B.qid missing: nothing loaded; message names it
        CouldNotOpen,        // show the error form (message = kCouldNotOpenData)
        Refused,             // the file cannot be shown as it stands; message says why
    };
    Status status = Status::Loaded;
    std::string message;
    // With Loaded: what did not fit the kinds and was left out (empty when nothing was).
    std::string note;
};

// The largest counts the kinds can hold (from their reset capacities): pulse moments of one
// results file (every pulse-moment kind, and two curves each in kind 22), layers (a depth
// profile has a point above and below the layers; the colour bars may need a gap bar before
// every layer), and time samples of the time kinds and of kind 22.
int maxResultRecords(const GraphModel& m);
int maxResultLayers(const GraphModel& m);
int maxTimeSamples(const GraphModel& m);

// Reads the results file and its stacked-signal file (path with the last four characters
// replaced by ".qid") into the kinds 3 to 8, 12, 19 to 26, and sets the T1 colour flag of
// the target. Counts beyond the kinds' capacities refuse the load; stacked-signal rows
// beyond the time capacity are left out with a note. On anything but Loaded the kinds and
// the target are unchanged.
LoadOutcome loadResults(GraphModel& m, const std::string& path);

// Reads one per-record signal file into the time kinds 0, 1, 2, 9, 10, 11, 13, 14, 15.
LoadOutcome loadSignals(GraphModel& m, const std::string& path);

// Phase in degrees of the complex value (x, y), in -180 .. 180: atan(y / (x + 0.0001)),
// plus 3.14159 when x < 0, times 57.2958.
float signalPhase(float x, float y);

}  // namespace mrs::graphs
