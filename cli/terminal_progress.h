// Progress bars of the mrs commands on a terminal: one line per bar, redrawn in place when
// the output is a terminal, otherwise a plain line whenever a bar passes another tenth.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mrs::cli {

class TerminalProgress {
public:
    TerminalProgress(std::ostream& out, std::vector<std::string> labels, bool interactive);
    // Sets a bar's maximum (0 shows the bar empty until it advances, then full).
    void setMaximum(std::size_t bar, int maximum);
    void setPosition(std::size_t bar, int position);
    void advance(std::size_t bar) { setPosition(bar, bars_[bar].position + 1); }
    // True when the file descriptor is a terminal.
    static bool isTerminal(int fd);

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
    std::vector<Bar> bars_;
    bool interactive_;
    bool drawn_ = false;
};

}  // namespace mrs::cli
