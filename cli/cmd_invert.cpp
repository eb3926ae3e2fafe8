// mrs invert DATA.inp MATRIX.mrm [PARAMS.qin]: the whole inversion run of mrsinv. The records
// are filtered and fitted, the sounding is inverted against the matrix and the result files
// B.qov, B.qvi and B_TF.txt are written beside the data; the report B.qvi is printed. A run
// that ends with an error code prints its message and exits with that code.
// With --appraise N the inversion is appraised by N synthetic soundings afterwards
// (B_appraisal.txt); the result files are the same with and without it.
#include <algorithm>
#include <ostream>
#include <unistd.h>

#include "appraise_options.h"
#include "commands.h"
#include "mrs/inversion/result_files.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/file_io.h"
#include "terminal_progress.h"

namespace mrs::cli {

int runAppraisal(const inversion::RunParameters& parameters, const inversion::RunReport& report,
                 const AppraiseRequest& appraise, std::ostream& out, std::ostream& err,
                 const char* who) {
    TerminalProgress bars(err, who, {"Appraisal"});
    bars.setMaximum(0, appraise.runs);
    const inversion::RunAppraisal run = inversion::appraiseRun(
        parameters, report, appraise.options(),
        [&bars](int done, int) { bars.setPosition(0, done); });
    if (!run.fileErrors.empty()) err << who << ": " << fileErrorLine(run.fileErrors) << "\n";
    if (run.outcome.errorCode != 0) {
        err << who << ": appraisal: " << run.outcome.detail << "\n";
        return 1;
    }
    printAppraisal(out, run.outcome.appraisal, inversion::appraisalPath(report.basePath));
    return run.written ? 0 : 1;
}

int cmdInvert(const Args& givenArgs, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("invert");
    Args args = givenArgs;
    AppraiseRequest appraise;
    if (std::optional<std::string> bad = takeAppraiseOptions(args, appraise)) {
        return usageError(self, err, *bad);
    }
    for (const std::string& a : args) {
        if (a.rfind("--", 0) == 0) return usageError(self, err, "unknown option " + a);
    }
    if (args.size() < 2 || args.size() > 3) {
        return usageError(self, err,
                          "expects a data file, a matrix file and optionally a parameter file");
    }
    inversion::RunParameters parameters;
    std::string problem;
    if (args.size() == 3) {
        std::optional<inversion::RunParameters> loaded =
            inversion::runParametersFromFile(args[2], &problem);
        if (!loaded) {
            err << "mrs invert: " << problem << "\n";
            return 2;
        }
        parameters = *loaded;
    }
    parameters.dataPath = args[0];
    parameters.matrixPath = args[1];
    // The file's values as "Run" in the dialog would take them, each change on a line.
    for (const std::string& line :
         inversion::applyRunLimits(parameters, inversion::ParameterSource::File)) {
        err << "mrs invert: " << line << "\n";
    }

    // The files are checked before anything runs, as the program does.
    if (std::optional<inversion::InputProblem> input = inversion::checkRunInputs(parameters)) {
        err << "mrs invert: Could not open file " << input->path << " (" << input->reason << ")\n";
        return 2;
    }

    TerminalProgress bars(err, "mrs invert", {"Inversion"});
    bars.setMaximum(0, 100);
    inversion::RunReport report;
    const inversion::ErrorCode code = inversion::runInversion(
        parameters, [&bars](int percent) { bars.setPosition(0, percent); }, &report);
    for (const std::string& note : report.notes) err << "mrs invert: " << note << "\n";
    if (!report.fileErrors.empty()) err << "mrs invert: " << fileErrorLine(report.fileErrors) << "\n";
    if (code != inversion::ErrorCode::None) {
        err << "mrs invert: " << inversion::errorMessage(code);
        if (!report.detail.empty()) err << "(" << report.detail << ")";
        err << "\n";
        return static_cast<int>(code);
    }
    std::optional<std::string> text = readWholeFile(inversion::reportPath(report.basePath));
    if (!text) return 1;  // named among the files that could not be written
    out << *text;
    const int written = report.fileErrors.empty() ? 0 : 1;
    if (appraise.runs == 0) {
        std::string why;
        if (!inversion::removeStaleAppraisal(report.basePath, &why)) {
            err << "mrs invert: could not remove the appraisal of an earlier run " << why << "\n";
        }
        return written;
    }
    return std::max(written, runAppraisal(parameters, report, appraise, out, err, "mrs invert"));
}

}  // namespace mrs::cli
