#include "manual.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "commands.h"

#ifndef MRS_VERSION
#define MRS_VERSION "0.0.0"
#endif
#ifndef MRS_MANUAL_DATE
#define MRS_MANUAL_DATE "2026-01-01"
#endif

namespace mrs::cli {
namespace {

// Text for troff: backslashes and minus signs escaped, a leading dot or quote protected.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::vector<std::string> usageForms(const std::string& usage) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = usage.find(" | mrs ", start);
        out.push_back(usage.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return out;
}

std::vector<std::string> subcommandsOf(const Command& c) {
    std::vector<std::string> subs;
    for (const std::string& form : usageForms(c.usage)) {
        std::istringstream words(form);
        std::string mrs, name, sub;
        words >> mrs >> name >> sub;
        if (!sub.empty() && std::islower(static_cast<unsigned char>(sub[0])) &&
            std::find(subs.begin(), subs.end(), sub) == subs.end())
            subs.push_back(sub);
    }
    return subs;
}

const char* toolVersion() { return MRS_VERSION; }

const std::vector<std::string>& exitCodeLines() {
    static const std::vector<std::string> lines = {
        "0  success",
        "1  a computation that failed, or a file that could not be written (results or parameter files)",
        "2  bad usage, a file that cannot be read, a validation message, too few records (ERROR 2),",
        "   or a change of existing files not confirmed with --yes",
        "3  mrs invert, mrs demo: ERROR 3, the matrix file is not a kernel matrix",
        "4  mrs invert, mrs demo: ERROR 4, the loop type of the records is not the matrix's",
        "6  mrs invert, mrs demo: ERROR 6, the loop size of the sounding is not the matrix's",
    };
    return lines;
}

std::vector<std::string> optionsOf(const std::string& usage) {
    std::vector<std::string> out;
    for (std::size_t p = usage.find("--"); p != std::string::npos; p = usage.find("--", p + 2)) {
        std::size_t end = p + 2;
        while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-'))
            ++end;
        const std::string option = usage.substr(p, end - p);
        if (option.size() > 2 && std::find(out.begin(), out.end(), option) == out.end()) out.push_back(option);
        p = end - 2;
    }
    return out;
}

std::string manualPage() {
    std::ostringstream m;
    m << ".TH MRS 1 \"" << MRS_MANUAL_DATE << "\" \"mrs " << toolVersion() << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "mrs \\- magnetic resonance sounding computations without windows\n"
      << ".SH SYNOPSIS\n"
      << ".B mrs\n.I COMMAND\n[\\fIARGUMENTS\\fR]\n.br\n"
      << ".B mrs\n.I COMMAND\n.B \\-\\-help\n.br\n"
      << ".B mrs\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
      << ".SH DESCRIPTION\n"
      << ".B mrs\nruns the computations of the desktop programs of the suite (kernel matrix, "
         "processing and inversion of QUARN soundings, graphs, forward modelling, HYDRUS "
         "coupling) without their windows, for batch work and scripts. Files are those the "
         "programs read and write; parameter files are taken from the current folder.\n"
      << ".SH COMMANDS\n";
    for (const Command& c : commands()) {
        for (const std::string& form : usageForms(c.usage)) m << ".TP\n.B " << roff(form) << "\n";
        m << roff(c.summary) << "\n";
        if (c.options && *c.options) {
            std::istringstream lines(c.options);
            for (std::string line; std::getline(lines, line);) {
                const std::size_t colon = line.find(": ");
                m << ".RS\n.TP\n.B " << roff(line.substr(0, colon)) << "\n"
                  << roff(colon == std::string::npos ? std::string() : line.substr(colon + 2)) << "\n.RE\n";
            }
        }
    }
    m << ".SH OPTIONS\n"
      << ".TP\n.B \\-\\-help\nwith no command, the list of commands; after a command, its usage and options\n"
      << ".TP\n.B \\-\\-version\nthe version of the suite\n"
      << ".TP\n.B \\-\\-progress\nwith any command: progress lines on the error stream also when it "
         "is not a terminal (on a terminal the bars are always drawn)\n"
      << ".SH OUTPUT\n"
         "Results and reports go to the standard output; progress and every message go to the "
         "standard error, each message on one line that begins with the command (\\fBmrs invert:\\fR ...).\n"
      << ".SH EXIT STATUS\n";
    // "N  text" opens an entry; a line starting with blanks continues the one before.
    for (const std::string& line : exitCodeLines()) {
        const std::size_t text = line.find_first_not_of(' ', line.find(' '));
        if (line[0] != ' ') m << ".TP\n.B " << line.substr(0, line.find(' ')) << "\n";
        m << roff(line.substr(line[0] != ' ' ? text : line.find_first_not_of(' '))) << "\n";
    }
    m << ".SH ENVIRONMENT\n"
      << ".B mrs plot\nand\n.B mrs demo\ndraw their pictures without a display and need no "
         "variable of the toolkit; they print none of its warnings.\n"
      << ".SH FILES\n"
      << ".TP\n.I MRS_comp_param.qcc, qua_ipar.qin, qua_ipar.qim\n"
         "parameter files of the kernel, inversion and modelling programs, in the current folder\n"
      << ".SH SEE ALSO\n"
      << "The desktop programs of the suite, \\fBmrskernel\\fR, \\fBmrsinv\\fR, \\fBmrsmodel\\fR and "
         "\\fBhydconv\\fR, and the documentation in /usr/share/doc/mrs\\-suite.\n";
    return m.str();
}

std::string bashCompletion() {
    std::ostringstream s;
    s << "# bash completion of mrs, the command-line tool of the MRS suite\n"
      << "_mrs_complete() {\n"
      << "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" opts=\"\" subs=\"\"\n"
      << "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      << "        COMPREPLY=($(compgen -W \"";
    for (const Command& c : commands()) s << c.name << " ";
    s << "--help --version\" -- \"$cur\"))\n"
      << "        return\n"
      << "    fi\n"
      << "    case \"${COMP_WORDS[1]}\" in\n";
    for (const Command& c : commands()) {
        s << "        " << c.name << ") opts=\"";
        for (const std::string& o : optionsOf(c.usage)) s << o << " ";
        s << "--help\"";
        const std::vector<std::string> subs = subcommandsOf(c);
        if (!subs.empty()) {
            s << "; subs=\"";
            for (std::size_t i = 0; i < subs.size(); ++i) s << (i ? " " : "") << subs[i];
            s << "\"";
        }
        s << " ;;\n";
    }
    s << "    esac\n"
      << "    if [ \"$COMP_CWORD\" -eq 2 ] && [ -n \"$subs\" ]; then\n"
      << "        COMPREPLY=($(compgen -W \"$subs --help\" -- \"$cur\"))\n"
      << "    elif [[ \"$cur\" == -* ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
      << "    else\n"
      << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      << "    fi\n"
      << "}\n"
      << "complete -o filenames -F _mrs_complete mrs\n";
    return s.str();
}

}  // namespace mrs::cli
