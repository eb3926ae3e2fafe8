// mrskernel: computes the MRS kernel of a loop over a layered earth.
#include <QApplication>

#include "mrs/kernel/field_library.h"
#include "mrs/kernelui/tfmrscomput.h"
#include "mrs/ui/program_start.h"
#include "mrs/ui/timed_window.h"

int main(int argc, char** argv) {
    return mrs::ui::runProgram(
        argc, argv,
        {"mrskernel", "compute the kernel matrix of a transmitter loop over a layered earth", "MRS_comp_param.qcc"},
        [] {
            mrs::ui::TimedWindow::showFor(nullptr, QStringLiteral("Computing linear filter"),
                                          {QStringLiteral("Computing linear filter for "),
                                           QStringLiteral("Magnetic Resonance Sounding ")},
                                          3000);
            mrs::kernel::ui::KernelWindowOptions options;
            options.field = mrs::kernel::fieldLibrary();
            options.threads = 0;  // one worker per core; the result does not depend on it
            options.exitWindowMs = 3000;
            mrs::kernel::ui::TFMRSComput window(options);
            window.show();
            return QApplication::exec();
        });
}
