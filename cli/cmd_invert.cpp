// mrs invert DATA.inp MATRIX.mrm [PARAMS.qin]: the whole inversion run of mrsinv. The records
// are filtered and fitted, the sounding is inverted against the matrix and the result files
// B.qov, B.qvi and B_TF.txt are written beside the data; the report B.qvi is printed. A run
// that ends with an error code prints its message and exits with that code.
// With --appraise N the inversion is appraised by N synthetic soundings before the files are
// switched (B_appraisal.txt goes with them); the result files are the same with and without it.
#include <algorithm>
#include <vector>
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

    std::vector<std::string> labels = {"Inversion"};
    if (appraise.runs > 0) labels.push_back("Appraisal");
    TerminalProgress bars(err, "mrs invert", labels);
    bars.setMaximum(0, 100);
    if (appraise.runs > 0) bars.setMaximum(1, appraise.runs);
    inversion::RunReport report;
    inversion::RunAppraisal appraisal;
    // The appraisal goes with the run's files: B_appraisal.txt is switched with them (a run
    // without one removes that of an earlier run).
    const inversion::ErrorCode code = inversion::runAppraisedInversion(
        parameters, appraise.options(), &report, &appraisal,
        [&bars](int percent) { bars.setPosition(0, percent); },
        [&bars](int done, int) { bars.setPosition(1, done); });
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
    int status = report.fileErrors.empty() ? 0 : 1;
    if (appraise.runs == 0) return status;
    if (appraisal.outcome.errorCode != 0) {
        err << "mrs invert: appraisal: " << appraisal.outcome.detail << "\n";
        return 1;
    }
    printAppraisal(out, appraisal.outcome.appraisal, inversion::appraisalPath(report.basePath));
    return appraisal.written ? status : 1;
}

}  // namespace mrs::cli
