// The graph configuration file ".kvg" (default "qua_invg.kvg" in the working folder): roll
// flags, windows with their kinds, auto flags and per-kind limits, and the rectangles of
// the windows, the main window and the control bar.
#pragma once

#include <optional>
#include <string>

#include "mrs/graphs/graph_model.h"

namespace mrs::graphs {

// The text of the file for the layout as it stands (the caller first refreshes the roll
// flags from the menu and the rectangles from the windows).
std::string writeLayoutFile(const GraphLayout& layout);

// Reads a configuration file into the layout and returns the control-bar state it holds.
// Token rules: runs of non-blank characters of at most 255 characters; integers as strtol,
// limits as strtod, a non-number reads as 0; roll and auto flags become 1 when nonzero;
// when the file ends early every value still to be read takes the last token read.
// A window count outside 0..20 reads as no window: nothing after the count is read. A
// window kind outside 0..26 refuses the file: nullopt with *error set and the layout left
// as it was.
std::optional<int> readLayoutFile(GraphLayout& layout, const std::string& text,
                                  std::string* error = nullptr);

// "load configuration", "load model" and the start-up read of the default file, model side:
// the windows and the control bar are closed, the roll flags go back to the default roll,
// the file is read and the layout applied. A file that does not open, or one that is
// refused, leaves the model as it was.
struct LayoutLoad {
    enum class Status { Applied, NotOpened, Refused };
    Status status = Status::Applied;
    std::string message;      // Refused: why
    int controlBarState = 0;  // as read from the file
};
LayoutLoad loadLayout(GraphModel& m, const std::string& path);

// "save current configuration" and "save as a model": the layout written whole to path.
bool saveLayout(const GraphLayout& layout, const std::string& path, std::string* error = nullptr);

}  // namespace mrs::graphs
