// mrsmodel: forward modelling of MRS soundings over a layered water-content model.
#include <QApplication>

#include "mrs/modellingui/small_windows.h"
#include "mrs/modellingui/tfmodel.h"
#include "mrs/ui/program_start.h"

int main(int argc, char** argv) {
    return mrs::ui::runProgram(
        argc, argv,
        {"mrsmodel", "forward modelling of water-content models and synthetic soundings", "qua_ipar.qim"}, [] {
            mrs::modelling::ui::showStartWindow(nullptr, 3000);
            mrs::modelling::ui::ModelWindowOptions options;
            options.exitWindowMs = 3000;
            mrs::modelling::ui::TFModel window(options);
            window.show();
            return QApplication::exec();
        });
}
