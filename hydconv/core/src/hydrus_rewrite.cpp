#include "mrs/hydconv/hydrus_rewrite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string firstToken(const std::string& line) {
    std::string token;
    splitTokens(line, &token, 1);
    return token;
}

// The position just after the n-th white-space separated field of a line (its length when
// the line has fewer).
std::size_t endOfFields(const std::string& line, int n) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t p = 0;
    for (int i = 0; i < n; ++i) {
        while (p < line.size() && space(line[p])) ++p;
        while (p < line.size() && !space(line[p])) ++p;
    }
    return p;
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

std::vector<TextLine> splitLinesKeepingEnds(const std::string& text) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        TextLine line;
        if (nl == std::string::npos) {
            line.text = text.substr(start);
            start = text.size();
        } else {
            line.text = text.substr(start, nl - start);
            line.end = "\n";
            start = nl + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r" + line.end;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

int rewriteProfileText(const std::string& text, const std::string& path,
                       const LayeredModel& layers, double unitFactor,
                       const std::vector<Material>& materials, std::string& out,
                       std::string* detail) {
    if (layers.count < 1) return refuse(detail, "no layers to write");
    std::vector<TextLine> lines = splitLinesKeepingEnds(text);
    if (static_cast<int>(lines.size()) > kMaxProfileLines) {
        return refuse(detail, path + " has more than " + std::to_string(kMaxProfileLines) + " lines");
    }
    if (lines.size() < 2) return refuse(detail, path + " ends before its count line");

    // Files of the current layout begin with a version line ("Pcp_File_Version=4") and hold
    // the count of the fixed-point table on line 2; older ones hold that count on line 1.
    std::size_t countLine = isNumber(firstToken(lines[0].text)) ? 0 : 1;
    const long c = toLong(firstToken(lines[countLine].text));
    const std::size_t nodeCountLine = countLine + 1 + static_cast<std::size_t>(c < 0 ? 0 : c);
    if (c < 0 || nodeCountLine >= lines.size()) {
        return refuse(detail, path + ": line " + std::to_string(countLine + 1) +
                                  " announces more fixed points than the file holds before "
                                  "its node count line");
    }
    const long n = toLong(firstToken(lines[nodeCountLine].text));
    if (n < 0 || nodeCountLine + 1 + static_cast<std::size_t>(n) > lines.size()) {
        return refuse(detail, path + ": line " + std::to_string(nodeCountLine + 1) +
                                  " announces " + std::to_string(n) +
                                  " node lines; the file ends before its " + std::to_string(n) +
                                  " node lines");
    }

    for (long node = 1; node <= n; ++node) {
        const std::size_t index = nodeCountLine + static_cast<std::size_t>(node);
        std::string& line = lines[index].text;
        std::string t[kProfileNodeFields];
        const std::size_t found = splitTokens(line, t, kProfileNodeFields);
        // A node line that is not the next node would be rewritten with data of another one.
        if (found < kProfileNodeFields || toLong(t[0]) != node) {
            return refuse(detail, path + ": line " + std::to_string(index + 1) +
                                      " is not the line of node " + std::to_string(node));
        }
        const long material = toLong(t[3]);
        if (material < 1 || material > static_cast<long>(materials.size())) {
            return refuse(detail, path + ": line " + std::to_string(index + 1) + ": node " +
                                      std::to_string(node) + " has material " + t[3] +
                                      ", which SELECTOR.IN does not define");
        }
        const double f = std::fabs(toDouble(t[1])) / unitFactor;
        double w = layerValueAt(layers, f);
        const double thr = materials[static_cast<std::size_t>(material - 1)].thr;
        if (w <= thr) w = thr + 0.001;
        // Temperatures and concentrations after the ninth field stay as HYDRUS wrote them.
        const std::string rest = line.substr(endOfFields(line, kProfileNodeFields));
        line = formatC("  %s  %s  %e  %s  %s  %s  %s  %s  %s", t[0].c_str(), t[1].c_str(), w,
                       t[3].c_str(), t[4].c_str(), t[5].c_str(), t[6].c_str(), t[7].c_str(),
                       t[8].c_str()) +
               rest;
    }
    out.clear();
    for (const TextLine& line : lines) out += line.text + line.end;
    return 0;
}

int rewriteProfile(const std::string& path, const LayeredModel& layers, double unitFactor,
                   const std::vector<Material>& materials, std::string* detail) {
    std::string problem;
    std::optional<std::string> text = readWholeFile(path, &problem);
    if (!text) return refuse(detail, problem);
    std::string out;
    if (int code = rewriteProfileText(*text, path, layers, unitFactor, materials, out, detail)) {
        return code;
    }
    if (!writeFileAtomic(path, out, &problem)) {
        if (detail) *detail = problem;
        return 2;
    }
    return 0;
}

namespace {

// Type (ITYPE) of the data lines that hold water contents at an observation node.
constexpr long kWaterContentType = 2;

// A data line of Fit.in is "x  y  type  position  weight". Only water contents at the
// observation nodes the series writes are replaced; every other observation stays.
bool replacedBySeries(const std::string& line, int observationNodes) {
    std::string t[5];
    if (splitTokens(line, t, 5) < 4 || !isNumber(t[2]) || !isNumber(t[3])) return false;
    const long position = toLong(t[3]);
    return toLong(t[2]) == kWaterContentType && position >= 1 && position <= observationNodes;
}

bool isDataLine(const std::string& line) {
    std::string t[5];
    return splitTokens(line, t, 5) >= 4 && isNumber(t[0]) && isNumber(t[2]);
}

}  // namespace

int prepareFit(const std::string& text, const FitSeries& series, FitTemplate& fit,
               std::string* detail) {
    fit = FitTemplate{};
    const std::vector<TextLine> lines = splitLinesKeepingEnds(text);
    int countLine = -1;
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kMaxFitHeaderLines);
         ++i) {
        fit.lines.push_back(lines[i].text);
        fit.lineEnds.push_back(lines[i].end);
        const std::string first = firstToken(lines[i].text);
        if (!first.empty() && first[0] == 'H') {
            header = i;
            break;
        }
        if (!first.empty() && first[0] == 'N') countLine = static_cast<int>(i);
    }
    if (header == lines.size()) {
        fit = FitTemplate{};
        return refuse(detail, "no data-block header within " + std::to_string(kMaxFitHeaderLines) +
                                  " lines of Fit.in");
    }
    // The data block runs to the end line; its observations of other kinds stay.
    const int nodes = static_cast<int>(series.values.size());
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        if (firstToken(lines[i].text).rfind("end", 0) == 0) break;
        if (isDataLine(lines[i].text) && !replacedBySeries(lines[i].text, nodes)) {
            fit.keptData.push_back(lines[i]);
        }
    }
    // The lines written after the header end as the header does (or as the file's lines do).
    for (auto end = fit.lineEnds.rbegin(); end != fit.lineEnds.rend(); ++end) {
        if (!end->empty() && end->back() == '\n') {
            fit.newLineEnd = *end;
            break;
        }
    }
    const int observationCount = series.observationCount() + static_cast<int>(fit.keptData.size());
    const std::size_t target = static_cast<std::size_t>(countLine + 1);
    if (countLine >= 0 && target + 1 < fit.lines.size()) {
        std::string t[3];
        splitTokens(fit.lines[target], t, 3);
        fit.lines[target] = "   " + std::to_string(observationCount) + "     " + t[1] + "     " + t[2];
    }
    return 0;
}

int FitSeries::observationCount() const {
    int n = 0;
    for (const std::vector<double>& node : values) {
        for (std::size_t t = 0; t < times.size() && t < node.size(); ++t) n += covered(node[t]);
    }
    return n;
}

int FitSeries::leftOut() const {
    int n = 0;
    for (const std::vector<double>& node : values) {
        for (std::size_t t = 0; t < times.size(); ++t) n += t >= node.size() || !covered(node[t]);
    }
    return n;
}

std::string formatFit(const FitTemplate& fit, const FitSeries& series) {
    const std::string& eol = fit.newLineEnd;
    std::string out;
    for (std::size_t i = 0; i < fit.lines.size(); ++i) {
        const bool own = i < fit.lineEnds.size() && !fit.lineEnds[i].empty() &&
                         fit.lineEnds[i].back() == '\n';
        out += fit.lines[i] + (own ? fit.lineEnds[i] : eol);
    }
    for (const TextLine& line : fit.keptData) {
        out += line.text + (!line.end.empty() && line.end.back() == '\n' ? line.end : eol);
    }
    for (std::size_t k = 0; k < series.values.size(); ++k) {
        for (std::size_t t = 0; t < series.times.size() && t < series.values[k].size(); ++t) {
            const double value = series.values[k][t];
            if (!covered(value)) continue;  // the model does not reach the node
            // HYDRUS does not accept an observation at time 0.
            const double time = series.times[t] == 0 ? 0.1 : series.times[t];
            appendC(out, "   %f      %f     2    %i    1", time, value, static_cast<int>(k + 1));
            out += eol;
        }
    }
    std::string end = kFitEndLine;
    end.pop_back();
    out += end + eol;
    return out;
}

Outcome writeFit(const std::string& path, const FitTemplate& fit, const FitSeries& series) {
    std::string problem;
    if (!writeFileAtomic(path, formatFit(fit, series), &problem)) {
        return Outcome::notOpened(path, problem);
    }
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

namespace {

const char* const kProfileUnreadable =
    "WARNING, could not read the intial conditions file 'PROFILE.DAT' ";
const char* const kProfileUnwritable =
    "WARNING, could not write the intial conditions file 'PROFILE.DAT' ";
const char* const kFitNotOpened = "WARNING, could not open the HYDRUS input data file 'Fit.in' ";
const char* const kFitUnreadable = "WARNING, could not read HYDRUS input data file 'Fit.in' ";

std::string readOnlyReason(const std::string& path) { return path + ": the file is read-only"; }

void countObservations(const FitSeries& series, const FitTemplate& fit, WriteBackPlan& plan) {
    plan.observations = series.observationCount();
    plan.keptObservations = static_cast<int>(fit.keptData.size());
    plan.leftOut = series.leftOut();
    for (std::size_t k = 0; k < series.values.size(); ++k) {
        const std::vector<double>& v = series.values[k];
        if (std::any_of(v.begin(), v.end(), [](double x) { return !covered(x); })) {
            plan.nodesLeftOut.push_back(static_cast<int>(k + 1));
        }
    }
}

// Fit.in is not there at all (neither the file nor a link of that name).
bool missing(const std::string& path) {
    std::error_code ec;
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Water contents go into PROFILE.DAT only when SELECTOR.IN says that it holds them.
Outcome refuseHeadColumn(const HydrusRun& run, const std::string& profilePath) {
    if (run.initialCondition == InitialCondition::WaterContent) return Outcome::success();
    if (run.initialCondition == InitialCondition::PressureHead) {
        const std::string flag = run.initialConditionFlag;
        return Outcome::error(
            "PROFILE.DAT gives the initial condition as pressure head (" + flag +
                " = f in SELECTOR.IN): water contents are not written into it",
            profilePath + ": set " + flag + " to t in SELECTOR.IN for an initial condition in "
                          "water content, then write again");
    }
    return Outcome::error(
        "SELECTOR.IN has no InitCond flag, so it is not known whether PROFILE.DAT holds pressure "
        "heads or water contents: water contents are not written into it",
        profilePath);
}

}  // namespace

Outcome planHydrusWriteBack(const HydrusRun& run, bool fromModel, const std::string& fitPath,
                            WriteBackPlan& plan) {
    plan = WriteBackPlan{};
    FitSeries series;
    if (Outcome outcome = hydrusFitSeries(run, fromModel, series); !outcome.ok()) return outcome;
    std::string problem;
    std::optional<std::string> text = readWholeFile(fitPath, &problem);
    if (!text) return Outcome::notOpened(fitPath, problem);
    FitTemplate fit;
    std::string detail;
    if (prepareFit(*text, series, fit, &detail) != 0) {
        return Outcome::error("Cannot read HYDRUS input file 'Fit.in' ", detail);
    }
    if (fileIsReadOnly(fileNamedByLinks(fitPath))) {
        return Outcome::notOpened(fitPath, readOnlyReason(fitPath));
    }
    plan.files.push_back({fitPath, *text, formatFit(fit, series)});
    countObservations(series, fit, plan);
    return Outcome::success();
}

Outcome planResultsWriteBack(const HydrusRun& run, const ResultSeries& results,
                             const std::string& projectFolder, const std::string& fitPath,
                             WriteBackPlan& plan) {
    plan = WriteBackPlan{};
    if (results.count < 1 || results.initial.count < 1) {
        return Outcome::error("Brevant data have to be loaded");
    }
    const std::string profilePath = projectFile(projectFolder, "PROFILE.DAT");
    if (Outcome refused = refuseHeadColumn(run, profilePath); !refused.ok()) return refused;

    std::string problem;
    std::optional<std::string> profile = readWholeFile(profilePath, &problem);
    if (!profile) return Outcome::warn(kProfileUnreadable, problem);
    std::string newProfile, detail;
    if (rewriteProfileText(*profile, profilePath, initialProfile(results), run.unitFactor,
                           run.materials, newProfile, &detail) != 0) {
        return Outcome::warn(kProfileUnreadable, detail);
    }
    if (fileIsReadOnly(fileNamedByLinks(profilePath))) {
        return Outcome::warn(kProfileUnwritable, readOnlyReason(profilePath));
    }

    // A project set up for direct runs has no Fit.in: the initial profile is still written.
    if (missing(fitPath)) {
        plan.files.push_back({profilePath, *profile, newProfile});
        plan.fitNotWritten = fitPath;
        return Outcome::success();
    }
    std::optional<std::string> fitText = readWholeFile(fitPath, &problem);
    if (!fitText) return Outcome::warn(kFitNotOpened, problem);
    std::error_code ec;
    if (std::filesystem::equivalent(profilePath, fitPath, ec)) {
        return Outcome::warn(kFitUnreadable, fitPath + " is PROFILE.DAT itself");
    }
    const FitSeries series = resultsFitSeries(results);
    FitTemplate fit;
    if (prepareFit(*fitText, series, fit, &detail) != 0) {
        return Outcome::warn(kFitUnreadable, detail);
    }
    if (fileIsReadOnly(fileNamedByLinks(fitPath))) {
        return Outcome::notOpened(fitPath, readOnlyReason(fitPath));
    }
    plan.files.push_back({profilePath, *profile, newProfile});
    plan.files.push_back({fitPath, *fitText, formatFit(fit, series)});
    countObservations(series, fit, plan);
    return Outcome::success();
}

std::vector<std::string> writeBackNotes(const WriteBackPlan& plan) {
    std::vector<std::string> notes;
    if (!plan.fitNotWritten.empty()) {
        notes.push_back("PROFILE.DAT was rewritten; no Fit.in was written: the project has no "
                        "Fit.in (" + plan.fitNotWritten + ")");
    }
    if (plan.leftOut > 0) {
        std::string nodes;
        for (int k : plan.nodesLeftOut) nodes += (nodes.empty() ? "" : ", ") + std::to_string(k);
        notes.push_back(formatC("%d observations were left out of Fit.in: the model does not "
                                "reach observation node%s ",
                                plan.leftOut, plan.nodesLeftOut.size() == 1 ? "" : "s") +
                        nodes);
    }
    return notes;
}

std::string backupPath(const std::string& path) { return path + ".bak"; }

Outcome applyWriteBack(const WriteBackPlan& plan, bool keepBackups,
                       std::vector<std::string>* backupsWritten) {
    std::string problem;
    if (backupsWritten) backupsWritten->clear();
    if (keepBackups) {
        for (const FileRewrite& file : plan.files) {
            // The first original stays: a second rewrite does not replace it with the first.
            const std::string backup = backupPath(file.path);
            if (!missing(backup)) continue;
            if (!writeFileAtomic(backup, file.before, &problem)) {
                return Outcome::notOpened(backup, problem);
            }
            if (backupsWritten) backupsWritten->push_back(backup);
        }
    }
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        if (writeFileAtomic(plan.files[i].path, plan.files[i].after, &problem)) continue;
        // Put back what was already rewritten, so that the project stays as it was.
        for (std::size_t j = 0; j < i; ++j) {
            writeFileAtomic(plan.files[j].path, plan.files[j].before);
        }
        return Outcome::notOpened(plan.files[i].path, problem);
    }
    return Outcome::success();
}

}  // namespace mrs::hyd
