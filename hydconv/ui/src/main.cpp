// hydconv: links HYDRUS simulations with magnetic resonance soundings.
#include <QApplication>
#include <QIcon>
#include <iostream>

#include "mrs/hydconvui/tfbrevanthydrus.h"
#include "mrs/locale_guard.h"
#include "mrs/program_options.h"
#include "mrs/paths.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/application_names.h"
#include "mrs/ui/platform_choice.h"

int main(int argc, char** argv) {
    // --help and --version need no display: answered before Qt looks for one.
    if (std::optional<int> answered = mrs::answerProgramOptions(
            argc, argv,
            {"hydconv", "couple HYDRUS simulations with magnetic resonance soundings",
             "Brv_HYD_conv.cnf"},
            std::cout)) {
        return *answered;
    }
    // The start folder is the current folder at start-up: the configuration lives there.
    mrs::startFolder();
    // Where the session is Wayland, X11 through XWayland: the windows are placed by the program.
    mrs::ui::useX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("hydconv"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/hydconv.png")));

    mrs::ui::TimedWindow::showFor(nullptr, QStringLiteral("BREVANT - HYDRUS  convertor"),
                                  {QStringLiteral("BREVANT - HYDRUS  convertor"),
                                   QStringLiteral("Version 1.0 for Linux")},
                                  2000);
    mrs::hyd::ui::ConverterWindowOptions options;
    options.exitWindowMs = 3000;
    mrs::hyd::ui::TFBrevantHydrus window(options);
    window.show();
    return app.exec();
}
