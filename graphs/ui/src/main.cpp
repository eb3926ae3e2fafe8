// mrsinv: processing and inversion of QUARN soundings, with the graph windows of the results.
#include <QApplication>
#include <QIcon>
#include <iostream>

#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/locale_guard.h"
#include "mrs/program_options.h"
#include "mrs/paths.h"
#include "mrs/ui/application_names.h"
#include "mrs/ui/platform_choice.h"

int main(int argc, char** argv) {
    // --help and --version need no display: answered before Qt looks for one.
    if (std::optional<int> answered = mrs::answerProgramOptions(
            argc, argv,
            {"mrsinv", "process and invert magnetic resonance soundings and show the results in graphs",
             "qua_ipar.qin, qua_invg.kvg"},
            std::cout)) {
        return *answered;
    }
    // The start folder is the current folder at start-up: the parameter files live there.
    mrs::startFolder();
    // Where the session is Wayland, X11 through XWayland: the windows are placed by the program.
    mrs::ui::useX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrsinv"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/mrsinv.png")));
    mrs::graphsui::TFKVMainW window;
    window.show();
    return app.exec();
}
