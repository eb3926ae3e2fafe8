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

// Line store of the rewrites.
inline constexpr int kMaxProfileLines = 300;
inline constexpr std::size_t kMaxProfileLineLength = 155;
inline constexpr std::size_t kMaxFitLineLength = 128;
inline constexpr int kMaxFitHeaderLines = 256;

// Replaces the initial condition of every node line of PROFILE.DAT with the water content of
// the layer holding the node (at least thr + 0.001 of the node's material) and rewrites the
// file. Returns 0 on success, 1 when the file cannot be read or is not a profile this rewrite
// can handle safely (then *detail, when given, says why), 2 when it cannot be written.
int rewriteProfile(const std::string& path, const LayeredModel& layers, double unitFactor,
                   const std::vector<Material>& materials, std::string* detail = nullptr);

// The lines of Fit.in up to the header of its data block, with the count line set.
struct FitTemplate {
    std::vector<std::string> lines;  // without line ends
};

// Reads Fit.in up to its data-block header (the first line whose first token begins with
// "H", at most 256 lines) and sets the line after the last "N..." line before it to the
// observation count. 0 on success, 1 without a header within 256 lines or with a line too
// long for the line store (*detail says which).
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

// The text of the rewritten Fit.in: the kept lines, one data line per node and time (time 0
// written as 0.1), the end line.
std::string formatFit(const FitTemplate& fit, const FitSeries& series);
// Writes it; code 1 with the path when the file cannot be created.
Outcome writeFit(const std::string& path, const FitTemplate& fit, const FitSeries& series);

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
