// hydconv: links HYDRUS simulations with magnetic resonance soundings.
#include <QApplication>

#include "mrs/hydconvui/tfbrevanthydrus.h"
#include "mrs/ui/program_start.h"
#include "mrs/ui/timed_window.h"

int main(int argc, char** argv) {
    return mrs::ui::runProgram(
        argc, argv,
        {"hydconv", "couple HYDRUS simulations with magnetic resonance soundings", "Brv_HYD_conv.cnf"}, [] {
            mrs::ui::TimedWindow::showFor(nullptr, QStringLiteral("BREVANT - HYDRUS  convertor"),
                                          {QStringLiteral("BREVANT - HYDRUS  convertor"),
                                           QStringLiteral("Version 1.0 for Linux")},
                                          2000);
            mrs::hyd::ui::ConverterWindowOptions options;
            options.exitWindowMs = 3000;
            mrs::hyd::ui::TFBrevantHydrus window(options);
            window.show();
            return QApplication::exec();
        });
}
