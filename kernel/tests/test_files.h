// Files and folders for the kernel tests. Every test works in a folder of its own under
// the test's build folder, named after the test, so that tests run in parallel safely.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "mrs/file_io.h"

namespace mrs::kernel::testing {

inline std::string freshFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "mrs_kernel_scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

inline std::string fixture(const std::string& name) {
    return std::string(MRS_TEST_DATA_DIR) + "/" + name;
}

inline std::string contentOf(const std::string& path) {
    return readWholeFile(path).value_or("<missing file " + path + ">");
}

inline void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(writeFileAtomic(path, text)) << path;
}

}  // namespace mrs::kernel::testing
