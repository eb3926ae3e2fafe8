#include "mrs/file_io.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// A write that fails before the rename leaves the previous file as it was. The failure is
// provoked in a way that holds for root too: the name fills the file system's limit of 255
// bytes, so the temporary file's longer name beside it is refused.
TEST_F(FileIo, FailedWriteKeepsThePreviousFile) {
    const std::string name = std::string(247, 'k') + "keep.txt";
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << "good\n";
    ASSERT_EQ(*readWholeFile(path), "good\n");
    std::string error;
    EXPECT_FALSE(writeFileAtomic(path, "bad\n", &error));
    EXPECT_NE(error.find("keep.txt"), std::string::npos) << error;
    EXPECT_EQ(*readWholeFile(path), "good\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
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

// Replacing a file is what an editor's save does: the mode stays, a link stays a link and
// its target gets the text, a file without a write bit for its owner is not replaced.
TEST_F(FileIo, ReplacingKeepsModeLinksAndReadOnlyFiles) {
    const std::string path = (dir_ / "private.txt").string();
    ASSERT_TRUE(writeFileAtomic(path, "one\n"));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomic(path, "two\n"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(*readWholeFile(path), "two\n");

    fs::create_directories(dir_ / "real");
    const std::string target = (dir_ / "real" / "data.txt").string();
    ASSERT_TRUE(writeFileAtomic(target, "old\n"));
    const fs::path link = dir_ / "link.txt";
    fs::create_symlink("real/data.txt", link);  // relative, as ln -s makes them
    const fs::path linkToLink = dir_ / "link2.txt";
    fs::create_symlink(link, linkToLink);
    ASSERT_TRUE(writeFileAtomic(linkToLink.string(), "new\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(linkToLink));
    EXPECT_EQ(*readWholeFile(target), "new\n");
    EXPECT_EQ(fileNamedByLinks(linkToLink.string()), (dir_ / "real/data.txt").string());
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);

    // Read-only by its mode bits, which hold for root as well.
    const std::string locked = (dir_ / "locked.txt").string();
    ASSERT_TRUE(writeFileAtomic(locked, "keep\n"));
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(fileIsReadOnly(locked));
    EXPECT_FALSE(fileIsReadOnly(path));
    EXPECT_FALSE(fileIsReadOnly((dir_ / "none.txt").string()));
    std::string error;
    EXPECT_FALSE(writeFileAtomic(locked, "lost\n", &error));
    EXPECT_EQ(error, locked + ": the file is read-only");
    EXPECT_EQ(*readWholeFile(locked), "keep\n");
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read);
}

// Only the temporaries of processes that have ended go; those of a running process (this
// one) and files that merely look alike stay.
TEST_F(FileIo, StaleTemporariesOfEndedProcessesAreRemoved) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string target = (dir_ / "B.qov").string();
    const std::string stale = target + ".tmp" + std::to_string(ended) + "-3";
    const std::string own = target + ".tmp" + std::to_string(::getpid()) + "-0";
    const std::vector<std::string> kept = {own, target + ".tmpnotes", target + ".tmp12x-1",
                                           (dir_ / "C.qov.tmp1-0").string(), target};
    for (const std::string& p : kept) std::ofstream(p) << "x";
    std::ofstream(stale) << "x";
    removeStaleTemporaries(target);
    EXPECT_FALSE(fs::exists(stale));
    for (const std::string& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

// A set is replaced whole, or not at all when one of its files cannot be written.
TEST_F(FileIo, FileSetReplacesAllOrNone) {
    const std::string a = (dir_ / "B.qov").string(), b = (dir_ / "B.qvi").string();
    ASSERT_TRUE(writeFileAtomic(a, "old a\n"));
    ASSERT_TRUE(writeFileAtomic(b, "old b\n"));
    ::chmod(b.c_str(), 0444);
    FileSet refused;
    refused.add(a, "new a\n");
    refused.add(b, "new b\n");
    std::vector<std::string> errors;
    EXPECT_FALSE(refused.commit(&errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], b + ": the file is read-only");
    EXPECT_EQ(*readWholeFile(a), "old a\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

    ::chmod(b.c_str(), 0644);
    FileSet set;
    set.add(a, "first\n");
    set.add(b, "new b\n");
    set.add(a, "new a\n");  // the later content of a path wins
    EXPECT_TRUE(set.commit());
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(*readWholeFile(a), "new a\n");
    EXPECT_EQ(*readWholeFile(b), "new b\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST(LooksBinary, TextAndBinary) {
    EXPECT_FALSE(looksBinary("1.0 2.0\r\n3\t4\n\xb0"));
    EXPECT_TRUE(looksBinary(std::string("ab\0cd", 5)));
    EXPECT_TRUE(looksBinary("\x01\x02\x03\x04\x05\x06"));
}

}  // namespace
}  // namespace mrs
