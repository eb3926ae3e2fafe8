#include "mrs/program_options.h"

#include <ostream>
#include <string_view>

#ifndef MRS_SUITE_VERSION
#define MRS_SUITE_VERSION "0.0.0"
#endif

namespace mrs {

const char* suiteVersion() { return MRS_SUITE_VERSION; }

std::optional<int> answerProgramOptions(int argc, const char* const* argv,
                                        const ProgramDescription& program, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--version") {
            out << program.name << " (mrs-suite) " << suiteVersion() << "\n";
            return 0;
        }
        if (a == "--help" || a == "-h") {
            out << "usage: " << program.name << " [--help | --version]\n"
                << program.summary << "\n\n"
                << "A desktop program of the MRS suite. It takes no arguments: every file is chosen\n"
                << "in its windows, and its parameter files (" << program.files << ")\n"
                << "are read from and written to the folder it is started in.\n\n"
                << "  --help     print this text and exit\n"
                << "  --version  print the version and exit\n\n"
                << "The options of the Qt toolkit (-platform NAME, -style NAME, ...) are accepted too.\n"
                << "The same computations without windows: mrs(1). Manual: man " << program.name << ".\n";
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace mrs
