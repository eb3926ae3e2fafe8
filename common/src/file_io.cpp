#include "mrs/file_io.h"

#include "mrs/file_lock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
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
std::atomic<bool> syncOn{true};

bool syncDescriptor(int fd) {
    if (!syncOn.load(std::memory_order_relaxed)) return true;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // A file system that cannot sync (EINVAL: a pipe or special file) has nothing to lose.
    return rc == 0 || errno == EINVAL || errno == EROFS;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The first step of replacing a file: the content in a temporary file beside the file the
// path names (through its links, when they are followed), with that file's mode. False (and
// *error) when it cannot be written; nothing is then left behind.
bool writeTemporary(const std::string& path, const std::string& content, WriteOptions options,
                    std::string& target, std::string& temp, std::string* error) {
    if (options.followLinks) {
        // Through a link to the file it names, so that the link stays and its target changes.
        target = fileNamedByLinks(path);
    } else if (isLink(path)) {
        if (error) *error = path + ": is a symbolic link; it is not written through";
        return false;
    } else {
        target = path;
    }
    struct stat previous {};
    const bool present = ::stat(target.c_str(), &previous) == 0;
    // A folder of that name would refuse the rename only once the rest of a set is in place.
    if (present && S_ISDIR(previous.st_mode)) {
        if (error) *error = path + ": is a folder";
        return false;
    }
    const bool replacing = present && S_ISREG(previous.st_mode);
    // A file its owner may not write is not replaced (the rename would get round its mode).
    if (replacing && (previous.st_mode & S_IWUSR) == 0) {
        if (error) *error = path + ": the file is read-only";
        return false;
    }
    temp = target + ".tmp" + std::to_string(getpid()) + "-" +
           std::to_string(temporaryCounter.fetch_add(1));
    std::FILE* f = std::fopen(temp.c_str(), "wbx");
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
    if (ok && options.sync) ok = syncDescriptor(::fileno(f));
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

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::function<void(const std::string&)>& fileSetSeam() {
    static std::function<void(const std::string&)> seam;
    return seam;
}
std::function<void(const std::string&)>& renameSeam() {
    static std::function<void(const std::string&)> seam;
    return seam;
}

// 64-bit FNV-1a: a checksum that tells two versions of a file apart, not a guard against
// forgery.
std::uint64_t checksum(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

constexpr const char* kManifestHeading = "MRS file set";

struct ManifestEntry {
    std::size_t size = 0;
    std::uint64_t sum = 0;
    bool gone = false;  // removed with the set: "- - NAME"
};

// name -> entry; nullopt when the text is no manifest.
std::optional<std::map<std::string, ManifestEntry>> parseManifest(const std::string& text) {
    std::map<std::string, ManifestEntry> entries;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != kManifestHeading) return std::nullopt;
            first = false;
            continue;
        }
        if (line.compare(0, 4, "- - ") == 0 && line.size() > 4) {
            entries[line.substr(4)] = {0, 0, true};
            continue;
        }
        unsigned long long size = 0, sum = 0;
        int consumed = 0;
        if (std::sscanf(line.c_str(), "%llu %llx %n", &size, &sum, &consumed) != 2 || consumed <= 0 ||
            static_cast<std::size_t>(consumed) >= line.size()) {
            return std::nullopt;
        }
        entries[line.substr(static_cast<std::size_t>(consumed))] = {static_cast<std::size_t>(size), sum, false};
    }
    if (first) return std::nullopt;
    return entries;
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error,
                     WriteOptions options) {
    std::string target, temp;
    return writeTemporary(path, content, options, target, temp, error) &&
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

std::vector<std::string> FileSet::paths() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.path);
    return out;
}

bool FileSet::commit(std::vector<std::string>* errors) {
    std::vector<std::string> problems;
    if (entries_.empty()) {
        removals_.clear();
        return true;
    }
    // The folders' locks, in one order, for the whole commit: a set committed into the same
    // folder by another run waits until this one is in place.
    std::vector<std::string> folders;
    for (const Entry& e : entries_) {
        folders.push_back(folderOf(options_.followLinks ? fileNamedByLinks(e.path) : e.path));
    }
    if (!manifest_.empty()) folders.push_back(folderOf(manifest_));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    // Locked in the order of their identities, not their names (one folder may have several
    // names, and two runs may name them differently): runs never wait on each other in a
    // circle, and a folder is locked once.
    std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> lockOrder;
    for (const std::string& folder : folders) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) lockOrder.push_back({{st.st_dev, st.st_ino}, folder});
    }
    std::sort(lockOrder.begin(), lockOrder.end());
    std::vector<FileLock> locks;
    for (std::size_t i = 0; i < lockOrder.size(); ++i) {
        if (i > 0 && lockOrder[i].first == lockOrder[i - 1].first) continue;
        // A folder that cannot be locked (a file system without locks) is written all the
        // same; a missing one fails below with its reason.
        if (auto lock = FileLock::acquire(lockOrder[i].second, FileLock::Wait::Yes)) {
            locks.push_back(std::move(*lock));
        }
    }

    std::vector<std::pair<std::string, std::string>> written;  // target, temporary
    for (const Entry& e : entries_) {
        std::string target, temp, problem;
        if (!writeTemporary(e.path, e.content, options_, target, temp, &problem)) {
            problems.push_back(problem);
            break;
        }
        written.emplace_back(target, temp);
        if (fileSetSeam()) fileSetSeam()(e.path);
    }
    std::string manifestTarget, manifestTemp;
    if (problems.empty() && !manifest_.empty()) {
        // The entries of the files this set writes, and those the previous manifest named of
        // files it leaves alone.
        std::map<std::string, ManifestEntry> entries;
        if (std::optional<std::string> old = readWholeFile(manifest_)) {
            if (auto parsed = parseManifest(*old)) entries = std::move(*parsed);
        }
        const std::string manifestFolder = folderOf(manifest_);
        for (const std::string& r : removals_) {
            if (folderOf(r) == manifestFolder) entries[baseName(r)] = {0, 0, true};
        }
        // Files the previous manifest names that are gone by now (removed by hand) are
        // named no more.
        for (auto it = entries.begin(); it != entries.end();) {
            std::error_code ec;
            const bool present = std::filesystem::exists(
                std::filesystem::symlink_status(std::filesystem::path(manifestFolder) / it->first, ec));
            it = (!present && !it->second.gone) ? entries.erase(it) : std::next(it);
        }
        for (const Entry& e : entries_) {
            if (folderOf(e.path) == manifestFolder) {
                entries[baseName(e.path)] = {e.content.size(), checksum(e.content), false};
            }
        }
        std::string text = std::string(kManifestHeading) + "\n";
        for (const auto& [name, entry] : entries) {
            if (entry.gone) {
                text += "- - " + name + "\n";
                continue;
            }
            char line[64];
            std::snprintf(line, sizeof line, "%zu %016llx ", entry.size,
                          static_cast<unsigned long long>(entry.sum));
            text += line + name + "\n";
        }
        std::string problem;
        if (!writeTemporary(manifest_, text, options_, manifestTarget, manifestTemp, &problem)) {
            problems.push_back(problem);
        }
    }
    if (!problems.empty()) {
        // Nothing is replaced: the previous set stays as it was.
        for (const auto& w : written) std::remove(w.second.c_str());
        problems.push_back("none of the " + std::to_string(entries_.size()) +
                           " files of the set was replaced");
    } else {
        // The manifest first: from here until the last rename a reader sees a set that
        // differs from its manifest.
        bool switched = true;
        if (!manifestTemp.empty()) {
            if (renameSeam()) renameSeam()(manifest_);
            std::string problem;
            switched = renameTemporary(manifest_, manifestTarget, manifestTemp, &problem);
            if (!switched) problems.push_back(problem);
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (!switched) {  // the old set stays whole
                std::remove(written[i].second.c_str());
                continue;
            }
            if (renameSeam()) renameSeam()(entries_[i].path);
            std::string problem;
            if (!renameTemporary(entries_[i].path, written[i].first, written[i].second, &problem)) {
                problems.push_back(problem);
            }
        }
        for (const std::string& r : removals_) {
            if (!switched || !problems.empty()) break;
            if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == r; })) {
                continue;  // written by this set
            }
            namespace fs = std::filesystem;
            std::error_code ec;
            const fs::file_status st = fs::symlink_status(r, ec);
            if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
            if (!fs::remove(r, ec) && ec) problems.push_back("could not delete " + r + ": " + ec.message());
        }
        for (const std::string& folder : folders) syncFolder(folder);
    }
    entries_.clear();
    removals_.clear();
    if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
    return problems.empty();
}

void FileSet::setSeamForTests(std::function<void(const std::string& path)> seam) {
    fileSetSeam() = std::move(seam);
}
void FileSet::setRenameSeamForTests(std::function<void(const std::string& path)> seam) {
    renameSeam() = std::move(seam);
}

std::string fileSetMismatch(const std::string& manifestPath,
                            const std::vector<std::string>& partnerPaths, bool missingCounts) {
    std::error_code ec;
    if (!std::filesystem::exists(manifestPath, ec)) return {};
    std::optional<std::string> text = readWholeFile(manifestPath, nullptr, 1u << 20);
    if (!text) return manifestPath;
    std::optional<std::map<std::string, ManifestEntry>> entries = parseManifest(*text);
    if (!entries) return manifestPath;
    for (const std::string& partner : partnerPaths) {
        const auto it = entries->find(baseName(partner));
        if (it == entries->end()) continue;
        const bool present = std::filesystem::exists(std::filesystem::symlink_status(partner, ec));
        if (it->second.gone) {
            if (present) return partner;
            continue;
        }
        if (!present) {
            if (missingCounts) return partner;
            continue;
        }
        std::optional<std::string> content = readWholeFile(partner, nullptr, it->second.size + 1);
        if (!content || content->size() != it->second.size || checksum(*content) != it->second.sum) {
            return partner;
        }
    }
    return {};
}

bool fileSetNames(const std::string& manifestPath, const std::string& path) {
    std::optional<std::string> text = readWholeFile(manifestPath, nullptr, 1u << 20);
    if (!text) return false;
    std::optional<std::map<std::string, ManifestEntry>> entries = parseManifest(*text);
    if (!entries) return false;
    const auto it = entries->find(baseName(path));
    return it != entries->end() && !it->second.gone;
}

bool syncFileSystemOf(const std::string& path) {
    if (!syncOn.load(std::memory_order_relaxed)) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncDescriptor(fd);
    ::close(fd);
    return ok;
}

void setSyncForBenchmarks(bool on) { syncOn.store(on); }

namespace {

std::string& removalGate() {
    static std::string gate;
    return gate;
}

// The detached remover runs in a child of a process that may have other threads: until it
// ends it calls nothing but the system (no allocation, no lock of the C library), each
// folder read into a buffer on the stack.
constexpr int kRemovalDepth = 16;

void appendNumber(char* out, unsigned long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    while (n > 0) *out++ = digits[--n];
    *out = '\0';
}

// Removes what is inside the open folder dirFd, links as links; true when anything went.
// Folders deeper than kRemovalDepth are moved up into the top folder and removed from there
// in a later pass, so that no tree is too deep for the stack.
bool removeInside(int dirFd, int topFd, int depth, unsigned long& moved) {
    bool progress = false;
    for (int pass = 0; pass < 64; ++pass) {
        bool removedThisPass = false;
        ::lseek(dirFd, 0, SEEK_SET);
        alignas(8) char buffer[4096];
        for (;;) {
            const ssize_t n = ::getdents64(dirFd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t offset = 0; offset < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
                if (::unlinkat(dirFd, name, 0) == 0) {
                    removedThisPass = true;
                    continue;
                }
                if (errno != EISDIR && errno != EPERM) continue;
                if (depth < kRemovalDepth) {
                    const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0) {
                        removeInside(sub, topFd, depth + 1, moved);
                        ::close(sub);
                    }
                    if (::unlinkat(dirFd, name, AT_REMOVEDIR) == 0) removedThisPass = true;
                } else {
                    char up[32] = "deep-";
                    appendNumber(up + 5, moved++);
                    if (::renameat2(dirFd, name, topFd, up, RENAME_NOREPLACE) == 0) removedThisPass = true;
                }
            }
        }
        if (!removedThisPass) break;
        progress = true;
    }
    return progress;
}

// The remover's end of removeTreeDetached: top is the folder, open and locked.
[[noreturn]] void removeTreeAndExit(const char* folder, int top, const char* gate) {
    // Nothing of the caller's stays open here: not its output (a caller waiting for the
    // end of that output would wait for the removal), nor its locks.
    const unsigned kept = static_cast<unsigned>(top);
    if ((kept > 0 && ::close_range(0, kept - 1, 0) != 0) || ::close_range(kept + 1, ~0u, 0) != 0) {
        for (int fd = 0; fd < 65536; ++fd) {
            if (fd != top) ::close(fd);
        }
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null == 0) {
        ::dup2(0, 1);
        ::dup2(0, 2);
    }
    for (int wait = 0; gate[0] != '\0' && wait < 6000 && ::access(gate, F_OK) != 0; ++wait) {
        const struct timespec tick {0, 10'000'000};
        ::nanosleep(&tick, nullptr);
    }
    unsigned long moved = 0;
    while (removeInside(top, top, 0, moved)) {
    }
    ::unlinkat(AT_FDCWD, folder, AT_REMOVEDIR);
    ::_exit(0);
}

}  // namespace

bool removeTreeDetached(const std::string& folder) {
    const char* path = folder.c_str();
    const char* gate = removalGate().c_str();  // taken here: the child calls no more than the system
    // The folder is locked before the remover starts, so that from the return on it is
    // known to be in hand; the remover inherits the lock and holds it to its end.
    const int top = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0) return false;
    if (::flock(top, LOCK_EX | LOCK_NB) != 0) {
        ::close(top);
        return errno == EWOULDBLOCK;  // a remover has it already
    }
    const pid_t first = ::fork();
    if (first < 0) {
        ::close(top);
        return false;
    }
    if (first == 0) {
        // A session of its own, and a grandchild that the caller never has to wait for.
        ::setsid();
        const pid_t second = ::fork();
        if (second != 0) ::_exit(second < 0 ? 1 : 0);
        removeTreeAndExit(path, top, gate);
    }
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(first, &status, 0);
    } while (waited < 0 && errno == EINTR);
    ::close(top);
    if (waited < 0) return errno == ECHILD;  // children not kept (SIGCHLD ignored)
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool folderRemovalRuns(const std::string& folder) {
    bool busy = false;
    return !FileLock::acquire(folder, FileLock::Wait::No, &busy) && busy;
}

void setDetachedRemovalGateForTests(std::string path) { removalGate() = std::move(path); }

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
