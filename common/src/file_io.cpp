#include "mrs/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mrs {
namespace {
std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }
}  // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::string* error,
                                         std::size_t maxBytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = path + ": is a folder";
        return std::nullopt;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = reason(path);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (content.size() + n > maxBytes) {
            std::fclose(f);
            if (error) *error = path + ": file is too large";
            return std::nullopt;
        }
        content.append(buffer, n);
    }
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        if (error) *error = reason(path);
        return std::nullopt;
    }
    return content;
}

std::string fileNamedByLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p(path);
    std::error_code ec;
    // A bounded walk, as the system bounds its own (a loop of links ends it).
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p.string();
}

bool fileIsReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The first step of replacing a file: the content in a temporary file beside the file the
// path names (through its links), with that file's mode. False (and *error) when it cannot
// be written; nothing is then left behind.
bool writeTemporary(const std::string& path, const std::string& content, std::string& target,
                    std::string& temp, std::string* error) {
    // Through a link to the file it names, so that the link stays and its target changes.
    target = fileNamedByLinks(path);
    struct stat previous {};
    const bool replacing = ::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
    // A file its owner may not write is not replaced (the rename would get round its mode).
    if (replacing && (previous.st_mode & S_IWUSR) == 0) {
        if (error) *error = path + ": the file is read-only";
        return false;
    }
    temp = target + ".tmp" + std::to_string(getpid()) + "-" +
           std::to_string(temporaryCounter.fetch_add(1));
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        if (error) *error = reason(path);
        return false;
    }
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = (std::fflush(f) == 0) && ok;
    if (ok && replacing) {
        // The new file takes the mode (and, where allowed, the owner) of the one it replaces.
        ok = ::fchmod(::fileno(f), previous.st_mode & 07777) == 0;
        if (ok && (previous.st_uid != ::geteuid() || previous.st_gid != ::getegid())) {
            [[maybe_unused]] const int ignored = ::fchown(::fileno(f), previous.st_uid, previous.st_gid);
        }
    }
    int savedErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        errno = savedErrno ? savedErrno : errno;
        if (error) *error = reason(path);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool renameTemporary(const std::string& path, const std::string& target, const std::string& temp,
                     std::string* error) {
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        if (error) *error = reason(path);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::function<void(const std::string&)>& fileSetSeam() {
    static std::function<void(const std::string&)> seam;
    return seam;
}

}  // namespace

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    std::string target, temp;
    return writeTemporary(path, content, target, temp, error) &&
           renameTemporary(path, target, temp, error);
}

void FileSet::add(std::string path, std::string content) {
    for (Entry& e : entries_) {
        if (e.path == path) {
            e.content = std::move(content);
            return;
        }
    }
    entries_.push_back({std::move(path), std::move(content)});
}

bool FileSet::commit(std::vector<std::string>* errors) {
    std::vector<std::pair<std::string, std::string>> written;  // target, temporary
    std::vector<std::string> problems;
    for (const Entry& e : entries_) {
        std::string target, temp, problem;
        if (!writeTemporary(e.path, e.content, target, temp, &problem)) {
            problems.push_back(problem);
            break;
        }
        written.emplace_back(target, temp);
        if (fileSetSeam()) fileSetSeam()(e.path);
    }
    if (!problems.empty()) {
        // Nothing is replaced: the previous set stays as it was.
        for (const auto& w : written) std::remove(w.second.c_str());
        problems.push_back("none of the " + std::to_string(entries_.size()) +
                           " files of the set was replaced");
    } else {
        for (std::size_t i = 0; i < written.size(); ++i) {
            std::string problem;
            if (!renameTemporary(entries_[i].path, written[i].first, written[i].second, &problem)) {
                problems.push_back(problem);
            }
        }
    }
    entries_.clear();
    if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
    return problems.empty();
}

void FileSet::setSeamForTests(std::function<void(const std::string& path)> seam) {
    fileSetSeam() = std::move(seam);
}

namespace {

// Removes, in one pass over a folder, the files "TARGET.tmpPID-N" of a process that no
// longer runs whose TARGET is one the caller names.
void removeStale(const std::filesystem::path& folder,
                 const std::function<bool(const std::string& target)>& belongs) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::size_t tmp = name.rfind(".tmp");
        if (tmp == std::string::npos || !belongs(name.substr(0, tmp))) continue;
        const std::size_t dash = name.find('-', tmp + 4);
        const std::string pid = name.substr(tmp + 4, dash - tmp - 4);
        if (dash == std::string::npos || pid.empty() || pid.size() > 9 ||
            pid.find_first_not_of("0123456789") != std::string::npos ||
            dash + 1 >= name.size() ||
            name.find_first_not_of("0123456789", dash + 1) != std::string::npos) {
            continue;
        }
        const pid_t owner = static_cast<pid_t>(std::stol(pid));
        if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(entry.path());
    }
    for (const fs::path& p : stale) fs::remove(p, ec);
}

}  // namespace

void removeStaleTemporaries(const std::string& path) {
    const std::filesystem::path target(fileNamedByLinks(path));
    const std::string name = target.filename().string();
    removeStale(target.parent_path(), [&](const std::string& t) { return t == name; });
}

void removeStaleTemporariesOfBase(const std::string& basePath) {
    const std::filesystem::path base(basePath);
    const std::string stem = base.filename().string();
    removeStale(base.parent_path(),
                [&](const std::string& t) { return t.compare(0, stem.size(), stem) == 0; });
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool looksBinary(const std::string& content) {
    std::size_t control = 0;
    for (unsigned char c : content) {
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' &&
            c != 0x1a) {
            ++control;
        }
    }
    return control > content.size() / 100 + 1;
}

}  // namespace mrs
