// The commands of the mrs tool. Each command lives in its own cmd_<name>.cpp, takes its
// arguments (after the command name) and the two output streams, and returns the exit code:
// 0 success, 1 a computation that failed, 2 bad usage, a missing or unreadable file or a
// validation message (commands that report an error code of a run return that code).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mrs::cli {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args, std::ostream& out, std::ostream& err);

struct Command {
    const char* name;
    const char* usage;    // one line: "mrs validate JOB.qmc"
    const char* summary;  // what it does, one line
    CommandFn run;
    // The options, one per line as "--name ARG: what it does" (for --help and the manual page).
    const char* options = nullptr;
};

// The table of all commands, in the order the usage text lists them.
const std::vector<Command>& commands();

// Runs the tool on argv-style arguments (without the program name).
int runTool(const Args& args, std::ostream& out, std::ostream& err);

// Helpers shared by the commands.
int usageError(const Command& command, std::ostream& err, const std::string& problem);
// The files a command could not write, as one line: "could not write " with the first
// reason, how many other files failed, and what a set of files kept ("none of the 6 files
// of the set was replaced").
std::string fileErrorLine(const std::vector<std::string>& errors);
const Command& commandNamed(const char* name);

// Declarations of the commands (one per cmd_<name>.cpp).
int cmdKernel(const Args& args, std::ostream& out, std::ostream& err);
int cmdInfo(const Args& args, std::ostream& out, std::ostream& err);
int cmdValidate(const Args& args, std::ostream& out, std::ostream& err);
int cmdInvert(const Args& args, std::ostream& out, std::ostream& err);
int cmdProcess(const Args& args, std::ostream& out, std::ostream& err);
int cmdPlot(const Args& args, std::ostream& out, std::ostream& err);
int cmdHydrus(const Args& args, std::ostream& out, std::ostream& err);
int cmdInvertSeries(const Args& args, std::ostream& out, std::ostream& err);
int cmdModel(const Args& args, std::ostream& out, std::ostream& err);
int cmdDemo(const Args& args, std::ostream& out, std::ostream& err);

// The picture of mrs plot, for commands that end by drawing their results: the kinds of
// windows 1 .. kinds.size() (at most 6), tiled as on a screen of the given size. Returns the
// exit code; messages go to err.
int plotResultsPicture(const std::string& resultsPath, const std::string& picturePath,
                       int screenWidth, int screenHeight, const std::vector<int>& kinds,
                       std::ostream& err);

}  // namespace mrs::cli
