#include "terminal_progress.h"

#include <algorithm>
#include <atomic>
#include <ostream>
#include <unistd.h>

#include "mrs/text_format.h"

namespace mrs::cli {
namespace {
std::atomic<bool> progressRequested{false};
}  // namespace

void setProgressRequested(bool requested) { progressRequested = requested; }

TerminalProgress::TerminalProgress(std::ostream& err, std::string prefix,
                                   std::vector<std::string> labels)
    : TerminalProgress(err, std::move(prefix), std::move(labels), defaultMode()) {}

TerminalProgress::TerminalProgress(std::ostream& err, std::string prefix,
                                   std::vector<std::string> labels, Mode mode)
    : out_(err), prefix_(std::move(prefix)), mode_(mode) {
    std::size_t width = 0;
    for (const std::string& l : labels) width = std::max(width, l.size());
    for (std::string& l : labels) {
        l.resize(width, ' ');
        bars_.push_back({l});
    }
}

bool TerminalProgress::isTerminal(int fd) { return ::isatty(fd) == 1; }

TerminalProgress::Mode TerminalProgress::defaultMode() {
    if (isTerminal(STDERR_FILENO)) return Mode::Redraw;
    return progressRequested ? Mode::Lines : Mode::Off;
}

std::string TerminalProgress::line(const Bar& bar) const {
    const int cells = 30;
    double fraction = bar.maximum > 0 ? std::min(1.0, static_cast<double>(bar.position) / bar.maximum)
                                      : (bar.position > 0 ? 1.0 : 0.0);
    int filled = static_cast<int>(fraction * cells);
    return bar.label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(cells - filled), ' ') + "] " +
           formatC("%d/%d", bar.position, bar.maximum);
}

void TerminalProgress::redraw() {
    if (drawn_) out_ << "\x1b[" << bars_.size() << "A";
    for (const Bar& b : bars_) out_ << "\r" << line(b) << "\x1b[K\n";
    out_.flush();
    drawn_ = true;
}

void TerminalProgress::setMaximum(std::size_t bar, int maximum) {
    bars_[bar].maximum = maximum;
    bars_[bar].position = 0;
    bars_[bar].lastTenth = -1;
    if (mode_ == Mode::Redraw) redraw();
}

void TerminalProgress::setPosition(std::size_t bar, int position) {
    Bar& b = bars_[bar];
    b.position = position;
    if (mode_ == Mode::Off) return;
    if (mode_ == Mode::Redraw) {
        redraw();
        return;
    }
    int tenth = b.maximum > 0 ? std::min(10, 10 * position / b.maximum) : 10;
    if (tenth != b.lastTenth) {
        b.lastTenth = tenth;
        out_ << prefix_ << ": " << line(b) << "\n";
        out_.flush();
    }
}

}  // namespace mrs::cli
