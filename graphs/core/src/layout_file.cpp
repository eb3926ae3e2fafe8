#include "mrs/graphs/layout_file.h"

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::graphs {
namespace {

// Tokens as the configuration reader takes them: runs of non-blank characters cut into
// pieces of at most 255 characters. Past the end of the text every read repeats the last
// token, so a file that ends early leaves the remaining values at the last one read.
class LayoutTokens {
public:
    explicit LayoutTokens(const std::string& text) : text_(text) {}

    const std::string& next() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return last_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isBlank(text_[pos_]) && pos_ - start < kMaxToken) ++pos_;
        last_.assign(text_, start, pos_ - start);
        return last_;
    }
    int nextInt() { return clampLong(toLong(next())); }
    float nextFloat() { return static_cast<float>(toDouble(next())); }
    bool nextFlag() { return nextInt() != 0; }

private:
    static constexpr std::size_t kMaxToken = 255;
    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    static int clampLong(long v) {
        if (v > 2147483647L) return 2147483647;
        if (v < -2147483647L - 1) return -2147483647 - 1;
        return static_cast<int>(v);
    }
    const std::string& text_;
    std::size_t pos_ = 0;
    std::string last_;
};

void appendRect(std::string& out, const WindowRect& r) {
    appendC(out, " %4d %4d %4d %4d\n", r.left, r.top, r.width, r.height);
}

WindowRect readRect(LayoutTokens& in) {
    WindowRect r;
    r.left = in.nextInt();
    r.top = in.nextInt();
    r.width = in.nextInt();
    r.height = in.nextInt();
    return r;
}

}  // namespace

std::string writeLayoutFile(const GraphLayout& layout) {
    const int n = (layout.windowCount >= 0 && layout.windowCount <= kMaxWindows)
                      ? layout.windowCount
                      : 0;
    std::string out;
    for (std::uint8_t f : layout.rollFlags) appendC(out, " %3d", static_cast<int>(f));
    out += "\n";
    appendC(out, " %3d  %3d\n", n, layout.controlBarState);
    for (int i = 1; i <= n; ++i) appendC(out, " %3d", layout.windowSlots[static_cast<std::size_t>(i)].kind);
    out += "\n";
    for (int i = 1; i <= n; ++i) {
        appendC(out, " %2d", layout.windowSlots[static_cast<std::size_t>(i)].autoFlag ? 1 : 0);
    }
    out += "\n";
    for (int i = 1; i <= n; ++i) {
        for (const StoredLimits& s : layout.windowSlots[static_cast<std::size_t>(i)].limits) {
            appendC(out, " %f %f %f %f %f %f %f %f\n", static_cast<double>(s.xmin),
                    static_cast<double>(s.xmax), static_cast<double>(s.ymin),
                    static_cast<double>(s.ymax), static_cast<double>(s.memXmin),
                    static_cast<double>(s.memXmax), static_cast<double>(s.memYmin),
                    static_cast<double>(s.memYmax));
        }
    }
    for (int i = 1; i <= n; ++i) appendRect(out, layout.windowSlots[static_cast<std::size_t>(i)].rect);
    appendRect(out, layout.mainWindowRect);
    appendRect(out, layout.controlBarRect);
    return out;
}

std::optional<int> readLayoutFile(GraphLayout& layout, const std::string& text,
                                  std::string* error) {
    GraphLayout read = layout;  // applied only when the whole file is acceptable
    LayoutTokens in(text);
    for (std::uint8_t& f : read.rollFlags) f = in.nextFlag() ? 1 : 0;
    const int n = in.nextInt();
    const int barState = in.nextInt();
    if (n < 0 || n > kMaxWindows) {
        // Not a layout this program can have written; nothing that follows the count can
        // be placed in the 20 window windowSlots.
        read.windowCount = 0;
        layout = read;
        return barState;
    }
    read.windowCount = n;
    for (int i = 1; i <= n; ++i) {
        const int kind = in.nextInt();
        if (!isValidKind(kind)) {
            if (error) {
                *error = "graph configuration: window " + std::to_string(i) + " shows kind " +
                         std::to_string(kind) + ", not one of the kinds 0 to 26";
            }
            return std::nullopt;
        }
        read.windowSlots[static_cast<std::size_t>(i)].kind = kind;
    }
    for (int i = 1; i <= n; ++i) read.windowSlots[static_cast<std::size_t>(i)].autoFlag = in.nextFlag();
    for (int i = 1; i <= n; ++i) {
        for (StoredLimits& s : read.windowSlots[static_cast<std::size_t>(i)].limits) {
            s.xmin = in.nextFloat();
            s.xmax = in.nextFloat();
            s.ymin = in.nextFloat();
            s.ymax = in.nextFloat();
            s.memXmin = in.nextFloat();
            s.memXmax = in.nextFloat();
            s.memYmin = in.nextFloat();
            s.memYmax = in.nextFloat();
        }
    }
    for (int i = 1; i <= n; ++i) read.windowSlots[static_cast<std::size_t>(i)].rect = readRect(in);
    read.mainWindowRect = readRect(in);
    read.controlBarRect = readRect(in);
    layout = read;
    return barState;
}

LayoutLoad loadLayout(GraphModel& m, const std::string& path) {
    LayoutLoad out;
    const std::optional<std::string> text = readWholeFile(path, &out.message);
    if (!text) {
        out.status = LayoutLoad::Status::NotOpened;
        return out;
    }
    GraphLayout layout = m.layout;
    layout.windowCount = 0;  // windows n down to 1 and the control bar are closed first
    layout.controlBarState = kBarClosed;
    layout.rollFlags = layout.defaultRollFlags;
    const std::optional<int> bar = readLayoutFile(layout, *text, &out.message);
    if (!bar) {
        out.status = LayoutLoad::Status::Refused;
        return out;
    }
    out.message.clear();
    out.controlBarState = *bar;
    m.layout = layout;
    applyLayout(m, *bar);
    return out;
}

bool saveLayout(const GraphLayout& layout, const std::string& path, std::string* error) {
    return writeFileAtomic(path, writeLayoutFile(layout), error);
}

}  // namespace mrs::graphs
