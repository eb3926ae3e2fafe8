#include "mrs/file_lock.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

namespace mrs {
namespace {

namespace fs = std::filesystem;

// A second run is turned away while the first holds the lock (another process: flock locks
// are per open file, so this holds between threads too), and gets it once the first ends,
// also when the first was killed. A removed lock file is gone with its lock.
TEST(FileLock, OneHolderAtATime) {
    const std::string folder = testing::scratchFolder();
    const std::string path = folder + "/.series.export-lock";
    std::optional<FileLock> held = FileLock::acquireRemoved(path, FileLock::Wait::No);
    ASSERT_TRUE(held);
    bool busy = false;
    std::string error;
    EXPECT_FALSE(FileLock::acquire(path, FileLock::Wait::No, &busy, &error));
    EXPECT_TRUE(busy);
    EXPECT_EQ(error, path + ": locked by another run");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool childBusy = false;
        ::_exit(!FileLock::acquire(path, FileLock::Wait::No, &childBusy) && childBusy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    held.reset();
    EXPECT_FALSE(fs::exists(path));

    // A holder that is killed leaves the file but not the lock.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        std::optional<FileLock> lock = FileLock::acquireRemoved(path, FileLock::Wait::No);
        ::_exit(lock ? 0 : 1);  // ends without releasing
    }
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(FileLock::acquireRemoved(path, FileLock::Wait::No));

    // A folder is locked as it is; a missing folder cannot be.
    EXPECT_TRUE(FileLock::acquire(folder, FileLock::Wait::Yes));
    busy = true;
    EXPECT_FALSE(FileLock::acquire(folder + "/no/lock", FileLock::Wait::No, &busy, &error));
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace mrs
