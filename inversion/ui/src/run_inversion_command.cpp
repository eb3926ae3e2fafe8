#include "mrs/inversionui/run_inversion_command.h"

namespace mrs::inversionui {

// TODO: the dialog, the input checks and the progress window.
InversionRunOutcome runInversionCommand(QWidget*, const InversionRunHooks&) { return {}; }

InversionRunOutcome runInversionCommand(QWidget* parent,
                                        const std::function<void()>& redrawGraphs) {
    InversionRunHooks hooks;
    hooks.redrawGraphs = redrawGraphs;
    return runInversionCommand(parent, hooks);
}

}  // namespace mrs::inversionui
