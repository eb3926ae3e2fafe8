// Advisory locks between runs of the suite's programs (flock), so that two runs writing the
// same files take turns or the later one stands back. A lock is held by an open file
// descriptor and ends with it, also when the process is killed: a lock never outlives its
// run, and nothing has to clear it afterwards.
#pragma once

#include <optional>
#include <string>

namespace mrs {

class FileLock {
public:
    enum class Wait { No, Yes };
    // Exclusive: one holder (a run that changes what the lock guards). Shared: any number
    // of holders at once (runs that only rely on it staying as it is), none while an
    // exclusive one holds it.
    enum class Mode { Exclusive, Shared };
    // Locks path: a folder as it is, a file created empty when missing (a lock file beside
    // the data it guards). Wait::No gives nullopt at once when another run holds it (*busy,
    // when given, is then true); nullopt with *busy false and *error when the path cannot be
    // opened or the file system cannot lock.
    static std::optional<FileLock> acquire(const std::string& path, Wait wait,
                                           bool* busy = nullptr, std::string* error = nullptr,
                                           Mode mode = Mode::Exclusive);
    // A lock file that is removed again when the lock ends (a killed run leaves it, and the
    // next run takes it over): nothing is left beside the data it guards. A shared holder
    // removes it only when it is the last holder.
    static std::optional<FileLock> acquireRemoved(const std::string& path, Wait wait,
                                                  bool* busy = nullptr, std::string* error = nullptr,
                                                  Mode mode = Mode::Exclusive);

    FileLock(FileLock&& other) noexcept
        : fd_(other.fd_), shared_(other.shared_), removed_(std::move(other.removed_)) {
        other.fd_ = -1;
        other.removed_.clear();
    }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    void release();
    int fd_ = -1;
    bool shared_ = false;
    std::string removed_;  // the lock file removed when the lock ends
};

}  // namespace mrs
