#include "mrs/ui/program_start.h"

#include <iostream>

#include <QApplication>
#include <QIcon>

#include "mrs/locale_guard.h"
#include "mrs/paths.h"
#include "mrs/ui/application_names.h"
#include "mrs/ui/platform_choice.h"

namespace mrs::ui {

int runProgram(int argc, char** argv, const ProgramDescription& program, const std::function<int()>& run) {
    // --help and --version need no display: answered before Qt looks for one.
    if (std::optional<int> answered = answerProgramOptions(argc, argv, program, std::cout)) return *answered;
    // The start folder is the current folder at start-up: the parameter files live there.
    startFolder();
    // Where the session is Wayland, X11 through XWayland: the windows are placed by the program.
    useX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    useCNumericLocale();
    const QString name = QString::fromLatin1(program.name);
    nameApplication(name);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/%1.png").arg(name)));
    return run();
}

}  // namespace mrs::ui
