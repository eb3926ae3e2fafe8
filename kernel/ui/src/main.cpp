// mrskernel: computes the MRS kernel of a loop over a layered earth.
#include <QApplication>
#include <QIcon>
#include <iostream>

#include "mrs/kernel/field_library.h"
#include "mrs/locale_guard.h"
#include "mrs/program_options.h"
#include "mrs/paths.h"
#include "mrs/ui/timed_window.h"
#include "mrs/kernelui/tfmrscomput.h"
#include "mrs/ui/application_names.h"
#include "mrs/ui/platform_choice.h"

int main(int argc, char** argv) {
    // --help and --version need no display: answered before Qt looks for one.
    if (std::optional<int> answered = mrs::answerProgramOptions(
            argc, argv,
            {"mrskernel", "compute the kernel matrix of a transmitter loop over a layered earth",
             "MRS_comp_param.qcc"},
            std::cout)) {
        return *answered;
    }
    // The start folder is the current folder at start-up: the parameter files live there.
    mrs::startFolder();
    // Where the session is Wayland, X11 through XWayland: the windows are placed by the program.
    mrs::ui::useX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrskernel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/mrskernel.png")));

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
    return app.exec();
}
