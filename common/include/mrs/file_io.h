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

// Writes content to path through a temporary file and a rename. False (and *error) when the
// folder is not writable, the disk is full or the file is read-only (no write bit for its
// owner: decided from the mode, so that it holds for every user); the previous file is then
// left untouched. A replaced file keeps its permissions, and a symbolic link is written
// through to the file it names (the link stays), as an editor does.
bool writeFileAtomic(const std::string& path, const std::string& content,
                     std::string* error = nullptr);

// Files replaced as one set (the result files of a run): every text goes to a temporary
// file beside its target first; only when all of them are complete are they renamed over
// their targets, one after the other. A run that is killed, or a disk that fills up, before
// that leaves the previous set as it was (a later run removes the temporaries, see
// removeStaleTemporariesOfBase); a file that cannot be written replaces none of the set.
class FileSet {
public:
    // Adds a file (a path added again takes the new content).
    void add(std::string path, std::string content);
    bool empty() const { return entries_.empty(); }
    // Writes the set; false when any file could not be written (*errors, when given, gets
    // the reasons). The set is empty afterwards.
    bool commit(std::vector<std::string>* errors = nullptr);
    // Tests: called after each temporary file is complete, with the target's path (a test
    // ends the process there to stand for a killed run). Empty to switch it off.
    static void setSeamForTests(std::function<void(const std::string& path)> seam);

private:
    struct Entry {
        std::string path, content;
    };
    std::vector<Entry> entries_;
};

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
