// Helpers shared by the fuzz targets: the input as text, split into the files of one data
// set, and a scratch folder of this process where readers that take a path find them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mrs::fuzz {

// The fuzz input as text.
inline std::string_view inputText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Targets that read several files take them from one input, each file after a line
// "~~~~~" (the first file needs none): "A\n~~~~~\nB" is the two files "A\n" and "B".
inline constexpr std::string_view kFileSeparator = "~~~~~\n";
std::vector<std::string_view> splitFiles(std::string_view input);

// The scratch folder of this process, made on first use under $MRS_FUZZ_SCRATCH, else
// /dev/shm, else /tmp, and removed when the process ends normally. It is also made the
// start folder of the programs (where their parameter files live) and the current folder.
const std::string& scratchFolder();
// Removes everything inside the scratch folder: each input starts from an empty one.
void clearScratch();
// Writes text to name inside the scratch folder (sub-folders are made); returns the path.
std::string writeScratchFile(const std::string& name, std::string_view text);

// A file-name component taken from the input: at most 40 characters of [A-Za-z0-9_.-],
// never "." or ".."; empty when nothing acceptable is left.
std::string safeName(std::string_view token);

}  // namespace mrs::fuzz
