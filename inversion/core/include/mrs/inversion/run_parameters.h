// The parameters of an inversion run and their file qua_ipar.qin.
//
// The file lives in the folder that was current when mrsinv started:
//   line 1  matrix path
//   line 2  data path (the ".inp" file of the sounding)
//   line 3  fifteen numbers: window (ms), filter mode (1 band-pass, 0 RC), band (Hz),
//           time constant (ms), regularisation of w, layers, reserved flag, fit-to-page,
//           print header, notch on, notch frequency (Hz), Cp automatic, Cp, notch passes,
//           regularisation of T1.
// Automatic numbers are stored as -1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mrs/inversion/sounding_processing.h"

namespace mrs::inversion {

struct RunParameters {
    std::string matrixPath = "c:";
    std::string dataPath = "c:";
    int windowMs = -1;              // -1: automatic (200)
    int filterMode = 0;             // 1 band-pass, 0 RC filter
    double bandHz = -1;             // band-pass half width; -1: automatic (10)
    float timeConstantMs = -1;      // RC time constant; -1: automatic (15)
    double regularizationW = -1;    // negative: automatic
    double regularizationT1 = -1;   // negative: automatic
    int layers = -1;                // -1: one layer per record
    int reservedFlag = 1;           // always 1
    int fitToPage = 1;              // printing
    bool printHeader = true;        // printing
    bool notchOn = false;
    double notchFrequencyHz = 50;   // 50 or 60
    int cpAutomatic = 1;            // 1: Cp = 7e-9
    double cp = 7e-9;               // permeability constant
    int notchPasses = 3;            // 3 "Wide", 1 "Narrow"
    double notchBandHz = 3.0;       // not stored in the file; at most 3
};

// Name of the parameter file in the start folder.
inline constexpr const char* kRunParameterFileName = "\\qua_ipar.qin";

// Reads the file at path into p. False when the file cannot be read; p then keeps the
// values it had (the defaults above for a fresh RunParameters). A file that ends before its
// two path lines and fifteen numbers, or holds a token that is not a number, is still read
// (missing values keep their previous value, a non-numeric token reads as 0), and *problem,
// when given, says what is wrong with it; it is left empty for a complete file.
bool loadRunParameters(const std::string& path, RunParameters& p, std::string* problem = nullptr);

// The parameters of a run of the command-line tool: those of the given file, which must be
// readable and complete (otherwise nullopt and *problem says why: "could not open ..." or
// what is wrong with the file).
std::optional<RunParameters> runParametersFromFile(const std::string& path, std::string* problem);

// The file's text: the two paths and line 3 in the formats
// "%5i  %2i  %4.2f  %6.2f  %8.2f  %3i  %2i %2i %2i %2i %4.1f %2i %3.2e %2i %8.2f\n".
std::string formatRunParameters(const RunParameters& p);
// Writes the file whole; false (and *error) when it cannot be written.
bool saveRunParameters(const std::string& path, const RunParameters& p,
                       std::string* error = nullptr);

// The ranges of the run's values (also those of the dialog's arrow controls).
inline constexpr int kWindowMsMin = 100, kWindowMsMax = 1000;
inline constexpr int kBandHzMin = 1, kBandHzMax = 50;
inline constexpr int kTimeConstantMsMin = 2, kTimeConstantMsMax = 50;
inline constexpr int kLayersMin = 1, kLayersMax = 40;
inline constexpr double kNotchBandHzMax = 3.0;

// The limits a typed value gets when the dialog's values are taken for a run.
int limitWindowMs(int windowMs);            // kWindowMsMin..kWindowMsMax
double limitBandHz(double bandHz);          // kBandHzMin..kBandHzMax
float limitTimeConstantMs(float tauMs);     // kTimeConstantMsMin..kTimeConstantMsMax
int limitLayers(int layers);                // kLayersMin..kLayersMax
double limitNotchBandHz(double bandHz);     // at most kNotchBandHzMax

// Where the values of a run come from.
enum class ParameterSource {
    // The controls of the inversion dialog: a checked box gave -1 (automatic), every other
    // value was typed.
    Dialog,
    // A parameter file run without the dialog: the values the dialog shows as automatic when
    // it opens such a file (a band or time constant of 0 or less, fewer than one layer) are
    // automatic first, so that the run is the one "Run" would start from that file.
    File,
};

// The limits of the dialog's "Run", the one place that applies them (the dialog, mrs invert,
// mrs process and the run itself): window 100..1000 ms, band 1..50 Hz, time constant
// 2..50 ms, layers 1..40 for every value that is not automatic (-1), notch band at most
// 3 Hz. Returns one line for each value changed, with both values
// ("window 5000 ms is limited to 1000 ms").
std::vector<std::string> applyRunLimits(RunParameters& p, ParameterSource source);

// The automatic values a run resolves before it starts: window -1 -> 200 ms; band-pass
// with a negative band -> 10 Hz; RC filter with a negative time constant -> 15 ms.
void resolveAutomatic(RunParameters& p);

// The processing parameters of a resolved run: the signed filter value x (band for the
// band-pass, -time constant for the RC filter), and the notch as the dialog shows it
// (60 Hz only when the file says 60, one pass only when it says 1, band at most 3 Hz).
ProcessingParameters processingParameters(const RunParameters& p);

}  // namespace mrs::inversion
