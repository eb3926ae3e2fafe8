#include "mrs/inversionui/run_inversion_command.h"

#include <optional>
#include <string>

#include "mrs/file_io.h"
#include "mrs/inversion/result_files.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversionui/t_errors.h"
#include "mrs/inversionui/tf_comput.h"
#include "mrs/inversionui/tf_op_file1.h"
#include "mrs/inversionui/tf_run_notes.h"
#include "mrs/paths.h"
#include "mrs/ui/message_window.h"

namespace mrs::inversionui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Text of the main window's message form.
constexpr const char* kDataFilesMessage = "Could not open QUARN data files";

// The data half of the input check, for when the matrix has failed already (both windows
// are shown before the command stops): the sounding file must have an extension and open.
bool dataInputOpens(const inversion::RunParameters& p) {
    inversion::RunParameters withData = p;
    withData.matrixPath = p.dataPath;  // the data file stands in for a matrix that opens
    const std::optional<inversion::InputProblem> problem = inversion::checkRunInputs(withData);
    return !problem;
}

// Fewer than four records: the run's reason says so in the words of the message form.
bool tooFewRecords(const inversion::RunReport& report, inversion::ErrorCode code) {
    return code == inversion::ErrorCode::NotEnoughData &&
           report.detail.rfind(kDataFilesMessage, 0) == 0;
}

void showDataFilesMessage(QWidget* parent, const InversionRunHooks& hooks) {
    if (hooks.showDataFilesMessage) {
        hooks.showDataFilesMessage();
        return;
    }
    mrs::ui::MessageWindow window(parent, QStringLiteral("Error message"), q(kDataFilesMessage));
    window.setObjectName(QStringLiteral("TFErrorMessage"));
    window.exec();
}

}  // namespace

InversionRunOutcome runInversionCommand(QWidget* parent, const InversionRunHooks& hooks,
                                        InversionSession& session) {
    InversionRunOutcome outcome;
    inversion::RunParameters parameters;
    QStringList notes;
    int appraiseRuns = 0;
    {
        TRunInv dialog(session, parent, hooks.showHelp);
        dialog.exec();
        if (!dialog.runFlag()) return outcome;
        parameters = dialog.parameters();
        appraiseRuns = dialog.appraiseRuns();
        for (const std::string& n : dialog.limitNotes()) notes << q(n);
    }

    // Both inputs are checked, each failure in its window, before anything runs.
    const std::optional<inversion::InputProblem> problem = inversion::checkRunInputs(parameters);
    if (problem) {
        if (problem->matrix) {
            TFOpFile1::showPath(parent, parameters.matrixPath, hooks.showHelp);
            if (!dataInputOpens(parameters)) {
                TFOpFile1::showPath(parent, basePath(parameters.dataPath), hooks.showHelp);
            }
        } else {
            TFOpFile1::showPath(parent, problem->path, hooks.showHelp);
        }
        return outcome;
    }

    if (hooks.redrawGraphs) hooks.redrawGraphs();
    inversion::ErrorCode code = inversion::ErrorCode::None;
    inversion::RunReport report;
    inversion::RunAppraisal appraisal;
    {
        TFComput progress(parameters, parent, appraiseRuns);
        progress.exec();
        code = progress.errorCode();
        report = progress.report();
        appraisal = progress.appraisal();
    }
    if (hooks.redrawGraphs) hooks.redrawGraphs();
    outcome.ran = true;
    outcome.errorCode = static_cast<int>(code);

    for (const std::string& n : report.notes) notes << q(n);
    for (const std::string& e : report.fileErrors) notes << q("could not write " + e);
    for (const std::string& e : appraisal.fileErrors) notes << q("could not write " + e);
    if (appraisal.outcome.errorCode != 0) notes << q("appraisal: " + appraisal.outcome.detail);
    outcome.notes = notes;

    if (code != inversion::ErrorCode::None) {
        if (tooFewRecords(report, code)) showDataFilesMessage(parent, hooks);
        TErrors::showCode(parent, outcome.errorCode, q(report.detail));
    } else {
        const std::string B = report.basePath;
        if (readWholeFile(inversion::reportPath(B))) {
            for (const std::string& line : inversion::fileViewLines(inversion::reportPath(B))) {
                outcome.report << q(line);
            }
        }
        outcome.resultsPath = q(inversion::resultsPath(B));
        // The bands below the report.
        if (appraisal.written) {
            outcome.report << QString();
            for (const std::string& line : inversion::appraisalTableLines(appraisal.outcome.appraisal)) {
                outcome.report << q(line);
            }
        }
    }
    if (!notes.isEmpty()) {
        if (hooks.showNotes) {
            hooks.showNotes(notes);
        } else {
            TFRunNotes::showLines(parent, notes);
        }
    }
    return outcome;
}

InversionRunOutcome runInversionCommand(QWidget* parent, const InversionRunHooks& hooks) {
    static InversionSession session;  // the program's: one per run of mrsinv
    return runInversionCommand(parent, hooks, session);
}

InversionRunOutcome runInversionCommand(QWidget* parent,
                                        const std::function<void()>& redrawGraphs) {
    InversionRunHooks hooks;
    hooks.redrawGraphs = redrawGraphs;
    return runInversionCommand(parent, hooks);
}

}  // namespace mrs::inversionui
