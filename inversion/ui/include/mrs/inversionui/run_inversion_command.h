// The "Run Inversion" command of mrsinv as one entry for the main window: the inversion
// dialog, the check of the two input files ("Could not open file"), the progress window that
// runs the computation, and the error window for a failed run.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace mrs::inversionui {

struct InversionRunOutcome {
    bool ran = false;      // the computation was started (dialog closed with "Run", inputs open)
    int errorCode = 0;     // the run's error code (0: success)
    QStringList report;    // the lines of B.qvi after a successful run, for the report pane
    QStringList warnings;  // lines the run printed beside the report (limits applied, notch)
    QString resultsPath;   // B.qov after a successful run, for the results loader; else empty
};

// What the main window lends to the command.
struct InversionRunHooks {
    std::function<void()> redrawGraphs;  // before and after the computation
    std::function<void()> showHelp;      // the "Help" button of "Could not open file"
    // The main window's message form: "Could not open QUARN data files" before ERROR 2.
    std::function<void(const QString&)> showMessage;
};

// Opens "Inversion configuration" modally over parent and, when the user presses "Run",
// runs the inversion with the progress window; failures are shown in their windows here.
// The parameter file is the start folder's qua_ipar.qin.
InversionRunOutcome runInversionCommand(QWidget* parent, const InversionRunHooks& hooks);

// The same with only the redraw callback (no help window, no message form).
InversionRunOutcome runInversionCommand(QWidget* parent,
                                        const std::function<void()>& redrawGraphs);

}  // namespace mrs::inversionui
