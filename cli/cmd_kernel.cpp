// mrs kernel JOB.qmc MATRIX.mrm [--threads N] [--accurate]: the Run button of mrskernel without
// windows; --accurate computes the accurate kernel (every depth and pulse moment directly).
// mrs kernel --example JOB.qmc: writes an example job to start from.
#include <filesystem>
#include <ostream>
#include <thread>
#include <unistd.h>

#include "commands.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/kernel/run_sequence.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"
#include "terminal_progress.h"

namespace mrs::cli {
namespace {

// The run window's two bars on the terminal.
class KernelBars : public kernel::RunProgress {
public:
    explicit KernelBars(TerminalProgress& bars) : bars_(bars) {}
    void setFieldMaximum(int m) override { bars_.setMaximum(0, m); }
    void advanceField() override { bars_.advance(0); }
    void setLayerMaximum(int m) override { bars_.setMaximum(1, m); }
    void advanceLayer() override { bars_.advance(1); }

private:
    TerminalProgress& bars_;
};

int writeExample(const Command& self, const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return usageError(self, err, "--example expects one job file");
    kernel::KernelJob job = kernel::exampleJob();
    kernel::ParameterFileResult written =
        kernel::WriteParameters(job, args[1], kernel::ParameterMode::JobFile);
    if (!written.ok()) {
        err << "mrs kernel: " << written.message << "\n";
        return 2;
    }
    out << "example job written to " << args[1] << "\n";
    return 0;
}

}  // namespace

int cmdKernel(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("kernel");
    if (!args.empty() && args[0] == "--example") return writeExample(self, args, out, err);

    std::vector<std::string> files;
    int threads = 0;
    bool accurate = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--accurate") {
            accurate = true;
        } else if (args[i] == "--threads") {
            if (i + 1 >= args.size() || !isNumber(args[i + 1]) || toLong(args[i + 1]) < 1) {
                return usageError(self, err, "--threads expects a whole number of at least 1");
            }
            threads = static_cast<int>(std::min(toLong(args[++i]), 256L));
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return usageError(self, err, "expects a job file and a matrix file");
    const std::string& jobPath = files[0];
    const std::string& matrixPath = files[1];
    if (matrixPath.size() < 3) return usageError(self, err, "the matrix name is too short");

    kernel::KernelJob job = kernel::initialJob();
    // Path lines of the default parameter file are kept as the program keeps them.
    kernel::ReadParameters(job, "", kernel::ParameterMode::DefaultPaths);
    kernel::ParameterFileResult read = kernel::ReadParameters(job, jobPath, kernel::ParameterMode::JobFile);
    if (!read.ok()) {
        err << "mrs kernel: " << read.message << "\n";
        return 2;
    }
    kernel::JobForm form = kernel::ShowJob(job);
    for (const std::string& notice : form.notices) err << "mrs kernel: " << jobPath << ": " << notice << "\n";
    for (const std::string& line : form.rounded) err << "mrs kernel: " << jobPath << ": " << line << "\n";

    TerminalProgress bars(err, "mrs kernel", {"EM field", "Integration"});
    KernelBars progress(bars);
    kernel::ComputeOptions options{kernel::fieldLibrary(), &progress, threads, startFolder()};
    options.accurate = accurate;
    kernel::RunReport report = kernel::runKernelJob(form, job, matrixPath, options);
    if (!report.validated) {
        err << "mrs kernel: " << jobPath << ": " << report.message << "\n";
        return 2;
    }
    // The job copy beside the matrix is the job file itself: the run rewrites it as the form
    // holds the job, which may differ from what was read (values the form corrects).
    std::error_code same;
    if (!report.parameterFile.empty() && !report.jobCopyChanges.empty() &&
        std::filesystem::equivalent(jobPath, report.parameterFile, same)) {
        err << "mrs kernel: " << jobPath << " is also the job copy beside the matrix; "
            << (report.outcome == kernel::RunOutcome::Failed ? "the run would have changed it"
                                                             : "the run changed it")
            << " (keep the job under another name to keep it as it is):\n";
        for (const std::string& change : report.jobCopyChanges) err << "mrs kernel:   " << change << "\n";
    }
    if (report.outcome == kernel::RunOutcome::Failed) {
        err << "mrs kernel: " << report.message;
        if (!report.detail.empty()) err << " (" << report.detail << ")";
        err << "\n";
        return 1;
    }
    out << "kernel matrix written to " << *replaceLastThree(matrixPath, "mrm") << " (job kept in "
        << report.parameterFile << ", " << report.fieldCalls << " field calls)\n";
    return 0;
}

}  // namespace mrs::cli
