// How every desktop program of the suite starts: --help and --version answered on the
// terminal without a display; the start folder (the current folder, where the parameter files
// live) taken; X11 through XWayland asked for on a Wayland session (the programs place their
// own windows); the application object made, with numbers in the "C" locale, the program's
// names (settings, desktop entry) and its icon (":/PROGRAM.png").
#pragma once

#include <functional>

#include "mrs/program_options.h"

namespace mrs::ui {

// Starts the program described and then runs `run` (which shows the windows and returns the
// event loop's exit code), with the application object alive throughout; returns the exit
// code of the program.
int runProgram(int argc, char** argv, const ProgramDescription& program, const std::function<int()>& run);

}  // namespace mrs::ui
