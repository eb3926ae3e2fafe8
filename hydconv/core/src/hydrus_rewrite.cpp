#include "mrs/hydconv/hydrus_rewrite.h"

#include <algorithm>
#include <cmath>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    TokenReader reader(text);
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return lines;
}

std::string firstToken(const std::string& line) {
    std::string token;
    splitTokens(line, &token, 1);
    return token;
}

int refuse(std::string* detail, const std::string& why) {
    if (detail) *detail = why;
    return 1;
}

// The water content given to a node at depth f (m): the last layer's below its bottom, else
// that of the layer with top < f < bottom or whose top is f. A depth on a bottom that is not
// the next top (a grid with a gap) takes the layer below it.
double layerValueAt(const LayeredModel& layers, double f) {
    const int n = layers.count;
    if (f >= layers.bottomM[at(n - 1)]) return layers.water[at(n - 1)];
    for (int i = 0; i < n; ++i) {
        if ((layers.topM[at(i)] < f && f < layers.bottomM[at(i)]) || layers.topM[at(i)] == f) {
            return layers.water[at(i)];
        }
    }
    for (int i = 0; i < n; ++i) {
        if (layers.topM[at(i)] > f) return layers.water[at(i)];
    }
    return layers.water[at(n - 1)];
}

}  // namespace

int rewriteProfile(const std::string& path, const LayeredModel& layers, double unitFactor,
                   const std::vector<Material>& materials, std::string* detail) {
    std::string problem;
    std::optional<std::string> text = readWholeFile(path, &problem);
    if (!text) return refuse(detail, problem);
    if (layers.count < 1) return refuse(detail, "no layers to write");
    std::vector<std::string> lines = splitLines(*text);
    if (static_cast<int>(lines.size()) > kMaxProfileLines) {
        return refuse(detail, path + " has more than " + std::to_string(kMaxProfileLines) + " lines");
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxProfileLineLength) {
            return refuse(detail, path + ": line " + std::to_string(i + 1) + " is longer than " +
                                      std::to_string(kMaxProfileLineLength) + " characters");
        }
    }
    if (lines.size() < 2) return refuse(detail, path + " ends before its count line");

    // Files of the current layout begin with a version line ("Pcp_File_Version=4") and hold
    // the count of the fixed-point table on line 2; older ones hold that count on line 1.
    std::size_t countLine = isNumber(firstToken(lines[0])) ? 0 : 1;
    const long c = toLong(firstToken(lines[countLine]));
    const std::size_t nodeCountLine = countLine + 1 + static_cast<std::size_t>(c < 0 ? 0 : c);
    if (c < 0 || nodeCountLine >= lines.size()) {
        return refuse(detail, path + " ends before its node count line");
    }
    const long n = toLong(firstToken(lines[nodeCountLine]));
    if (n < 0 || nodeCountLine + 1 + static_cast<std::size_t>(n) > lines.size()) {
        return refuse(detail, path + ": the file ends before its " + std::to_string(n) +
                                  " node lines");
    }

    for (long node = 1; node <= n; ++node) {
        std::string& line = lines[nodeCountLine + static_cast<std::size_t>(node)];
        std::string t[9];
        const std::size_t found = splitTokens(line, t, 9);
        // A node line that is not the next node would be rewritten with data of another one.
        if (found < 9 || toLong(t[0]) != node) {
            return refuse(detail, path + ": line " +
                                      std::to_string(nodeCountLine + 1 + static_cast<std::size_t>(node)) +
                                      " is not the line of node " + std::to_string(node));
        }
        const long material = toLong(t[3]);
        if (material < 1 || material > static_cast<long>(materials.size())) {
            return refuse(detail, path + ": node " + std::to_string(node) + " has material " +
                                      t[3] + ", which SELECTOR.IN does not define");
        }
        const double f = std::fabs(toDouble(t[1])) / unitFactor;
        double w = layerValueAt(layers, f);
        const double thr = materials[static_cast<std::size_t>(material - 1)].thr;
        if (w <= thr) w = thr + 0.001;
        line = formatC("  %s  %s  %e  %s  %s  %s  %s  %s  %s", t[0].c_str(), t[1].c_str(), w,
                       t[3].c_str(), t[4].c_str(), t[5].c_str(), t[6].c_str(), t[7].c_str(),
                       t[8].c_str());
    }
    for (std::size_t i = nodeCountLine + 1 + static_cast<std::size_t>(n); i < lines.size(); ++i) {
        if (lines[i].size() > kMaxFitLineLength) {
            return refuse(detail, path + ": line " + std::to_string(i + 1) + " is longer than " +
                                      std::to_string(kMaxFitLineLength) + " characters");
        }
    }

    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    if (!writeFileAtomic(path, out, &problem)) {
        if (detail) *detail = problem;
        return 2;
    }
    return 0;
}

int prepareFit(const std::string& text, int observationCount, FitTemplate& fit,
               std::string* detail) {
    fit.lines.clear();
    TokenReader reader(text);
    std::string line;
    int countLine = -1;
    bool header = false;
    for (int i = 0; i < kMaxFitHeaderLines && reader.readLine(line); ++i) {
        if (line.size() > kMaxFitLineLength) {
            fit.lines.clear();
            return refuse(detail, "line " + std::to_string(i + 1) + " of Fit.in is longer than " +
                                      std::to_string(kMaxFitLineLength) + " characters");
        }
        fit.lines.push_back(line);
        const std::string first = firstToken(line);
        if (!first.empty() && first[0] == 'H') {
            header = true;
            break;
        }
        if (!first.empty() && first[0] == 'N') countLine = i;
    }
    if (!header) {
        fit.lines.clear();
        return refuse(detail, "no data-block header within " + std::to_string(kMaxFitHeaderLines) +
                                  " lines of Fit.in");
    }
    const std::size_t target = static_cast<std::size_t>(countLine + 1);
    if (countLine >= 0 && target + 1 < fit.lines.size()) {
        std::string t[3];
        splitTokens(fit.lines[target], t, 3);
        fit.lines[target] = "   " + std::to_string(observationCount) + "     " + t[1] + "     " + t[2];
    }
    return 0;
}

int FitSeries::observationCount() const {
    return static_cast<int>(values.size() * times.size());
}

std::string formatFit(const FitTemplate& fit, const FitSeries& series) {
    std::string out;
    for (const std::string& line : fit.lines) out += line + "\n";
    for (std::size_t k = 0; k < series.values.size(); ++k) {
        for (std::size_t t = 0; t < series.times.size(); ++t) {
            // HYDRUS does not accept an observation at time 0.
            const double time = series.times[t] == 0 ? 0.1 : series.times[t];
            const double value = t < series.values[k].size() ? series.values[k][t] : 0.0;
            appendC(out, "   %f      %f     2    %i    1\n", time, value, static_cast<int>(k + 1));
        }
    }
    out += kFitEndLine;
    return out;
}

Outcome writeFit(const std::string& path, const FitTemplate& fit, const FitSeries& series) {
    if (!writeFileAtomic(path, formatFit(fit, series))) return Outcome::notOpened(path);
    return Outcome::success();
}

Outcome hydrusFitSeries(const HydrusRun& run, bool fromModel, FitSeries& series) {
    series = FitSeries{};
    series.times = run.printTimes;
    if (fromModel) {
        series.values = observationLayerValues(run);
        return Outcome::success();
    }
    const int M = run.observationTimeCount();
    if (M == 0) return Outcome::error("Obs_Node.out holds no observation times");
    const std::vector<double>& times = run.observationTimes;
    const bool ascending = std::is_sorted(times.begin(), times.end());
    series.values.assign(at(run.observationNodeCount()), {});
    for (double printTime : run.printTimes) {
        // The observation time nearest to the print time, the first of equally near ones.
        std::size_t best = 0;
        if (ascending) {
            const std::size_t above = static_cast<std::size_t>(
                std::lower_bound(times.begin(), times.end(), printTime) - times.begin());
            best = above < times.size() ? above : times.size() - 1;
            if (above > 0) {
                std::size_t below = above - 1;
                if (above == times.size() ||
                    std::fabs(times[below] - printTime) <= std::fabs(times[above] - printTime)) {
                    while (below > 0 && times[below - 1] == times[below]) --below;
                    best = below;
                }
            }
        } else {
            for (std::size_t m = 1; m < times.size(); ++m) {
                if (std::fabs(times[m] - printTime) < std::fabs(times[best] - printTime)) best = m;
            }
        }
        for (int k = 0; k < run.observationNodeCount(); ++k) {
            series.values[at(k)].push_back(run.observationTheta[at(k)][best]);
        }
    }
    return Outcome::success();
}

FitSeries resultsFitSeries(const ResultSeries& results) {
    FitSeries series;
    series.times = results.times;
    series.values = results.observationMrs;
    return series;
}

LayeredModel initialProfile(const ResultSeries& results) {
    LayeredModel layers = results.grid;
    layers.count = results.initial.count;
    layers.water = results.initial.water;
    return layers;
}

}  // namespace mrs::hyd
