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
// folder is not writable or the disk is full; the previous file is then left untouched.
bool writeFileAtomic(const std::string& path, const std::string& content,
                     std::string* error = nullptr);

bool fileExists(const std::string& path);

// True when the text contains a NUL byte or other control bytes that no text format of
// the suite holds (a binary file given by mistake).
bool looksBinary(const std::string& content);

}  // namespace mrs
