#include "mrs/file_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mrs {

std::optional<FileLock> FileLock::acquire(const std::string& path, Wait wait, bool* busy,
                                          std::string* error, Mode mode) {
    if (busy) *busy = false;
    struct stat st {};
    const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // A lock file is never followed through a link: it would lock (or create) another file.
    const int flags = folder ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : (O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | (wait == Wait::No ? LOCK_NB : 0);
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            if (busy) *busy = true;
            if (error) *error = path + ": locked by another run";
        } else if (error) {
            *error = path + ": " + std::strerror(reason);
        }
        return std::nullopt;
    }
    FileLock lock(fd);
    lock.shared_ = mode == Mode::Shared;
    return lock;
}

std::optional<FileLock> FileLock::acquireRemoved(const std::string& path, Wait wait, bool* busy,
                                                 std::string* error, Mode mode) {
    // A run that ends removes the file while it still holds the lock; one that opened the
    // old file just before may then lock a file that no longer has the name, so the lock
    // counts only when the name still leads to the locked file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::optional<FileLock> lock = acquire(path, wait, busy, error, mode);
        if (!lock) return lock;
        struct stat held {}, named {};
        if (::fstat(lock->fd_, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lock->removed_ = path;
            return lock;
        }
    }
    if (error) *error = path + ": the lock file keeps being replaced";
    return std::nullopt;
}

void FileLock::release() {
    if (fd_ < 0) return;
    // A shared holder is the last one when it can take the lock for itself; one that cannot
    // leaves the file to the others (a run that opened it meanwhile checks that the name
    // still leads to the file it locked, see acquireRemoved).
    if (!removed_.empty() && (!shared_ || ::flock(fd_, LOCK_EX | LOCK_NB) == 0)) ::unlink(removed_.c_str());
    ::close(fd_);
    fd_ = -1;
    removed_.clear();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        shared_ = other.shared_;
        removed_ = std::move(other.removed_);
        other.fd_ = -1;
        other.removed_.clear();
    }
    return *this;
}

FileLock::~FileLock() { release(); }

}  // namespace mrs
