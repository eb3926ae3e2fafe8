// Writing the result files of an inversion, beside their readers in results_file.h:
//   B.qov     results: the data set's header, the layers and the fitted values per record
//   B.qvi     report shown in the main window
//   B_TF.txt  trade-off table of the regularisation
// (the stacked signals B.qid are written by the record processing). The formatters return
// the whole text; the caller writes it in one step through writeFileAtomic.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mrs/results_file.h"

namespace mrs {

// B.qov from its values; the counts of line 2 are those of the layer and record lists.
std::string formatResultsFile(const ResultsFile& results);

// The values of the report B.qvi.
struct InversionReport {
    std::string soundingLine1;       // line 1 of B.inp as read (its line end is added)
    std::string loopSizeLine;        // the line of B.inp examined for the loop size
    std::string basePath;            // B
    std::string matrixPath;
    int dataLoopType = 1;
    double matrixLoopSizeM = 0;
    int inclinationDeg = 0;          // of the matrix
    double f0Hz = 0;                 // reference frequency of the data
    double filteringWindowMs = 0;    // W dt
    bool bandPass = false;
    double bandHz = 0;               // band-pass half width
    double timeConstantMs = 0;       // RC filter
    double cp = 7e-9;                // permeability constant
    double averageSnr = 0;
    double enIn = 0;                 // 0.2 x mean noise
    double meanNoiseNv = 0;
    double rmseFid1Nv = 0, rmseFid2Nv = 0, rmseT1Ms = 0;
    double parameterW = -1, parameterT1 = -1;
    int layers = 0;
    int pulseMoments = 0;
};

// Geomagnetic field of a Larmor frequency: f / 0.0426 Hz per nT.
constexpr double kNanoteslaPerHz = 23.474178403755869;

std::string formatReport(const InversionReport& report);

// One row of the trade-off table: the parameter, the trade-off value TF (written as
// sqrt(TF / 101)), the RMSE (nV), the roughness and the size of the water content.
struct TradeOffLine {
    double parameter = 0, tf = 0, rmseNv = 0, roughnessNorm = 0, waterNorm = 0;
};

std::string formatTradeOffTable(double optimalParameter, double t1Parameter,
                                const std::vector<TradeOffLine>& rows);

}  // namespace mrs
