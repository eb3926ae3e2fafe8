// The appraisal file B_appraisal.txt of an inversion: the uncertainty bands of every layer
// and the depth of investigation, written beside the results file when an appraisal is asked
// for and read back by the graphs.
//
// Layout: line 1 "#" and the column names, line 2 "# depth of investigation: X m", then one
// row per layer (top first) of white-space separated numbers in the order of the names:
// depths in m, water content in % (dead-time corrected, as the water-content graph draws it),
// T2* and T1 in ms, permeability in m/s, transmissivity in m^2/s, the water column from the
// surface to the bottom of the layer in m; each as median, 5 % and 95 % point.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mrs {

inline constexpr int kAppraisalColumns = 20;

// The names of line 1, in order.
const std::array<const char*, kAppraisalColumns>& appraisalColumnNames();

struct AppraisalRow {
    double topM = 0, bottomM = 0;
    double wMedian = 0, wP05 = 0, wP95 = 0;          // %
    double t2Median = 0, t2P05 = 0, t2P95 = 0;       // ms
    double t1Median = 0, t1P05 = 0, t1P95 = 0;       // ms
    double permMedian = 0, permP05 = 0, permP95 = 0;
    double transMedian = 0, transP05 = 0, transP95 = 0;
    double wcolMedian = 0, wcolP05 = 0, wcolP95 = 0; // m
};

struct AppraisalFile {
    double depthOfInvestigationM = 0;
    std::vector<AppraisalRow> rows;
};

std::string formatAppraisalFile(const AppraisalFile& file);

// Refuses a text without the two header lines, a row with fewer values than the names, or
// more rows than maxRows.
std::optional<AppraisalFile> readAppraisalFile(const std::string& text,
                                               std::string* error = nullptr,
                                               long maxRows = 1000);

}  // namespace mrs
