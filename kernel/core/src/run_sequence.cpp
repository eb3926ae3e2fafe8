#include "mrs/kernel/run_sequence.h"

#include "mrs/kernel/job_files.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace mrs::kernel {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The lines of the file at path that the new text changes, "line N: OLD -> NEW".
std::vector<std::string> changedLines(const std::string& path, const std::string& text) {
    std::vector<std::string> changes;
    const std::optional<std::string> old = readWholeFile(path);
    if (!old) return changes;
    const std::vector<std::string> a = linesOf(*old), b = linesOf(text);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string before = i < a.size() ? a[i] : "(none)";
        const std::string after = i < b.size() ? b[i] : "(none)";
        if (before != after) changes.push_back(formatC("line %zu: %s -> %s", i + 1, before.c_str(), after.c_str()));
    }
    return changes;
}

}  // namespace

RunReport runKernelJob(JobForm& form, KernelJob& job, const std::string& matrixName,
                       const ComputeOptions& options) {
    RunReport report;
    JobCheck check = ValidateJob(form, job);
    if (!check.ok()) {
        report.message = check.message;
        return report;
    }
    report.validated = true;
    // The job beside the matrix and in the default file; the computation then sees the job
    // as the default file holds it, rounded to two decimals. It is read back from the text
    // this run writes, not from the file: runs started side by side in one folder share the
    // default file, and another run may have replaced it already. The two files are
    // written with the matrix, as one set, once it is computed: a run that is killed or
    // fails leaves the matrix and its job copy of one run.
    FileSet files;
    JobFileStep written = writeRunParameters(job, matrixName, &report.parameterFile, &files);
    for (const std::string& path : {report.parameterFile, defaultParameterFilePath()}) {
        if (!path.empty()) removeStaleTemporaries(path);  // left by killed runs
    }
    for (const char* ext : {"mrm", "dat"}) {
        if (std::optional<std::string> path = replaceLastThree(matrixName, ext)) removeStaleTemporaries(*path);
    }
    if (written.ok()) {
        KernelJob copy = job;
        report.jobCopyChanges = changedLines(report.parameterFile, parameterFileText(copy, false));
        // A folder the files cannot go into stops the run before it computes.
        for (const std::string& path : files.paths()) {
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            const std::string name = folder.empty() ? "." : folder.string();
            if (::access(name.c_str(), W_OK) != 0) {
                written.message = "cannot write " + path + ": " + std::strerror(errno);
                break;
            }
        }
    }
    KernelJob computed = initialJob();
    ParameterFileResult reread;
    if (written.ok()) {
        reread = ParseParameters(computed, parameterFileText(job, true), ParameterMode::Default,
                                 defaultParameterFilePath());
    }
    if (!written.ok() || !reread.ok()) {
        report.outcome = RunOutcome::Failed;
        report.message = written.ok() ? reread.message : written.message;
        return report;
    }
    ComputeResult result = ComputeKernel(matrixName, kernelInputsFromJob(computed), options, &files);
    report.fieldCalls = result.fieldCalls;
    if (!result.ok) {
        report.outcome = RunOutcome::Failed;
        report.message = result.message;
        report.detail = result.detail;
        return report;
    }
    const std::vector<std::string> paths = files.paths();
    std::vector<std::string> problems;
    if (!files.commit(&problems)) {
        report.outcome = RunOutcome::Failed;
        // The message of the file that failed first.
        report.message = "Could not write matrix file on the disk";
        for (const std::string& path : paths) {
            if (problems.empty() || problems.front().compare(0, path.size() + 1, path + ":") != 0) continue;
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dat") == 0) {
                report.message = "Could not write signal file on the disk";
            } else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".mrm") != 0) {
                report.message = "cannot write " + problems.front();
            }
        }
        for (const std::string& p : problems) report.detail += (report.detail.empty() ? "" : "; ") + p;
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
