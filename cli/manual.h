// The manual page and the shell completion of the mrs tool, made from the same command table
// that mrs --help prints, so that none of them can drift from the others.
#pragma once

#include <string>
#include <vector>

namespace mrs::cli {

// The suite's version ("0.1.0"), set by the build.
const char* toolVersion();

// What the exit codes mean, one line each (also in mrs --help).
const std::vector<std::string>& exitCodeLines();

// The options ("--threads", ...) named in a usage text, in order, each once.
std::vector<std::string> optionsOf(const std::string& usage);

// The alternatives of a usage text ("mrs a ... | mrs b ..."), each starting with "mrs".
std::vector<std::string> usageForms(const std::string& usage);

struct Command;
// The sub-commands of a command whose forms read "mrs NAME SUB ..." with SUB a plain word.
std::vector<std::string> subcommandsOf(const Command& c);

// mrs.1 in troff (man) format.
std::string manualPage();

// A bash completion script for the commands, the hydrus subcommands and their options.
std::string bashCompletion();

}  // namespace mrs::cli
