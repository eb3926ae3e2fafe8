// mrsinv: processing and inversion of QUARN soundings, with the graph windows of the results.
#include <QApplication>

#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/ui/program_start.h"

int main(int argc, char** argv) {
    return mrs::ui::runProgram(
        argc, argv,
        {"mrsinv", "process and invert magnetic resonance soundings and show the results in graphs",
         "qua_ipar.qin, qua_invg.kvg"},
        [] {
            mrs::graphsui::TFKVMainW window;
            window.show();
            return QApplication::exec();
        });
}
