// Files and folders for the kernel tests. Every test works in a folder of its own (see
// mrs/testing/scratch.h), so that tests run in parallel safely.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/testing/scratch.h"

namespace mrs::kernel::testing {

inline std::string freshFolder() { return mrs::testing::scratchFolder(); }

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
