// Inversion of a processed sounding into a layered profile.
//
// Water content: the FID1 amplitudes e0(q) are inverted for w >= 0 per layer with a
// regularised solve whose parameter is chosen automatically (discrepancy rule) or given.
// T1: the FID2 amplitudes, measured after the recovery delay tau, see the magnetisation
// recovered to w (1 - exp(-tau / T1)); per-layer factors f >= 0 of the first-pass water
// content fit them, and T1 = -tau / ln(1 - f).
// T2*: the fitted decay curves of all records are inverted sample by sample in time (the
// parameter chosen from a trade-off curve of misfit against roughness), and the decay of
// every layer's water content over time is fitted with a single exponential.
// Finally T2* and T1 are drawn towards their water-weighted means, more strongly in layers
// with little water, where they are poorly resolved.
#pragma once

#include <string>
#include <vector>

#include "mrs/inversion/layer_kernel.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/kernel_matrix.h"

namespace mrs::inversion {

struct InversionSettings {
    int layers = -1;                 // 1..40; below 1: one layer per record
    double regularizationW = -1;     // negative: automatic
    double regularizationT1 = -1;    // negative: automatic
    double dataLoopSizeM = -1;       // loop size of the sounding file, -1 when it has none
    int dataLoopType = 1;            // loop type code of the records
};

struct LayerResult {
    double topM = 0, bottomM = 0;
    double w = 0;            // water content (fraction), before the frequency correction
    double t2StarMs = 0;
    double t1Ms = 0;
    double w2 = 0;           // apparent water content seen by the second pulse
};

// Per record, in ascending order of q1 (the columns by q2 in ascending order of q2).
struct RecordResult {
    double q1 = 0;               // pulse moment, duplicates raised by 1 A ms
    double modelE0 = 0;          // G w of the final model, nV
    double firstPassModelE0 = 0; // G w of the first water-content pass
    double lastSolveModelE0 = 0; // model of the last full solve (see B.qov column 14)
    double q2 = 0;               // by q2: second pulse moment, duplicates raised by 1
    double e2 = 0;               // by q2: FID2 amplitude, nV
    double modelE2 = 0;          // by q2: model FID2 amplitude
    double t1DataMs = 0;         // apparent T1 of (E1 by q1, E2 by q2), row by row
    double t1ModelMs = 0;        // the same for the models
};

struct TradeOffRow {
    double parameter = 0;
    double tf = 0;               // trade-off function, smaller is better
    double rmseNv = 0;
    double roughnessNorm = 0;    // sqrt sum (w_k - w_{k-1})^2
    double waterNorm = 0;        // sqrt sum w_k^2
};

struct InversionResult {
    int inclinationDeg = 0;      // of the matrix
    double matrixLoopSizeM = 0;
    double matrixLarmorHz = 0;
    bool shortFid1 = false;      // FID1 of fewer than 21 samples: nothing was inverted
    std::vector<LayerResult> layers;
    std::vector<RecordResult> records;
    double parameterW = -1;      // the parameter used for the time-sample inversion
    double parameterT1 = -1;     // the parameter of the T1 solve
    double parameterAutomatic = 0; // chosen by the first water-content pass
    double parameterOptimal = 0; // smallest value of the trade-off function
    double rmseFid1 = 0, rmseFid2 = 0, rmseT1 = 0;
    double recoveryDelayMs = 0;  // tau
    std::vector<TradeOffRow> tradeOff;
    std::vector<std::string> notes;  // geometry or data limits met on the way
};

struct InversionOutcome {
    int errorCode = 0;           // 0, 2 (no records to invert), 3, 4 or 6
    std::string detail;          // what went wrong, for a code
    InversionResult result;
};

// Apparent T1 (ms) from the water contents seen by the first (w) and the second pulse (w2)
// after the recovery delay tau (ms); fid2Samples is h8. Always within 50..3000.
double apparentT1(double w, double w2, double tauMs, int fid2Samples);

// Recovery delay between the two pulses' magnetisations, ms:
// (h6 / 2 + h5 / 16 + h4 + h3 / 16 + h2 / 2) dt in single precision.
double recoveryDelayMs(const RecordHeader& h, float dtMs);

// The sounding must be in ascending order of q1 (as processSounding leaves it).
InversionOutcome invertSounding(const Sounding& sounding, const KernelMatrix& matrix,
                                const InversionSettings& settings);
// Reads the matrix file first (code 3 when it cannot be read).
InversionOutcome invertSounding(const Sounding& sounding, const std::string& matrixPath,
                                const InversionSettings& settings);

}  // namespace mrs::inversion
