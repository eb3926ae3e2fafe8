// mrs validate JOB.qmc: the checks that the Run button of mrskernel makes, without the
// window. The job is read as "Load" reads it, put into the window's values as the window
// would show them, and validated; the first failing check's message is printed.
#include <ostream>

#include "commands.h"
#include "mrs/kernel/job_form.h"
#include "mrs/kernel/parameter_file.h"

namespace mrs::cli {

int cmdValidate(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("validate");
    if (args.size() != 1) return usageError(self, err, "expects one job file");

    kernel::KernelJob job = kernel::initialJob();
    kernel::ParameterFileResult read =
        kernel::ReadParameters(job, args[0], kernel::ParameterMode::JobFile);
    if (!read.ok()) {
        err << "mrs validate: " << read.message << "\n";
        return 2;
    }

    kernel::JobForm form = kernel::ShowJob(job);
    for (const std::string& notice : form.notices) {
        err << "mrs validate: " << args[0] << ": " << notice << "\n";
    }
    kernel::JobCheck check = kernel::ValidateJob(form, job);
    if (!check.ok()) {
        out << check.message << "\n";
        return 2;
    }
    out << "OK\n";
    return 0;
}

}  // namespace mrs::cli
