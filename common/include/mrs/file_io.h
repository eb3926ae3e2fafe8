// Whole-file reading and writing.
//
// Output files are written whole: the text goes to a temporary file in the same folder,
// which is then renamed over the target, so that an interrupted run never leaves half a
// file and a failed write never damages the file that was there.
#pragma once

#include <optional>
#include <string>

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
