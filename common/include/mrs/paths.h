// Paths and the folder rules of the programs.
//
// Parameter files live in the start folder, the folder that was current when the program
// started. Old files may name "c:" or "c:\" as their first folder: that means "no folder
// chosen yet" and here becomes the user's home folder.
#pragma once

#include <optional>
#include <string>

namespace mrs {

// The folder that was current when startFolder() was first called (call it early).
const std::string& startFolder();
// For tests and the command-line tool: set the start folder explicitly.
void setStartFolder(const std::string& folder);

// A parameter file named with a leading backslash ("\qua_ipar.qin") is the file of that
// name in the start folder.
std::string parameterFilePath(const std::string& backslashName);

// The naming rule of derived files: the last three characters of name replaced by ext
// ("site.mrm" + "qmc" -> "site.qmc"). Nullopt for a name shorter than three characters.
std::optional<std::string> replaceLastThree(const std::string& name, const std::string& ext);

// A path split as drive, folder (with its trailing separator), name and extension (with its
// dot): "/x/site.inp" -> "", "/x/", "site", ".inp". The drive is empty on this platform;
// a leading "c:" style drive of an old file is split off as the drive.
struct PathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};
PathParts splitPath(const std::string& path);

// The path without its extension (drive + folder + name): the base path B of a run.
std::string basePath(const std::string& path);

// "c:", "c:\", "C:/" and the empty string stand for "no folder chosen yet".
bool isUnsetFolder(const std::string& pathLine);

// The folder a file dialog opens in for a remembered path line: the home folder when the
// line is unset, else the folder of the file the line names (or the line itself when it
// names a folder).
std::string dialogFolder(const std::string& pathLine);

std::string homeFolder();

// A file named inside folder, matched case-insensitively ("Nod_Inf.out" finds NOD_INF.OUT);
// nullopt when there is none. An exact match is preferred.
std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name);

}  // namespace mrs
