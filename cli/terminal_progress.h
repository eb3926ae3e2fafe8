// Progress bars of the mrs commands. They go to the error stream, never among the results:
// redrawn in place when the error stream is a terminal, otherwise nothing unless --progress
// asks for it, and then a plain line, with the command's prefix, whenever a bar passes
// another tenth.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mrs::cli {

// --progress of the command line (runTool sets it for each run).
void setProgressRequested(bool requested);

class TerminalProgress {
public:
    enum class Mode { Off, Redraw, Lines };
    // prefix: "mrs invert" for the plain lines. The mode follows from the error stream and
    // --progress.
    TerminalProgress(std::ostream& err, std::string prefix, std::vector<std::string> labels);
    TerminalProgress(std::ostream& err, std::string prefix, std::vector<std::string> labels,
                     Mode mode);
    // Sets a bar's maximum (0 shows the bar empty until it advances, then full).
    void setMaximum(std::size_t bar, int maximum);
    void setPosition(std::size_t bar, int position);
    void advance(std::size_t bar) { setPosition(bar, bars_[bar].position + 1); }
    // True when the file descriptor is a terminal.
    static bool isTerminal(int fd);
    // The mode of the process's error stream: Redraw on a terminal, Lines when --progress
    // was given, otherwise Off.
    static Mode defaultMode();

private:
    struct Bar {
        std::string label;
        int maximum = 0;
        int position = 0;
        int lastTenth = -1;
    };
    std::string line(const Bar& bar) const;
    void redraw();
    std::ostream& out_;
    std::string prefix_;
    std::vector<Bar> bars_;
    Mode mode_;
    bool drawn_ = false;
};

}  // namespace mrs::cli
