// The command line of a desktop program: --help and --version are answered on the terminal
// before the program needs a window, or a display to put one on. Everything else on the
// command line is left to the toolkit (-platform, -style, ...); the programs themselves take
// no arguments.
#pragma once

#include <iosfwd>
#include <optional>

namespace mrs {

struct ProgramDescription {
    const char* name;     // "mrskernel"
    const char* summary;  // one line: what the program does
    const char* files;    // the parameter files it keeps in its start folder
};

// The suite's version ("0.1.0").
const char* suiteVersion();

// When the arguments ask for --help (-h) or --version: prints the answer to out and returns
// the exit code 0. Otherwise nullopt, and the program starts.
std::optional<int> answerProgramOptions(int argc, const char* const* argv,
                                        const ProgramDescription& program, std::ostream& out);

}  // namespace mrs
