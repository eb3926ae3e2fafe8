// One inversion run of mrsinv without its windows: the records of the data set are read,
// filtered and fitted, the sounding is inverted against the kernel matrix and the result
// files are written beside the data, all named from the base path B (the data path without
// its extension). The run ends with an error code whose message the error window shows.
//
// Also here, as plain functions: the texts of the "View" window (matrix summary, data file,
// blacklist) and the toggling and writing back of blacklist lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mrs/inversion/inversion.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/file_io.h"

namespace mrs::inversion {

enum class ErrorCode : int {
    None = 0,
    Allocation = 1,        // no step raises it
    NotEnoughData = 2,
    MatrixFile = 3,
    AntennaType = 4,
    Interrupted = 5,       // no step raises it
    AntennaSize = 6,
    NoModel = 7,           // no step raises it
};

// The text of the error window for a code ("ERROR. Non-recognized error. " for others).
const char* errorMessage(int code);
inline const char* errorMessage(ErrorCode code) { return errorMessage(static_cast<int>(code)); }

// The input check made before a run: the path to show in the "Could not open file" window
// (the matrix path, or B for the data), or nullopt when both inputs can be opened. The data
// path must name the sounding file of the data set, a readable file ending in ".inp" in any
// case ("site.INP" too): the calibration flag and the loop size are read from it, and a
// record file or a results file given in its place would silently give neither.
struct InputProblem {
    bool matrix = false;  // the matrix (else the data) cannot be used
    std::string path;
    std::string reason;
};
std::optional<InputProblem> checkRunInputs(const RunParameters& p);
// The data half of that check.
std::optional<InputProblem> checkDataPath(const std::string& dataPath);

struct RunReport {
    std::string basePath;                 // B
    std::string detail;                   // why the run ended with its code
    std::vector<std::string> notes;       // records skipped, limits applied, files skipped
    std::vector<std::string> fileErrors;  // output files that could not be written
    bool resultFilesWritten = false;
    Sounding sounding;
    InversionSettings settings;           // what the sounding was inverted with
    InversionResult result;
};

// Applies the limits of "Run" (applyRunLimits, one note per value changed), resolves the
// automatic values of p (both written back), checks the inputs, and runs the computation in
// order: scan, processing, inversion, result files. progress gets 0..100. The files of the
// run are written as one set with its manifest (FileSet, setManifestPath): all of them or,
// when the run fails or stops, none. writes.followLinks false refuses links in place of the
// output files (a tree the suite owns); by default they are written through.
//
// extension, when given, is called once the sounding is inverted without error and before
// the files are switched, with the parameters as the run resolved them: what it adds to the
// set is switched with the run's files (the appraisal B_appraisal.txt). A run switches the
// appraisal of an earlier run out with its set (removed unless the extension writes it
// again): it described results that the run replaces.
using RunExtension =
    std::function<void(const RunParameters& p, RunReport& report, FileSet& outputs)>;
ErrorCode runInversion(RunParameters& p, const ProgressFn& progress = {},
                       RunReport* report = nullptr, WriteOptions writes = {},
                       const RunExtension& extension = {});

// "View" window texts; an unreadable file gives no lines.
std::vector<std::string> matrixViewLines(const std::string& matrixPath);
std::vector<std::string> fileViewLines(const std::string& path);

// The blacklist of a data path: its last four characters replaced by ".qbl".
std::string blacklistPathOf(const std::string& dataPath);

// A double click on a blacklist line: "good" when any of its first 11 characters is 'b' or
// 'B', else "bad " (its first four characters replaced).
void toggleBlacklistLine(std::string& line);

// Writes the listed lines back as the blacklist file, whole.
bool writeBlacklistLines(const std::string& path, const std::vector<std::string>& lines,
                         std::string* error = nullptr);

}  // namespace mrs::inversion
