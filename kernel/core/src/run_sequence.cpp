#include "mrs/kernel/run_sequence.h"

#include "mrs/kernel/job_files.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace mrs::kernel {
namespace {

// The lines of the file at path that the new text changes, "line N: OLD -> NEW".
std::vector<std::string> changedLines(const std::string& path, const std::string& text) {
    std::vector<std::string> changes;
    const std::optional<std::string> old = readWholeFile(path);
    if (!old) return changes;
    const std::vector<std::string> a = splitLines(*old), b = splitLines(text);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string before = i < a.size() ? a[i] : "(none)";
        const std::string after = i < b.size() ? b[i] : "(none)";
        if (before != after) changes.push_back(formatC("line %zu: %s -> %s", i + 1, before.c_str(), after.c_str()));
    }
    return changes;
}

}  // namespace

JobFileStep prepareRunFiles(KernelJob& job, const std::string& matrixName, KernelRunFiles& run) {
    const KernelJob before = job;
    JobFileStep written = writeRunParameters(job, matrixName, &run.parameterFile, &run.files);
    for (const std::string& path : {run.parameterFile, defaultParameterFilePath()}) {
        if (!path.empty()) removeStaleTemporaries(path);  // left by killed runs
    }
    for (const char* ext : {"mrm", "dat", "qset"}) {
        if (std::optional<std::string> path = replaceLastThree(matrixName, ext)) removeStaleTemporaries(*path);
    }
    if (written.ok()) {
        run.files.setManifest(*kernelSetManifestPath(matrixName));
        KernelJob copy = job;
        run.jobCopyChanges = changedLines(run.parameterFile, parameterFileText(copy, false));
        run.defaultText = parameterFileText(job, true);
        // A folder the files cannot go into stops the run before it computes.
        for (const std::string& path : run.files.paths()) {
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            const std::string name = folder.empty() ? "." : folder.string();
            if (::access(name.c_str(), W_OK) != 0) {
                written.message = "cannot write " + path + ": " + std::strerror(errno);
                break;
            }
        }
    }
    if (!written.ok()) {
        job = before;
        run.files.clear();
    }
    return written;
}

void commitRunFiles(const std::string& matrixName, const KernelInputs& inputs, const KernelMatrix& matrix,
                    const std::array<std::complex<double>, kGridNodes>& singleDepth, KernelRunFiles& run,
                    ComputeResult& result) {
    writeKernelFiles(matrixName, inputs, matrix, singleDepth, result, &run.files);
    if (!result.ok) return;
    const std::vector<std::string> paths = run.files.paths();
    std::vector<std::string> problems;
    if (run.files.commit(&problems)) return;
    result.ok = false;
    // The message of the file that failed first.
    result.message = "Could not write matrix file on the disk";
    for (const std::string& path : paths) {
        if (problems.empty() || problems.front().compare(0, path.size() + 1, path + ":") != 0) continue;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dat") == 0) {
            result.message = "Could not write signal file on the disk";
        } else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".mrm") != 0) {
            result.message = "cannot write " + problems.front();
        }
    }
    result.detail.clear();
    for (const std::string& p : problems) result.detail += (result.detail.empty() ? "" : "; ") + p;
}

RunReport runKernelJob(JobForm& form, KernelJob& job, const std::string& matrixName,
                       const ComputeOptions& options) {
    RunReport report;
    JobCheck check = ValidateJob(form, job);
    if (!check.ok()) {
        report.message = check.message;
        return report;
    }
    report.validated = true;
    KernelRunFiles run;
    const JobFileStep prepared = prepareRunFiles(job, matrixName, run);
    report.parameterFile = run.parameterFile;
    report.jobCopyChanges = run.jobCopyChanges;
    KernelJob computed = initialJob();
    ParameterFileResult reread;
    if (prepared.ok()) {
        reread = ParseParameters(computed, run.defaultText, ParameterMode::Default, defaultParameterFilePath());
    }
    if (!prepared.ok() || !reread.ok()) {
        report.outcome = RunOutcome::Failed;
        report.message = prepared.ok() ? reread.message : prepared.message;
        return report;
    }
    const KernelInputs inputs = kernelInputsFromJob(computed);
    KernelMatrix matrix;
    std::array<std::complex<double>, kGridNodes> single{};
    ComputeResult result = computeKernelMatrix(inputs, options, matrix, &single);
    if (result.ok) commitRunFiles(matrixName, inputs, matrix, single, run, result);
    report.fieldCalls = result.fieldCalls;
    if (!result.ok) {
        report.outcome = RunOutcome::Failed;
        report.message = result.message;
        report.detail = result.detail;
    }
    return report;
}

KernelJob exampleJob() {
    KernelJob job = initialJob();
    job.transmitter[LoopSpec::Type] = 1;
    job.transmitter[LoopSpec::Size] = 100;
    job.transmitter[LoopSpec::Turns] = 1;
    job.receiver[LoopSpec::Size] = 100;
    job.receiver[LoopSpec::Turns] = 1;
    job.computing[ComputingParameters::LarmorFrequency] = 2000;
    job.computing[ComputingParameters::Inclination] = -60;
    job.computing[ComputingParameters::MaxDepth] = 100;
    job.computing[ComputingParameters::PulseDuration] = 40;
    job.computing[ComputingParameters::MaxPulseMoment] = 10000;
    job.section.v = {3, 5, 100, 30, 20, 150, 500, 0, 0, 0, 0, 0, 0};
    return job;
}

}  // namespace mrs::kernel
