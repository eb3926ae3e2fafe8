#include "mrs/kernel/job_files.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "mrs/file_io.h"
#include "mrs/paths.h"

namespace mrs::kernel {
namespace {

JobFileStep fromResult(const ParameterFileResult& r) { return JobFileStep{r.message}; }

// The job file, then the default file pointing at it.
JobFileStep writeJobAndDefault(KernelJob& job, const std::string& path, FileSet* pending = nullptr) {
    ParameterFileResult written = WriteParameters(job, path, ParameterMode::JobFile, pending);
    if (!written.ok()) return fromResult(written);
    KernelJob updated = job;
    updated.parameterFilePath = path;
    ParameterFileResult recorded = WriteParameters(updated, "", ParameterMode::Default, pending);
    if (!recorded.ok()) return fromResult(recorded);
    job = std::move(updated);
    return {};
}

}  // namespace

StartUp startUpJob() {
    StartUp s{initialJob(), {}};
    ParameterFileResult read = ReadParameters(s.job, "", ParameterMode::Default);
    if (read.ok()) return s;
    if (read.opened()) {
        s.job = initialJob();
        s.step = fromResult(read);
        return s;
    }
    // No default file yet: create it, so that the next start finds one.
    s.step = fromResult(WriteParameters(s.job, "", ParameterMode::Default));
    return s;
}

JobFileStep saveJobAs(KernelJob& job, const std::string& path) {
    return writeJobAndDefault(job, path);
}

JobFileStep loadJobFrom(KernelJob& job, const std::string& path) {
    KernelJob loaded = job;
    ParameterFileResult read = ReadParameters(loaded, path, ParameterMode::JobFile);
    if (!read.ok()) return fromResult(read);
    loaded.parameterFilePath = path;
    ParameterFileResult recorded = WriteParameters(loaded, "", ParameterMode::Default);
    if (!recorded.ok()) return fromResult(recorded);
    job = std::move(loaded);
    return {};
}

JobFileStep writeRunParameters(KernelJob& job, const std::string& matrixPath,
                               std::string* parameterPath, FileSet* pending) {
    std::optional<std::string> name = replaceLastThree(matrixPath, "qmc");
    if (!name) {
        return {"No matrix file chosen: the matrix name '" + matrixPath +
                "' is too short to name its parameter file"};
    }
    if (parameterPath) *parameterPath = *name;
    return writeJobAndDefault(job, *name, pending);
}

}  // namespace mrs::kernel
