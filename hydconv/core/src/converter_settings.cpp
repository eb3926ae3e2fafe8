#include "mrs/hydconv/converter_settings.h"

#include <algorithm>

#include "mrs/file_io.h"
#include "mrs/hydconv/hydrus_rewrite.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {

bool ConverterSettings::positionsUnset() const {
    return std::all_of(positions.begin(), positions.end(), [](int p) { return p == 0; });
}

std::string formatConverterSettings(const ConverterSettings& s) {
    std::string out;
    std::size_t line = 0;
    for (const std::string* path :
         {&s.hydrusPath, &s.fitPath, &s.resultsIndexPath, &s.exportIndexPath, &s.matrixPath}) {
        const std::string& end = s.pathLineEnds[line++];
        out += *path + (end.empty() ? std::string("\n") : end);
    }
    appendC(out, "%2i %6.2f %2i %2i %2i %6.2f %6.2f  %6.2f NULL NULL\n", s.fromModel ? 1 : 0,
            s.version12() ? 12.0 : 6.6, s.cascade ? 1 : 0, s.editor3d ? 1 : 0, s.view3d, s.ztopM,
            s.zbotM, s.timeStep3d);
    for (double v : s.editorRanges) appendC(out, " %6.2f", v);
    out += " NULL NULL NULL NULL NULL NULL\n";
    for (int p : s.positions) appendC(out, " %4i", p);
    out += "\n";
    for (int i = 0; i < 12; ++i) out += " NULL";
    out += "\n";
    return out;
}

ConverterSettings parseConverterSettings(const std::string& text) {
    ConverterSettings s;
    // The path lines are taken whole, each with its own line end.
    const std::vector<TextLine> lines = splitLinesKeepingEnds(text);
    std::size_t line = 0, consumed = 0;
    for (std::string* path :
         {&s.hydrusPath, &s.fitPath, &s.resultsIndexPath, &s.exportIndexPath, &s.matrixPath}) {
        if (line >= lines.size()) return s;
        *path = lines[line].text;
        s.pathLineEnds[line] = lines[line].end;
        consumed += lines[line].text.size() + lines[line].end.size();
        ++line;
    }
    TokenReader reader(text.substr(consumed));
    double v[10] = {};
    for (double& x : v) {
        if (!reader.nextDouble(x)) return s;
    }
    s.fromModel = v[0] == 1;
    s.modelVersion = v[1] >= 12 ? 12.0 : 6.6;
    s.cascade = v[2] == 1;
    s.editor3d = v[3] == 1;
    s.view3d = truncToInt(v[4]);
    s.ztopM = v[5];
    s.zbotM = v[6];
    s.timeStep3d = v[7];
    for (double& x : s.editorRanges) {
        if (!reader.nextDouble(x)) return s;
    }
    std::string ignored;
    for (int i = 0; i < 6; ++i) reader.next(ignored);
    for (int& p : s.positions) {
        double x = 0;
        if (!reader.nextDouble(x)) return s;
        p = truncToInt(x);
    }
    return s;
}

ConverterSettings loadConverterSettings(const std::string& path, bool* existed) {
    std::optional<std::string> text = readWholeFile(path);
    if (existed) *existed = text.has_value();
    if (!text) {
        ConverterSettings defaults;
        saveConverterSettings(path, defaults);
        return defaults;
    }
    return parseConverterSettings(*text);
}

bool saveConverterSettings(const std::string& path, const ConverterSettings& settings,
                           std::string* error) {
    return writeFileAtomic(path, formatConverterSettings(settings), error);
}

}  // namespace mrs::hyd
