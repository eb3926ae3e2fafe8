// The kernel job: a job file (".qmc") and the default file of the start folder
// ("MRS_comp_param.qcc", two path lines before the records) read by ReadParameters, then
// shown in the form and validated as the Run button does.
#include "fuzz_support.h"
#include "mrs/kernel/job_form.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/kernel_job.h"
#include "mrs/kernel/parameter_file.h"

using namespace mrs::kernel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string_view text = mrs::fuzz::inputText(data, size);
    const std::string jobPath = mrs::fuzz::writeScratchFile("job.qmc", text);
    mrs::fuzz::writeScratchFile("MRS_comp_param.qcc", text);

    for (ParameterMode mode :
         {ParameterMode::JobFile, ParameterMode::Default, ParameterMode::DefaultPaths}) {
        KernelJob job = initialJob();
        if (!ReadParameters(job, jobPath, mode).ok()) continue;
        (void)parameterFileText(job, mode != ParameterMode::JobFile);
        JobForm form = ShowJob(job);
        KernelJob checked = job;
        if (ValidateJob(form, checked).ok()) (void)kernelInputsFromJob(checked);
    }
    return 0;
}
