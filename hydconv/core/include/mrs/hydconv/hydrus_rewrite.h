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

// Observation data for Fit.in: times and, per observation node, one water content per time.
// A value that is not finite (kNotCovered) is an observation the model cannot give (the node
// lies below it): it is left out of Fit.in.
struct FitSeries {
    std::vector<double> times;
    std::vector<std::vector<double>> values;  // [observation node][time]
    int observationCount() const;             // the finite values: the data lines written
    int leftOut() const;                      // the values that are not finite
};

// The lines of Fit.in up to the header of its data block, with the count line set, and the
// observations of the data block that a write-back of water contents does not replace.
struct FitTemplate {
    std::vector<std::string> lines;     // without line ends
    std::vector<std::string> lineEnds;  // the end of each kept line as read
    std::string newLineEnd = "\n";      // the end of the lines written after them (the file's)
    // Data lines of other types (outflow, pressure heads, retention points ...) and water
    // contents at positions the series does not write, as read with their own ends.
    std::vector<TextLine> keptData;
};

// Reads Fit.in up to its data-block header (the first line whose first token begins with
// "H", at most 256 lines), keeps the data lines after it that the series does not replace
// (every line whose type is not 2, water content, or whose position is not one of the series'
// observation nodes 1 .. K) and sets the line after the last "N..." line before the header to
// the number of data lines: those kept and those of the series. 0 on success, 1 without a
// header within 256 lines (*detail says so).
int prepareFit(const std::string& text, const FitSeries& series, FitTemplate& fit,
               std::string* detail = nullptr);

inline constexpr const char* kFitEndLine =
    "end*** END OF INPUT FILE 'FIT.IN' **********************************\n";

// The text of the rewritten Fit.in: the kept lines as read, the kept data lines, one data line
// per node and time with a finite value (time 0 written as 0.1), the end line; the new lines
// end as the file's lines do.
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
    int observations = 0;      // data lines of the series written into Fit.in
    int keptObservations = 0;  // data lines of Fit.in kept as they were
    int leftOut = 0;           // observations left out: the model does not reach the node
    std::vector<int> nodesLeftOut;  // those observation nodes (1-based)
    // "Brv->HYD" on a project without Fit.in: PROFILE.DAT alone, and the Fit.in not written.
    std::string fitNotWritten;
};

// What a carried-out plan did beyond rewriting its files, one sentence each: the Fit.in that
// was not written and the observations left out. Empty when there is nothing to say.
std::vector<std::string> writeBackNotes(const WriteBackPlan& plan);

// "HYD->HYD": Fit.in with the series of hydrusFitSeries. Code 1 with the path when Fit.in
// cannot be opened or is read-only, 2 with "Cannot read HYDRUS input file 'Fit.in' " when it
// has no data-block header.
Outcome planHydrusWriteBack(const HydrusRun& run, bool fromModel, const std::string& fitPath,
                            WriteBackPlan& plan);
// "Brv->HYD": PROFILE.DAT of the project folder and Fit.in, both read and checked before
// anything is written, so that the project is rewritten whole or not at all. A project
// without Fit.in gets PROFILE.DAT alone (fitNotWritten names the Fit.in). Refused: no
// results ("Brevant data have to be loaded"), a PROFILE.DAT that holds pressure heads or
// whose SELECTOR.IN does not say what it holds (the message names the flag InitCond), a
// PROFILE.DAT or Fit.in that cannot be read, is refused by the rewrite or is read-only (the
// warnings of the converter, with the reason in detail).
Outcome planResultsWriteBack(const HydrusRun& run, const ResultSeries& results,
                             const std::string& projectFolder, const std::string& fitPath,
                             WriteBackPlan& plan);
// Carries out a plan: first the previous text of every file as NAME.bak beside it (when
// keepBackups and no NAME.bak exists yet, so that the first original is never replaced by a
// later rewrite), then the new texts. When a file cannot be written the ones already
// rewritten get their previous text back, and the outcome names the file (code 1).
// *backupsWritten gets the backups this call wrote.
Outcome applyWriteBack(const WriteBackPlan& plan, bool keepBackups = true,
                       std::vector<std::string>* backupsWritten = nullptr);
// The backup of a rewritten file: NAME.bak beside it.
std::string backupPath(const std::string& path);

// The series of "HYD->HYD" over the print times: with fromModel the 8-layer model value at
// each observation depth (not finite where the model does not reach the node), else the observed water content at the observation time nearest
// to each print time (the first of equally near ones). Code 2 when there is nothing to take.
Outcome hydrusFitSeries(const HydrusRun& run, bool fromModel, FitSeries& series);
// The series of "Brv->HYD": the result times and the MRS water content at each node (not
// finite where no layer of the result holds the node).
FitSeries resultsFitSeries(const ResultSeries& results);
// The layers written into PROFILE.DAT by "Brv->HYD": the current grid with the water
// contents of the first results file, as many layers as that file has.
LayeredModel initialProfile(const ResultSeries& results);

}  // namespace mrs::hyd
