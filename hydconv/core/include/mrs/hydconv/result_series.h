// The inverted MRS profiles of a series of soundings (one results file ".qov" per time step
// of an export tree) and their comparison with the HYDRUS simulation: water content at the
// HYDRUS nodes, differences, water columns between two depths, misfits, and the tables for
// Surfer and Grapher.
#pragma once

#include <string>
#include <vector>

#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/layering.h"

namespace mrs::hyd {

inline constexpr int kMaxResultTimes = 4096;

// Layout of the model and results files, as the converter's version buttons choose it:
// "Brevant 6.6" or "Brevant 12.x".
enum class ModelVersion { V66, V12 };

struct ResultSeries {
    int count = 0;             // R_n, entries of the index file read
    std::string timeUnit;      // token 4 of the index file's first line
    std::vector<double> times; // result time per entry (file time units)
    std::vector<LayeredModel> layers;  // per entry: its layers (top, bottom in m, water fraction)
    // The current grid: every file read overwrites the tops and bottoms of its layers, so that
    // its count and first layers are those of the last file read.
    LayeredModel grid;
    // Water contents of the first results file (the initial profile written back to HYDRUS).
    LayeredModel initial;
    // MRS water content at each observation node and entry: the layer holding its depth,
    // kNotCovered when the node lies below the layers of that entry.
    std::vector<std::vector<double>> observationMrs;
    // Times of the index file that were not finite numbers and read as 0 (file and line).
    std::vector<std::string> warnings;
};

// The export root R of an index file F/name.bhm: F/name.
std::string exportRoot(const std::string& indexPath);

// A model file name taken from an index file must name a file inside its Time_t folder:
// no path separator, no "..", at least five characters ("x.mod"). Empty when it is
// acceptable, else the message that refuses it.
std::string refuseModelFileName(const std::string& name);

// A refusal naming the folder when it is a symbolic link ("" otherwise): inside the export
// tree the tool writes only into real folders, and files there are never followed through
// links either.
std::string refuseLinkedFolder(const std::string& folder);

// Loads the results of every entry of the index file (R/Time_t/<model name>.qov), copies each
// results file into R/All_zud and reads its layers in the given layout. Codes as in Outcome:
// 1 with the path of the missing root, folder or file, 2 with the message of a refused index
// or results file. On a failure after the index was opened the series is left empty.
Outcome loadResults(const std::string& indexPath, const HydrusRun& run, ModelVersion version,
                    ResultSeries& series);

// Sets observationMrs for the observation nodes of a run (again after the project was
// loaded anew, so that the depths are those of the run shown).
void mapObservations(const HydrusRun& run, ResultSeries& series);

// Linear interpolation of (times, values) at x: the value itself at an equal time, the line
// through the first two points below the first time and through the last two above the last
// one. One point gives its value, none gives 0; two equal neighbouring times give the first.
double interpolateSeries(const std::vector<double>& times, const std::vector<double>& values,
                         double x);

// interpolateSeries for times that increase strictly, found by bisection: the same values,
// in log(n) rather than n steps (the tables of a long simulation hold thousands of times).
double interpolateIncreasing(const std::vector<double>& times, const std::vector<double>& values,
                             double x);
// True when every time is larger than the one before.
bool strictlyIncreasing(const std::vector<double>& times);

struct WaterColumn {
    double mm = 0;     // water column between the two depths, mm
    int firstNode = 0; // a
    int lastNode = 0;  // b
};
// The water column of one profile (values per node) between ztop and zbot (m): from the first
// node at or below ztop to the first node after it at or below zbot, the sum of the node
// intervals times the value at their upper node. Without such nodes the whole profile.
WaterColumn waterColumn(const HydrusRun& run, const std::vector<double>& valuePerNode,
                        double ztopM, double zbotM);

// Everything the graphs and exports show, recomputed from a run and a series.
struct Comparison {
    std::vector<std::vector<double>> mrsAtNode;        // [node][entry]
    std::vector<std::vector<double>> mrsAtPrintTime;   // m: [node][print time]
    std::vector<std::vector<double>> difference;       // theta_HYDRUS - m: [node][print time]
    std::vector<double> volumeMrsMm;                   // per entry
    std::vector<double> volumeHydrusMm;                // per entry
    double ztopUsedM = 0;                              // |depth_a| of the first entry
    double zbotUsedM = 0;                              // |depth_b| of the first entry
    double rmsDifference = 0;                          // over all print times and nodes
    double rmsVolumeMm = 0;                            // of the two water-column series
    // Per observation node: the 8-layer HYDRUS value per print time ("HYDRUS->Brevant") and
    // the RMS difference between it (print time i) and the MRS value (entry i), over the
    // pairs where both models reach the node.
    std::vector<std::vector<double>> observationLayer;
    std::vector<double> observationRms;
};

// Draw: node mapping, differences, water columns (between ztop and zbot, m) and misfits.
Comparison compareWithHydrus(const HydrusRun& run, const ResultSeries& series, double ztopM,
                             double zbotM);

// The three exports, as text.
std::string formatBrevantToSurfer(const ResultSeries& series);
std::string formatDifferenceToSurfer(const HydrusRun& run, const Comparison& comparison);
std::string formatVolumeToGrapher(const ResultSeries& series, const Comparison& comparison);
// Writes them into R/Brevant_to_Surfer (created when missing); code 1 with the path of a file
// that cannot be written.
Outcome writeComparisonExports(const std::string& indexPath, const HydrusRun& run,
                               const ResultSeries& series, const Comparison& comparison);

}  // namespace mrs::hyd
