// Whole-file reading and writing.
//
// Output files are written whole: the text goes to a temporary file in the same folder,
// which is then renamed over the target, so that an interrupted run never leaves half a
// file and a failed write never damages the file that was there.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mrs {

// The whole content of a file, or nullopt when it cannot be opened (then *error, when
// given, holds the path and the system's reason). Files above maxBytes are refused.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr,
                                         std::size_t maxBytes = 256u << 20);

// How a file is replaced.
struct WriteOptions {
    // A symbolic link at the path: true writes through it to the file it names (the link
    // stays), as an editor does; false refuses it (inside a folder tree the suite owns, where
    // a link would carry its files out of the tree).
    bool followLinks = true;
    // The new file reaches the disk (fsync) before it is renamed over the old one, so that a
    // power loss leaves the old file or the new one, never an empty one. A caller writing
    // many files may sync them at once instead (syncFileSystemOf).
    bool sync = true;
};

// Writes content to path through a temporary file and a rename. False (and *error) when the
// folder is not writable, the disk is full or the file is read-only (no write bit for its
// owner: decided from the mode, so that it holds for every user); the previous file is then
// left untouched. A replaced file keeps its permissions.
bool writeFileAtomic(const std::string& path, const std::string& content,
                     std::string* error = nullptr, WriteOptions options = {});

// Files replaced as one set (the result files of a run): every text goes to a temporary
// file beside its target first (each synced to the disk); only when all of them are
// complete are they renamed over their targets, one after the other, and their folders
// synced. A run that is killed, or a disk that fills up, before that leaves the previous set
// as it was (a later run removes the temporaries, see removeStaleTemporariesOfBase); a file
// that cannot be written replaces none of the set. Sets committed into one folder at the
// same time (two runs side by side) take turns: their renames never interleave.
//
// With a manifest, a reader can also tell a set whose renames were cut short: the manifest
// names every file of the set with its size and checksum, and it is renamed first, so that
// until the last file of the set is in place some file differs from it (fileSetMismatch).
// Files the manifest named before that this set does not write keep their entries.
class FileSet {
public:
    explicit FileSet(WriteOptions options = {}) : options_(options) {}
    // Adds a file (a path added again takes the new content).
    void add(std::string path, std::string content);
    // A file that goes with the switch: removed (a plain file or a link, never what a link
    // names) once the new files are in place; the manifest names it as gone.
    void removeWithSet(std::string path) { removals_.push_back(std::move(path)); }
    void setManifest(std::string path) { manifest_ = std::move(path); }
    bool empty() const { return entries_.empty(); }
    // The paths added, in order.
    std::vector<std::string> paths() const;
    std::size_t size() const { return entries_.size(); }
    // Writes the set; false when any file could not be written (*errors, when given, gets
    // the reasons). The set is empty afterwards.
    bool commit(std::vector<std::string>* errors = nullptr);
    // Forgets the files added so far (nothing is written).
    void clear() { entries_.clear(); }
    // Tests: called after each temporary file is complete, with the target's path (a test
    // ends the process there to stand for a killed run). Empty to switch it off.
    static void setSeamForTests(std::function<void(const std::string& path)> seam);
    // Tests: called before each rename of the switch, with the target's path.
    static void setRenameSeamForTests(std::function<void(const std::string& path)> seam);

private:
    struct Entry {
        std::string path, content;
    };
    WriteOptions options_;
    std::string manifest_;
    std::vector<Entry> entries_;
    std::vector<std::string> removals_;
};

// The first of the named files (paths beside the manifest) whose size or checksum differs
// from what the manifest says of it, or that exists although the manifest says it is gone:
// "" when they all agree, when the manifest does not name them, or when there is no manifest
// (a set written before manifests, or by another program). A named file that is missing is
// a mismatch only with missingCounts (files that may be removed on purpose are not); a
// manifest that cannot be read is one (named by its own path).
std::string fileSetMismatch(const std::string& manifestPath,
                            const std::vector<std::string>& partnerPaths,
                            bool missingCounts = false);

// True when the manifest names the file (a path beside it) as one of its set, not as gone:
// with fileSetMismatch "" the file is then the one the set switched to.
bool fileSetNames(const std::string& manifestPath, const std::string& path);

// Syncs the whole file system that holds path (one call for a tree of many files written
// without their own sync). False when the system refuses.
bool syncFileSystemOf(const std::string& path);
// Syncs a folder's entries (after renames in it).
bool syncFolder(const std::string& folder);
// Benchmarks: switches every sync of this file off (false) or on, to measure its cost.
void setSyncForBenchmarks(bool on);

// Removes a folder tree without making the caller wait: a detached process of its own
// (outside the caller's session, holding none of its files) locks the folder (FileLock on
// the folder), removes what is inside without following links, then the folder. False when
// no such process could be started: the caller removes the tree itself. A tree whose
// remover was killed is left locked by nobody (folderRemovalRuns tells), and is taken up
// again by calling this once more.
bool removeTreeDetached(const std::string& folder);
// True while a process started by removeTreeDetached works on the folder.
bool folderRemovalRuns(const std::string& folder);
// Tests: the detached remover waits until this file exists before it removes anything (at
// most a minute), so that a test can look at the tree it was given. Empty to switch it off.
void setDetachedRemovalGateForTests(std::string path);

// removeStaleTemporaries for every file named from the base path B (B.qov, B.f1, ...).
void removeStaleTemporariesOfBase(const std::string& basePath);

// Removes the temporaries that writeFileAtomic left beside path (the file its links name)
// in a process that no longer runs, as a killed run leaves them.
void removeStaleTemporaries(const std::string& path);

// The file a path names once its symbolic links are followed (the path itself when it is
// no link; a dangling link gives the missing file it points to).
std::string fileNamedByLinks(const std::string& path);
// True for an existing regular file whose owner has no write permission.
bool fileIsReadOnly(const std::string& path);

bool fileExists(const std::string& path);

// True when the text contains a NUL byte or other control bytes that no text format of
// the suite holds (a binary file given by mistake).
bool looksBinary(const std::string& content);

}  // namespace mrs
