// Scratch folders of the tests. ctest runs every test in a process of its own, side by side,
// so a folder is owned by one process and one test: TMP/mrs-tests-PID/Suite.Test/NAME. The
// process's folder is removed when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace mrs::testing {

inline std::filesystem::path processScratchRoot() {
    return std::filesystem::path(::testing::TempDir()) / ("mrs-tests-" + std::to_string(::getpid()));
}

namespace detail {
struct ScratchCleanup {
    ~ScratchCleanup() {
        std::error_code ec;
        std::filesystem::remove_all(processScratchRoot(), ec);
    }
};
inline ScratchCleanup scratchCleanup;
}  // namespace detail

// "Suite.Test" of the running test, usable as a folder name.
inline std::string testOwner() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string owner = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("none");
    for (char& c : owner) {
        if (c == '/') c = '_';
    }
    return owner;
}

// A fresh, empty folder for this test (and name, when a test needs several).
inline std::string scratchFolder(const std::string& name = "scratch") {
    const std::filesystem::path p = processScratchRoot() / testOwner() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

// A path in this test's own folder (the folder is made, the file is not).
inline std::string scratchPath(const std::string& fileName) {
    const std::filesystem::path dir = processScratchRoot() / testOwner() / "files";
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

}  // namespace mrs::testing
