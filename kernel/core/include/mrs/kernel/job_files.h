// The file steps of mrskernel's start-up and of its Save, Load and Run buttons, without
// the dialogs: the window asks for the file names and confirmations, then calls these.
//
// Every step reports a file that cannot be read or written instead of skipping it, and
// stops at the first failure, so that the default file never names a parameter file that
// was not written and a run never starts from a default file that was not updated.
#pragma once

#include <optional>
#include <string>

#include "mrs/kernel/kernel_job.h"
#include "mrs/kernel/parameter_file.h"

namespace mrs::kernel {

struct JobFileStep {
    std::string message;  // empty on success
    bool ok() const { return message.empty(); }
};

// Start-up: the initial job, then the default file of the start folder read with its
// records. When there is no default file, one is written from the initial job with both
// path lines "c:". A default file that is there but malformed is left as it is (the job
// stays the initial one) and reported.
struct StartUp {
    KernelJob job;
    JobFileStep step;
};
StartUp startUpJob();

// "Save" after validation and the save dialog: the job file at path, then the default
// file with path line 1 = path (line 2 kept).
JobFileStep saveJobAs(KernelJob& job, const std::string& path);

// "Load" after the open dialog: the job file at path replaces the job's records, then the
// default file is rewritten with path line 1 = path. A file that cannot be read leaves the
// job and the default file as they were.
JobFileStep loadJobFrom(KernelJob& job, const std::string& path);

// "Run" after validation: the parameter file beside the matrix (its last three characters
// replaced by "qmc"), then the default file with path line 1 = that name. A matrix name of
// fewer than three characters is refused. *parameterPath, when given, receives the
// parameter file's name. With pending, both files join that set instead (written with the
// matrix, see prepareRunFiles).
JobFileStep writeRunParameters(KernelJob& job, const std::string& matrixPath,
                               std::string* parameterPath = nullptr, FileSet* pending = nullptr);

}  // namespace mrs::kernel
