// The Run sequence of mrskernel without its windows: validate the job, keep it beside the
// matrix and in the default parameter file, re-read it (so that the computation works with
// the values rounded as the file stores them), compute, and report the outcome.
#pragma once

#include <string>
#include <vector>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/job_files.h"
#include "mrs/kernel/job_form.h"

namespace mrs::kernel {

// Outcome of a run, as the run window hands it back to the main window.
enum class RunOutcome : int {
    Normal = 0,
    Failed = 1,
    StopRequested = -1,
};

inline constexpr const char* kStoppedByUserMessage = "Computing has been stopped by User";

struct RunReport {
    bool validated = false;   // false: message is the validation message, nothing was written
    RunOutcome outcome = RunOutcome::Normal;
    std::string message;      // validation message or run message
    std::string detail;       // the reason behind a file failure
    std::string parameterFile;  // the ".qmc" written beside the matrix
    // The lines of the ".qmc" that was there before which the run's job copy changes (when
    // it is the job file the run was started from, the caller says so).
    std::vector<std::string> jobCopyChanges;
    long fieldCalls = 0;
};

// The files of a run: the job copy and the default file, gathered before the computation,
// and the matrix (and the signal file of a single depth) once it is computed, written as one
// set with a manifest beside the matrix (kernelSetManifestPath), the matrix last: a run that
// fails, is stopped or is killed leaves the files of one run, and a reader refuses a matrix
// whose job copy is of a later run than it.
struct KernelRunFiles {
    FileSet files;
    std::string parameterFile;  // the ".qmc" beside the matrix
    // The lines of the ".qmc" that was there before which the run's job copy changes.
    std::vector<std::string> jobCopyChanges;
    // The default file's text as this run writes it: the computation parses the job from it
    // (rounded as the file stores it), not from the file, which another run may replace.
    std::string defaultText;
};

// Before the computation: job's path line 1 becomes the ".qmc" beside the matrix and both
// parameter files join run's set; the temporaries killed runs left beside the files are
// removed. A matrix name shorter than three characters or a folder the files cannot go into
// stops the run (the message; job is then as it was).
JobFileStep prepareRunFiles(KernelJob& job, const std::string& matrixName, KernelRunFiles& run);

// After the computation: the matrix files join the set and the set is written. A file that
// cannot be written sets result.ok false with the run message of the file that failed
// ("Could not write matrix file on the disk", "Could not write signal file on the disk",
// "cannot write PATH: REASON" for a parameter file) and the reasons in result.detail.
void commitRunFiles(const std::string& matrixName, const KernelInputs& inputs, const KernelMatrix& matrix,
                    const std::array<std::complex<double>, kGridNodes>& singleDepth, KernelRunFiles& run,
                    ComputeResult& result);

// Runs the sequence for the window's values. job is updated as validation gathers it and
// its path line 1 becomes the ".qmc" beside the matrix. When the parameter files could not be
// written (or the matrix name is shorter than three characters) the run fails with that
// message before computing. The ".qmc", the default file and the matrix (and the signal file
// of a single depth) are written together once the matrix is computed, as one set: a run
// that fails or is killed leaves all of them as they were; the temporaries killed runs
// left beside them are removed first.
RunReport runKernelJob(JobForm& form, KernelJob& job, const std::string& matrixName,
                       const ComputeOptions& options);

// The example job of the documentation: a 100 m circular loop of one turn, 2000 Hz,
// inclination 60 degrees north, 40 ms pulses up to 10000 A-ms, 100 m deep, over three layers.
KernelJob exampleJob();

}  // namespace mrs::kernel
