#include "commands.h"

#include "manual.h"
#include "terminal_progress.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace mrs::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"kernel", "mrs kernel JOB.qmc MATRIX.mrm [--threads N] [--accurate] | mrs kernel --example JOB.qmc",
         "compute the kernel matrix of a job as the Run button would (or write an example job)",
         cmdKernel,
         "--threads N: worker threads of the computation (default: all cores; the matrix does not depend on it)\n"
         "--accurate: every depth and pulse moment integrated directly on refined grids with the finer field\n"
         "--example: write an example job to JOB.qmc"},
        {"info", "mrs info MATRIX.mrm", "print the summary of a kernel matrix file", cmdInfo},
        {"validate", "mrs validate JOB.qmc",
         "check a kernel job as the Run button does; prints OK or the first failing check",
         cmdValidate},
        {"invert", "mrs invert DATA.inp MATRIX.mrm [PARAMS.qin] [--appraise N [--seed S] [--residuals]]",
         "process and invert a QUARN sounding; writes B.qov, B.qvi, B_TF.txt and prints the report",
         cmdInvert,
         "--appraise N: appraise the inversion by N synthetic soundings (all cores); writes B_appraisal.txt and prints the bands\n"
         "--seed S: seed of the synthetic noise (default 1; the same seed gives the same file)\n"
         "--residuals: resample the fit residuals instead of drawing noise at the measured level"},
        {"process", "mrs process DATA.inp [PARAMS.qin]",
         "filter and fit the records of a QUARN sounding; writes B.qbl, B.f<k> and B.qid",
         cmdProcess},
        {"plot", "mrs plot RESULTS.qov OUT.png|OUT.bmp|OUT.svg|OUT.pdf [--size WxH] [--kinds 5,6,24,21,3,22]",
         "draw the graphs of an inversion result (with its .qid) into one picture; --size is the "
         "screen the windows are tiled on and the picture's exact size in pixels (default "
         "1024x768), parts no window covers white",
         cmdPlot,
         "--size WxH: the screen the graph windows are tiled on, and the picture's size in pixels (default 1024x768)\n"
         "--kinds LIST: the graph kinds of the windows, comma-separated, at most six (default 5,6,24,21,3,22)"},
        {"invert-series", "mrs invert-series INDEX.bhm MATRIX.mrm [PARAMS.qin] [--jobs N] [--appraise N [--seed S] [--residuals]]",
         "invert the sounding of every time step of a HYDRUS export tree, on worker threads",
         cmdInvertSeries,
         "--jobs N: soundings inverted at the same time (default: all cores)\n"
         "--appraise N: appraise every sounding by N synthetic soundings (B_appraisal.txt beside each)\n"
         "--seed S: seed of the synthetic noise (default 1)\n"
         "--residuals: resample the fit residuals instead of drawing noise at the measured level"},
        {"hydrus",
         "mrs hydrus to-mrs PROJECT_DIR MATRIX.mrm INDEX.bhm [--version 6.6|12] [--noise NV] "
         "[--seed N] [--yes] | mrs hydrus compare PROJECT_DIR INDEX.bhm [--ztop M --zbot M] [--version 6.6|12] | "
         "mrs hydrus to-hydrus PROJECT_DIR (--from-hydrus | --from-model | --from-results "
         "INDEX.bhm) FIT.in [--version 6.6|12] [--yes]",
         "HYDRUS coupling: synthetic soundings of every print time, compare inverted soundings with a simulation, or write data back into "
         "Fit.in and PROFILE.DAT",
         cmdHydrus,
         "--version 6.6|12: the layout of the model and results files (default 6.6)\n"
         "--noise NV: amplitude of the uniform random noise of the synthetic records, nV (default 0)\n"
         "--seed N: seed of the noise, so that a run can be repeated\n"
         "--yes: confirm that existing files of the export tree or of the HYDRUS project may be replaced\n"
         "--ztop M, --zbot M: the depth interval of the water columns compared (m)\n"
         "--from-hydrus, --from-model, --from-results INDEX.bhm: where the values written back come from"},
        {"model",
         "mrs model MODEL.mod MATRIX.mrm OUT.mod [--noise NV] [--seed N] [--notch 50|60] "
         "[--data RESULTS.qov] | mrs model --example MODEL.mod",
         "compute a model's FID amplitudes and write a synthetic sounding beside OUT.mod as Make "
         "does (or write an example model)",
         cmdModel,
         "--noise NV: amplitude of the uniform random noise added to the synthetic records, nV\n"
         "--seed N: seed of the noise (default: from the clock)\n"
         "--notch 50|60: power-line notch filter on the synthetic records\n"
         "--data RESULTS.qov: an inversion result compared with the model's amplitudes\n"
         "--example: write an example model to MODEL.mod"},
        {"demo", "mrs demo [DIR] [--seed N]",
         "the main job: example kernel, example model, synthetic sounding with noise, inversion, "
         "report, table of true against inverted water content and a picture, all in DIR",
         cmdDemo,
         "--seed N: seed of the noise of the synthetic sounding (default 1)"},
    };
    return table;
}

const Command& commandNamed(const char* name) {
    for (const Command& c : commands()) {
        if (std::string_view(c.name) == name) return c;
    }
    throw std::logic_error(std::string("no command ") + name);
}

int usageError(const Command& command, std::ostream& err, const std::string& problem) {
    err << "mrs " << command.name << ": " << problem << "\nusage: " << command.usage << "\n";
    return 2;
}

std::string fileErrorLine(const std::vector<std::string>& errors) {
    std::vector<std::string> failed, kept;
    for (const std::string& e : errors) (e.rfind("none of the ", 0) == 0 ? kept : failed).push_back(e);
    std::string line = "could not write " + (failed.empty() ? std::string("the files") : failed.front());
    if (failed.size() > 1) {
        line += failed.size() == 2 ? "; 1 other file failed too" : "; " + std::to_string(failed.size() - 1) +
                                                                       " other files failed too";
    }
    for (const std::string& k : kept) line += "; " + k;
    return line;
}

namespace {
void printUsage(std::ostream& out) {
    out << "usage: mrs COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& c : commands()) {
        out << "  " << c.usage << "\n      " << c.summary << "\n";
    }
    out << "\nmrs --help prints this text; mrs COMMAND --help the usage and options of one command;\n"
           "mrs --version the version of the suite. Results and reports go to the output; progress\n"
           "and messages to the error stream, progress only when it is a terminal or --progress\n"
           "(with any command) asks for it.\n\nExit codes:\n";
    for (const std::string& line : exitCodeLines()) out << "  " << line << "\n";
}

bool isHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// The usage and options of a command, or of one of its sub-commands ("mrs hydrus compare
// --help"): the forms of the usage that start with it and the options they name.
void printCommandHelp(const Command& c, const Args& rest, std::ostream& out) {
    std::vector<std::string> shown = usageForms(c.usage);
    const std::vector<std::string> subs = subcommandsOf(c);
    if (!rest.empty() && std::find(subs.begin(), subs.end(), rest[0]) != subs.end()) {
        const std::string start = std::string("mrs ") + c.name + " " + rest[0] + " ";
        std::erase_if(shown, [&](const std::string& f) { return (f + " ").rfind(start, 0) != 0; });
    }
    std::vector<std::string> named;
    for (const std::string& f : shown) {
        for (const std::string& o : optionsOf(f)) named.push_back(o);
    }
    out << "usage: " << shown.front() << "\n";
    for (std::size_t i = 1; i < shown.size(); ++i) out << "       " << shown[i] << "\n";
    out << c.summary << "\n";
    std::string options;
    if (c.options) {
        std::istringstream lines(c.options);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> own = optionsOf(line.substr(0, line.find(": ")));
            if (std::any_of(own.begin(), own.end(), [&](const std::string& o) {
                    return std::find(named.begin(), named.end(), o) != named.end();
                })) {
                options += line + "\n";
            }
        }
    }
    if (!options.empty()) out << "\nOptions:\n" << options;
    out << "\nExit codes:\n";
    for (const std::string& line : exitCodeLines()) out << "  " << line << "\n";
}
}  // namespace

int runTool(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        printUsage(err);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(out);
        return 0;
    }
    if (args[0] == "--version") {
        out << "mrs " << toolVersion() << "\n";
        return 0;
    }
    // For the build: the manual page and the shell completion come from this table.
    if (args[0] == "--manpage") {
        out << manualPage();
        return 0;
    }
    if (args[0] == "--bash-completion") {
        out << bashCompletion();
        return 0;
    }
    for (const Command& c : commands()) {
        if (args[0] != c.name) continue;
        Args rest(args.begin() + 1, args.end());
        if (std::any_of(rest.begin(), rest.end(), isHelp)) {
            printCommandHelp(c, rest, out);
            return 0;
        }
        // --progress is an option of every command: progress lines also when the error
        // stream is no terminal.
        const bool progress = std::erase(rest, std::string("--progress")) > 0;
        setProgressRequested(progress);
        const int code = c.run(rest, out, err);
        setProgressRequested(false);
        return code;
    }
    err << "mrs: unknown command '" << args[0] << "'; mrs --help lists the commands\n";
    return 2;
}

}  // namespace mrs::cli
