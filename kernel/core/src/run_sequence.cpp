#include "mrs/kernel/run_sequence.h"

#include "mrs/kernel/job_files.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/parameter_file.h"

namespace mrs::kernel {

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
    // this run wrote, not from the file: runs started side by side in one folder share the
    // default file, and another run may have replaced it already.
    JobFileStep written = writeRunParameters(job, matrixName, &report.parameterFile);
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
    ComputeResult result = ComputeKernel(matrixName, kernelInputsFromJob(computed), options);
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
