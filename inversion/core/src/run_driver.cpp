#include "mrs/inversion/run_driver.h"

#include <cctype>

#include "mrs/inversion/appraisal.h"
#include "mrs/inversion/processing_files.h"
#include "mrs/inversion/result_files.h"
#include "mrs/file_io.h"
#include "mrs/kernel_matrix.h"
#include "mrs/paths.h"
#include "mrs/record_file.h"
#include "mrs/results_file.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::inversion {
namespace {

// Line 1 of the sounding file as the report quotes it.
std::string firstLine(const std::string& path) {
    std::optional<std::string> text = readWholeFile(path);
    if (!text) return {};
    TokenReader reader(std::move(*text));
    std::string line;
    reader.readLine(line);
    return line;
}

}  // namespace

const char* errorMessage(int code) {
    switch (code) {
        case 1: return "ERROR 1. Could not allocate an array ";
        case 2: return "ERROR 2. Not enough data for inversion ";
        case 3: return "ERROR 3. Could not open matrix file ";
        case 4: return "ERROR 4. Antenna type is wrong ";
        case 5: return "ERROR 5. Interrupted by user ";
        case 6: return "ERROR 6. Antenna size is wrong ";
        case 7: return "ERROR 7. You forgot to make the model ";
        default: return "ERROR. Non-recognized error. ";
    }
}

std::optional<InputProblem> checkDataPath(const std::string& dataPath) {
    const PathParts parts = splitPath(dataPath);
    const std::string base = basePath(dataPath);
    if (parts.name.empty() || parts.extension.size() < 2) {
        return InputProblem{false, base, dataPath + ": the data path has no extension, so it names "
                                                    "no sounding file; give the .inp file of the "
                                                    "data set"};
    }
    std::string extension = parts.extension;
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".inp") {
        return InputProblem{false, base, dataPath + ": the data path names no sounding file; give "
                                                    "the .inp file of the data set"};
    }
    std::string reason;
    if (!readWholeFile(dataPath, &reason, 64u << 20)) return InputProblem{false, base, reason};
    return std::nullopt;
}

std::optional<InputProblem> checkRunInputs(const RunParameters& p) {
    std::string reason;
    if (!readWholeFile(p.matrixPath, &reason, 64u << 20)) return InputProblem{true, p.matrixPath, reason};
    return checkDataPath(p.dataPath);
}

ErrorCode runInversion(RunParameters& p, const ProgressFn& progress, RunReport* report,
                       WriteOptions writes, const RunExtension& extension) {
    RunReport local;
    RunReport& rep = report ? *report : local;
    rep = RunReport{};

    // The limits of "Run" (the dialog has applied them already; other callers have not).
    rep.notes = applyRunLimits(p, ParameterSource::Dialog);
    resolveAutomatic(p);
    const DataSetPaths paths = dataSetPaths(p.dataPath);
    rep.basePath = paths.basePath;
    const std::string& B = rep.basePath;
    if (std::optional<InputProblem> problem = checkRunInputs(p)) {
        rep.detail = problem->reason;
        return problem->matrix ? ErrorCode::MatrixFile : ErrorCode::NotEnoughData;
    }
    // The temporaries a killed run of this data set left behind.
    removeStaleTemporariesOfBase(B);
    // A data set whose writing was stopped while it was switched mixes two soundings.
    if (std::string problem = dataSetProblem(B); !problem.empty()) {
        rep.detail = problem;
        return ErrorCode::NotEnoughData;
    }

    // Records of the data set (fewer than four: not a sounding).
    const DataSetScan scan = scanDataSet(paths);
    if (scan.count < 4) {
        rep.notes.insert(rep.notes.end(), scan.skipped.begin(), scan.skipped.end());
        rep.detail = "Could not open QUARN data files: " + tooFewRecordsDetail(scan, B);
        return ErrorCode::NotEnoughData;
    }
    for (std::string& note : recordScanNotes(scan, B)) rep.notes.push_back(std::move(note));

    // Filtering and fitting of every record.
    const ProcessingParameters processing = processingParameters(p);
    const int W = windowSamples(p.windowMs, scan.header, sampleIntervalMs(scan.f0));
    // Every output of the run (B.f<k>, B.qbl, B.qid, then B.qov, B.qvi, B_TF.txt) is written
    // as one set at the end: a run that is stopped on the way leaves the previous set whole.
    FileSet outputs(writes);
    outputs.setManifest(setManifestPath(B));
    ProcessingOutcome processed = processDataSet(paths, scan, processing, W, progress, &outputs);
    rep.notes.insert(rep.notes.end(), processed.warnings.begin(), processed.warnings.end());
    rep.fileErrors = processed.fileErrors;
    if (!processed.error.empty()) {
        rep.detail = processed.error;
        return ErrorCode::NotEnoughData;
    }
    rep.sounding = std::move(processed.sounding);

    // Inversion against the matrix.
    ResultContext context;
    context.basePath = B;
    context.matrixPath = p.matrixPath;
    context.soundingLine1 = firstLine(paths.soundingPath);
    InversionSettings settings;
    settings.layers = p.layers;
    settings.regularizationW = p.regularizationW;
    settings.regularizationT1 = p.regularizationT1;
    settings.dataLoopSizeM = readLoopSize(paths, &context.loopSizeLine);
    settings.dataLoopType = scan.loopType;
    rep.settings = settings;
    InversionOutcome inverted = invertSounding(rep.sounding, p.matrixPath, settings);
    rep.result = std::move(inverted.result);
    rep.detail = inverted.detail;
    rep.notes.insert(rep.notes.end(), rep.result.notes.begin(), rep.result.notes.end());
    // A FID1 too short to fit still leaves its (empty) result files, whatever the matrix.
    // A failed inversion writes nothing: its processing files beside the results of an
    // earlier run would make a set of two runs.
    if (inverted.errorCode != 0 && !rep.result.shortFid1) {
        outputs.clear();
        return static_cast<ErrorCode>(inverted.errorCode);
    }

    context.dataLoopType = scan.loopType;
    context.bandPass = processing.filter > 0.0;
    context.bandHz = p.bandHz;
    context.timeConstantMs = static_cast<double>(p.timeConstantMs);
    context.cp = p.cpAutomatic ? 7e-9 : p.cp;
    addResultFiles(rep.sounding, rep.result, context, outputs);
    outputs.removeWithSet(appraisalPath(B));
    if (extension && inverted.errorCode == 0) extension(p, rep, outputs);
    rep.resultFilesWritten = outputs.commit(&rep.fileErrors);
    if (progress) progress(100);
    return static_cast<ErrorCode>(inverted.errorCode);
}

std::vector<std::string> matrixViewLines(const std::string& matrixPath) {
    std::string error;
    std::optional<KernelMatrix> header = readKernelMatrixHeader(matrixPath, &error);
    if (!header) return {};
    return matrixSummaryLines(*header);
}

std::vector<std::string> fileViewLines(const std::string& path) {
    std::vector<std::string> lines;
    std::optional<std::string> text = readWholeFile(path);
    if (!text || looksBinary(*text)) return lines;
    TokenReader reader(std::move(*text));
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return lines;
}

std::string blacklistPathOf(const std::string& dataPath) {
    const std::size_t keep = dataPath.size() >= 4 ? dataPath.size() - 4 : 0;
    return dataPath.substr(0, keep) + ".qbl";
}

void toggleBlacklistLine(std::string& line) {
    const char* replacement = blacklistLineMarksBad(line) ? "good" : "bad ";
    if (line.size() < 4) line.resize(4, ' ');
    line.replace(0, 4, replacement);
}

bool writeBlacklistLines(const std::string& path, const std::vector<std::string>& lines,
                         std::string* error) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return writeFileAtomic(path, text, error);
}

}  // namespace mrs::inversion
