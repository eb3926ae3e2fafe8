// Writing data back into a HYDRUS project for an inverse run: the initial water content of
// "PROFILE.DAT" and the observation data of "Fit.in". Both files belong to HYDRUS: only the
// lines described here are changed, all others are copied as they are.
#pragma once

#include <string>
#include <vector>

#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/layering.h"
#include "mrs/hydconv/result_series.h"

namespace mrs::hyd {

// Line store of the rewrites. Lines are read whole whatever their length; each line keeps
// its own line end ("\r\n" in projects written on Windows) and every line that is not
// changed is copied byte for byte.
inline constexpr int kMaxProfileLines = 300;
inline constexpr int kMaxFitHeaderLines = 256;
// Fields of a PROFILE.DAT node line that the rewrite rebuilds (node, x, h, Mat, Lay, Beta,
// Axz, Bxz, Dxz); the columns after them (temperature, concentrations) are kept as they are.
inline constexpr int kProfileNodeFields = 9;

// One line of a text and its own end: "\r\n", "\n" or "" (the last line of a file without one).
struct TextLine {
    std::string text;
    std::string end;
};
std::vector<TextLine> splitLinesKeepingEnds(const std::string& text);

// The rewritten text of PROFILE.DAT, nothing written: the third field of every node line
// replaced with the water content of the layer holding the node (at least thr + 0.001 of the
// node's material), the first nine fields rebuilt, the rest of the line and its end kept.
// 0 with *out, or 1 when the text is not a profile this rewrite can handle safely (*detail
// says why, naming the line). path only names the file in the messages.
int rewriteProfileText(const std::string& text, const std::string& path,
                       const LayeredModel& layers, double unitFactor,
                       const std::vector<Material>& materials, std::string& out,
                       std::string* detail = nullptr);
// The same on the file, which is then replaced. Returns 0 on success, 1 when the file cannot
// be read or is refused as above, 2 when it cannot be written (a read-only file included).
// It does not look at the initial-condition flag of SELECTOR.IN: planResultsWriteBack does.
int rewriteProfile(const std::string& path, const LayeredModel& layers, double unitFactor,
                   const std::vector<Material>& materials, std::string* detail = nullptr);

// The lines of Fit.in up to the header of its data block, with the count line set.
struct FitTemplate {
    std::vector<std::string> lines;     // without line ends
    std::vector<std::string> lineEnds;  // the end of each kept line as read
    std::string newLineEnd = "\n";      // the end of the lines written after them (the file's)
};

// Reads Fit.in up to its data-block header (the first line whose first token begins with
// "H", at most 256 lines) and sets the line after the last "N..." line before it to the
// observation count. 0 on success, 1 without a header within 256 lines (*detail says so).
int prepareFit(const std::string& text, int observationCount, FitTemplate& fit,
               std::string* detail = nullptr);

inline constexpr const char* kFitEndLine =
    "end*** END OF INPUT FILE 'FIT.IN' **********************************\n";

// Observation data for Fit.in: times and, per observation node, one water content per time.
struct FitSeries {
    std::vector<double> times;
    std::vector<std::vector<double>> values;  // [observation node][time]
    int observationCount() const;             // nodes x times
};

// The text of the rewritten Fit.in: the kept lines as read, one data line per node and time
// (time 0 written as 0.1), the end line; the new lines end as the file's lines do.
std::string formatFit(const FitTemplate& fit, const FitSeries& series);
// Writes it; code 1 with the path when the file cannot be created or is read-only.
Outcome writeFit(const std::string& path, const FitTemplate& fit, const FitSeries& series);

// A write-back into the user's HYDRUS project, prepared whole before anything is written:
// every file it will rewrite with its present and its new text.
struct FileRewrite {
    std::string path;
    std::string before;
    std::string after;
};
struct WriteBackPlan {
    std::vector<FileRewrite> files;
    int observations = 0;  // data lines of Fit.in
};

// "HYD->HYD": Fit.in with the series of hydrusFitSeries. Code 1 with the path when Fit.in
// cannot be opened or is read-only, 2 with "Cannot read HYDRUS input file 'Fit.in' " when it
// has no data-block header.
Outcome planHydrusWriteBack(const HydrusRun& run, bool fromModel, const std::string& fitPath,
                            WriteBackPlan& plan);
// "Brv->HYD": PROFILE.DAT of the project folder and Fit.in, both read and checked before
// anything is written, so that the project is rewritten whole or not at all. Refused: no
// results ("Brevant data have to be loaded"), a PROFILE.DAT that holds pressure heads or
// whose SELECTOR.IN does not say what it holds (the message names the flag InitCond), a
// PROFILE.DAT or Fit.in that cannot be read, is refused by the rewrite or is read-only (the
// warnings of the converter, with the reason in detail).
Outcome planResultsWriteBack(const HydrusRun& run, const ResultSeries& results,
                             const std::string& projectFolder, const std::string& fitPath,
                             WriteBackPlan& plan);
// Carries out a plan: first the previous text of every file as NAME.bak beside it (when
// keepBackups), then the new texts. When a file cannot be written the ones already
// rewritten get their previous text back, and the outcome names the file (code 1).
Outcome applyWriteBack(const WriteBackPlan& plan, bool keepBackups = true);
// The backup of a rewritten file: NAME.bak beside it.
std::string backupPath(const std::string& path);

// The series of "HYD->HYD" over the print times: with fromModel the 8-layer model value at
// each observation depth, else the observed water content at the observation time nearest
// to each print time (the first of equally near ones). Code 2 when there is nothing to take.
Outcome hydrusFitSeries(const HydrusRun& run, bool fromModel, FitSeries& series);
// The series of "Brv->HYD": the result times and the MRS water content at each node.
FitSeries resultsFitSeries(const ResultSeries& results);
// The layers written into PROFILE.DAT by "Brv->HYD": the current grid with the water
// contents of the first results file, as many layers as that file has.
LayeredModel initialProfile(const ResultSeries& results);

}  // namespace mrs::hyd
