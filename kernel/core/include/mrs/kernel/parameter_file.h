// The kernel parameter files.
//
// ParameterFile (".qmc", chosen by the user, and the file written beside every matrix
// file): the seven records of a job, one record per line, every number as "%8.2f ".
// DefaultParameterFile "MRS_comp_param.qcc" in the start folder: two path lines (the last
// parameter file, the last loop picture), then the same seven record lines.
//
// Every number passes through this text before a computation, so the computation always
// works with values rounded to two decimals.
#pragma once

#include <string>

#include "mrs/file_io.h"
#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel {

// The default parameter file of the start folder.
inline constexpr const char* DefaultParameterFileName = "\\MRS_comp_param.qcc";
std::string defaultParameterFilePath();

enum class ParameterMode : int {
    DefaultPaths = 0,  // the two path lines of the default file
    Default = 1,       // the default file: path lines and records
    JobFile = 2,       // the ParameterFile at the given path: records only
};

// Longest token the reader accepts; "%8.2f" of every storable value fits in it.
constexpr std::size_t MaxTokenLength = 19;

struct ParameterFileResult {
    enum class Status {
        Ok,
        NotOpened,  // the file could not be opened (read) or created (write)
        Malformed,  // read: the file is not a complete parameter file; write: refused values
    };
    Status status = Status::Ok;
    std::string message;  // empty when Ok; names the file and the reason otherwise

    bool ok() const { return status == Status::Ok; }
    bool opened() const { return status != Status::NotOpened; }
};

// Reads the job from a parameter file. DefaultPaths and Default read the default file
// (path is not used); JobFile reads the file at path.
// - Ok: the job holds what the file says (DefaultPaths changes only the path strings).
//   The pulse-harmonics slot is cleared on every load.
// - NotOpened: in DefaultPaths and Default both path strings become "c:"; otherwise the
//   job is unchanged.
// - Malformed (empty, binary, fewer than 74 numbers, a token longer than 19 characters, a
//   number that cannot be written back in the file's format, a missing or overlong path
//   line): the job is left exactly as it was.
// Non-numeric tokens read as 0, line breaks between numbers do not matter, "\r\n" files
// are accepted, and anything after the 74th number is ignored.
ParameterFileResult ReadParameters(KernelJob& job, const std::string& path, ParameterMode mode);
// The same reading of a parameter file's text held in memory (never NotOpened); file names
// the file in the messages.
ParameterFileResult ParseParameters(KernelJob& job, std::string text, ParameterMode mode,
                                    const std::string& file);

// Writes the job. DefaultPaths and Default write the default file (path lines, then the
// records; path is not used); JobFile writes a ParameterFile at path. The first numbers of
// ReservedBlockA and ReservedBlockB are set to 0 in the job before writing.
// The file is written whole through a temporary file: on any failure the file that was
// there is left untouched. Malformed when a number would not fit a 19-character token or a
// path string is longer than 511 characters or holds a line break (the file could not be
// read back); NotOpened when the file cannot be created or written. With pending, the text
// joins that set of files instead (the checks are the same; nothing is written yet).
ParameterFileResult WriteParameters(KernelJob& job, const std::string& path, ParameterMode mode,
                                    FileSet* pending = nullptr);

// The text WriteParameters writes (records only, or path lines and records).
std::string parameterFileText(const KernelJob& job, bool withPathLines);

}  // namespace mrs::kernel
