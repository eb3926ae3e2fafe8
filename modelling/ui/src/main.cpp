// mrsmodel: forward modelling of MRS soundings over a layered water-content model.
#include <QApplication>
#include <QIcon>
#include <iostream>

#include "mrs/locale_guard.h"
#include "mrs/program_options.h"
#include "mrs/modellingui/small_windows.h"
#include "mrs/modellingui/tfmodel.h"
#include "mrs/paths.h"
#include "mrs/ui/application_names.h"
#include "mrs/ui/platform_choice.h"

int main(int argc, char** argv) {
    // --help and --version need no display: answered before Qt looks for one.
    if (std::optional<int> answered = mrs::answerProgramOptions(
            argc, argv,
            {"mrsmodel", "forward modelling of water-content models and synthetic soundings",
             "qua_ipar.qim"},
            std::cout)) {
        return *answered;
    }
    // The start folder is the current folder at start-up: qua_ipar.qim lives there.
    mrs::startFolder();
    // Where the session is Wayland, X11 through XWayland: the windows are placed by the program.
    mrs::ui::useX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrsmodel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/mrsmodel.png")));

    mrs::modelling::ui::showStartWindow(nullptr, 3000);
    mrs::modelling::ui::ModelWindowOptions options;
    options.exitWindowMs = 3000;
    mrs::modelling::ui::TFModel window(options);
    window.show();
    return app.exec();
}
