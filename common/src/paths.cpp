#include "mrs/paths.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace mrs {
namespace {
std::string& startFolderSlot() {
    static std::string folder = [] {
        std::error_code ec;
        fs::path p = fs::current_path(ec);
        return ec ? std::string(".") : p.string();
    }();
    return folder;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool hasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(path[0]));
}
}  // namespace

const std::string& startFolder() { return startFolderSlot(); }

void setStartFolder(const std::string& folder) { startFolderSlot() = folder; }

std::string parameterFilePath(const std::string& backslashName) {
    std::string name = backslashName;
    while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.erase(0, 1);
    std::string folder = startFolder();
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/" + name;
}

std::optional<std::string> replaceLastThree(const std::string& name, const std::string& ext) {
    if (name.size() < 3) return std::nullopt;
    return name.substr(0, name.size() - 3) + ext;
}

PathParts splitPath(const std::string& path) {
    PathParts parts;
    std::string rest = path;
    if (hasDrive(rest)) {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    std::size_t slash = rest.find_last_of("/\\");
    std::string file = rest;
    if (slash != std::string::npos) {
        parts.folder = rest.substr(0, slash + 1);
        file = rest.substr(slash + 1);
    }
    std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

std::string basePath(const std::string& path) {
    PathParts p = splitPath(path);
    return p.drive + p.folder + p.name;
}

bool isUnsetFolder(const std::string& pathLine) {
    std::string s = lower(pathLine);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s.empty() || s == "c:" || s == "c:\\" || s == "c:/";
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return startFolder();
}

std::string dialogFolder(const std::string& pathLine) {
    if (isUnsetFolder(pathLine)) return homeFolder();
    std::error_code ec;
    fs::path p(pathLine);
    if (fs::is_directory(p, ec)) return p.string();
    fs::path parent = p.parent_path();
    if (!parent.empty() && fs::is_directory(parent, ec)) return parent.string();
    return homeFolder();
}

std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    fs::path exact = fs::path(folder) / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    std::string wanted = lower(name);
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string candidate = it->path().filename().string();
        if (lower(candidate) == wanted) {
            // Several spellings of one name: take the first in name order, so that the
            // choice does not depend on the order the folder lists its entries in.
            if (!found || candidate < fs::path(*found).filename().string()) {
                found = it->path().string();
            }
        }
    }
    return found;
}

}  // namespace mrs
