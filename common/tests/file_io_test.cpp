#include "mrs/file_io.h"

#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace mrs {
namespace {

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mrs_file_io_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(FileIo, WritesWholeAndReadsBack) {
    std::string path = (dir_ / "a.txt").string();
    ASSERT_TRUE(writeFileAtomic(path, "one\ntwo\n"));
    ASSERT_TRUE(writeFileAtomic(path, "three\n"));
    auto text = readWholeFile(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "three\n");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIo, FailedWriteKeepsThePreviousFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
    std::string path = (dir_ / "keep.txt").string();
    ASSERT_TRUE(writeFileAtomic(path, "good\n"));
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(writeFileAtomic(path, "bad\n", &error));
    EXPECT_NE(error.find("keep.txt"), std::string::npos);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(*readWholeFile(path), "good\n");
}

TEST_F(FileIo, FailedRenameLeavesNoTemporaryFile) {
    fs::create_directories(dir_ / "target.txt" / "inner");
    std::string error;
    EXPECT_FALSE(writeFileAtomic((dir_ / "target.txt").string(), "x", &error));
    EXPECT_NE(error.find("target.txt"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(dir_ / "target.txt" / "inner"));
}

TEST_F(FileIo, MissingFolderAndMissingFile) {
    std::string error;
    EXPECT_FALSE(writeFileAtomic((dir_ / "no" / "x.txt").string(), "x", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(readWholeFile((dir_ / "none.txt").string(), &error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);
    EXPECT_FALSE(readWholeFile(dir_.string(), &error));
}

TEST(LooksBinary, TextAndBinary) {
    EXPECT_FALSE(looksBinary("1.0 2.0\r\n3\t4\n\xb0"));
    EXPECT_TRUE(looksBinary(std::string("ab\0cd", 5)));
    EXPECT_TRUE(looksBinary("\x01\x02\x03\x04\x05\x06"));
}

}  // namespace
}  // namespace mrs
