// The "Run Inversion" command of mrsinv as one entry for the main window: the inversion
// dialog, the check of the two input files ("Could not open file"), the progress window that
// runs the computation, and the error window for a failed run.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "mrs/inversionui/trun_inv.h"

class QWidget;

namespace mrs::inversionui {

struct InversionRunOutcome {
    bool ran = false;      // the computation was started (dialog closed with "Run", inputs open)
    int errorCode = 0;     // the run's error code (0: success)
    QStringList report;    // the lines of B.qvi after a successful run, for the report pane
    QStringList notes;     // what the run changed or skipped (limits, records, files not written)
    QString resultsPath;   // B.qov after a successful run, for the results loader; else empty
};

// What the main window lends to the command; every member may be left empty.
struct InversionRunHooks {
    std::function<void()> redrawGraphs;  // before and after the computation
    std::function<void()> showHelp;      // the "Help" button of "Could not open file"
    // The main window's message form ("Error message", "Could not open QUARN data files"),
    // shown before ERROR 2 when the data set has fewer than four records. Empty: the command
    // shows a window of that caption and text itself.
    std::function<void()> showDataFilesMessage;
    // The notes of a run (outcome.notes), when there are any. Empty: the command shows them
    // in its "Inversion notes" window.
    std::function<void(const QStringList&)> showNotes;
};

// Opens "Inversion configuration" modally over parent and, when the user presses "Run",
// checks the inputs and runs the inversion in the progress window; failures are shown in
// their windows here. The parameter file is the start folder's qua_ipar.qin; the session
// keeps the notch band and the browse folders between two commands.
InversionRunOutcome runInversionCommand(QWidget* parent, const InversionRunHooks& hooks,
                                        InversionSession& session);

// The same with the program's one session.
InversionRunOutcome runInversionCommand(QWidget* parent, const InversionRunHooks& hooks);

// The same with only the redraw callback.
InversionRunOutcome runInversionCommand(QWidget* parent,
                                        const std::function<void()>& redrawGraphs);

}  // namespace mrs::inversionui
