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

// A set with a manifest stopped at each of its renames (the process ends there, as a killed
// run does): before the first rename the previous set is whole and agrees with its manifest;
// from the manifest's rename until the last file's, the reader sees that some file is not of
// the manifest's set; once all are in place they agree again.
TEST_F(FileIo, ManifestTellsASetCutShortAtARename) {
    const std::string m = (dir_ / "B.qset").string();
    const std::vector<std::string> files = {(dir_ / "B.qid").string(), (dir_ / "B.qov").string(),
                                            (dir_ / "B.qvi").string()};
    auto commit = [&](const std::string& run) {
        FileSet set;
        set.setManifest(m);
        for (const std::string& f : files) set.add(f, run + " " + fs::path(f).filename().string() + "\n");
        return set.commit();
    };
    ASSERT_TRUE(commit("old"));
    EXPECT_EQ(fileSetMismatch(m, files), "");
    for (int stopAt = 1; stopAt <= 4; ++stopAt) {  // 1: before the manifest's rename
        SCOPED_TRACE(stopAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int renames = 0;
            FileSet::setRenameSeamForTests([&](const std::string&) {
                if (++renames == stopAt) ::_exit(3);
            });
            commit("new");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 3);
        const std::string odd = fileSetMismatch(m, files);
        if (stopAt == 1) {
            EXPECT_EQ(odd, "");
            EXPECT_EQ(*readWholeFile(files[1]), "old B.qov\n");
        } else {
            // The first file not yet renamed is the one named.
            EXPECT_EQ(odd, files[static_cast<std::size_t>(stopAt - 2)]);
        }
        removeStaleTemporariesOfBase((dir_ / "B").string());
    }
    ASSERT_TRUE(commit("new"));
    EXPECT_EQ(fileSetMismatch(m, files), "");
    // A file edited afterwards no longer agrees; one removed is no mismatch; a set without
    // a manifest (an older run) is taken as it is.
    std::ofstream(files[2], std::ios::binary) << "edited\n";
    EXPECT_EQ(fileSetMismatch(m, files), files[2]);
    fs::remove(files[2]);
    EXPECT_EQ(fileSetMismatch(m, files), "");
    EXPECT_EQ(fileSetMismatch((dir_ / "none.qset").string(), files), "");
    std::ofstream(m, std::ios::binary) << "not a manifest\n";
    EXPECT_EQ(fileSetMismatch(m, files), m);
}

// Files removed with a set go once the new files are in place (a link, not what it names);
// the manifest names them as gone, so a file of that name that turns up later is no part
// of the set. A partner set (the same manifest, other files) keeps the entries of the first.
TEST_F(FileIo, RemovalsGoWithTheSetAndPartnerSetsShareTheManifest) {
    const std::string m = (dir_ / "B.qset").string();
    const std::string inp = (dir_ / "B.inp").string(), r1 = (dir_ / "B.01").string(),
                      r2 = (dir_ / "B.02").string(), linked = (dir_ / "B.03").string();
    const std::string outside = (dir_ / "outside.txt").string();
    for (const std::string& f : {r1, r2, outside}) ASSERT_TRUE(writeFileAtomic(f, "old\n"));
    fs::create_symlink(outside, linked);
    FileSet set;
    set.setManifest(m);
    set.add(inp, "sounding\n");
    set.add(r1, "record 1\n");
    for (const std::string& gone : {r1, r2, linked}) set.removeWithSet(gone);  // r1 is written
    ASSERT_TRUE(set.commit());
    EXPECT_EQ(*readWholeFile(r1), "record 1\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(r2)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(linked)));
    EXPECT_EQ(*readWholeFile(outside), "old\n");
    EXPECT_EQ(fileSetMismatch(m, {inp, r1, r2}), "");
    std::ofstream(r2) << "stray\n";
    EXPECT_EQ(fileSetMismatch(m, {inp, r1, r2}), r2);
    fs::remove(r2);

    FileSet results;
    results.setManifest(m);
    results.add((dir_ / "B.qov").string(), "results\n");
    ASSERT_TRUE(results.commit());
    std::ofstream(r1, std::ios::binary) << "record of another run\n";
    EXPECT_EQ(fileSetMismatch(m, {inp, r1}), r1);
}

// Inside a tree the suite owns a link in place of an output is refused, for one file and for
// a set (which then replaces none of its files); nothing is written through it.
TEST_F(FileIo, LinksAreRefusedWhereTheyAreNotFollowed) {
    const std::string outside = (dir_ / "outside.txt").string();
    ASSERT_TRUE(writeFileAtomic(outside, "keep\n"));
    const std::string link = (dir_ / "B.qov").string();
    fs::create_symlink(outside, link);
    const WriteOptions own{false, true};
    std::string error;
    EXPECT_FALSE(writeFileAtomic(link, "results\n", &error, own));
    EXPECT_EQ(error, link + ": is a symbolic link; it is not written through");
    FileSet set(own);
    set.add((dir_ / "B.qid").string(), "signals\n");
    set.add(link, "results\n");
    EXPECT_FALSE(set.commit());
    EXPECT_FALSE(fs::exists(dir_ / "B.qid"));
    EXPECT_EQ(*readWholeFile(outside), "keep\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(writeFileAtomic(link, "through\n"));  // elsewhere links are followed
    EXPECT_EQ(*readWholeFile(outside), "through\n");
}

TEST(LooksBinary, TextAndBinary) {
    EXPECT_FALSE(looksBinary("1.0 2.0\r\n3\t4\n\xb0"));
    EXPECT_TRUE(looksBinary(std::string("ab\0cd", 5)));
    EXPECT_TRUE(looksBinary("\x01\x02\x03\x04\x05\x06"));
}

}  // namespace
}  // namespace mrs
