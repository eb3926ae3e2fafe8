// mrs info MATRIX.mrm: the summary of a kernel matrix file, as the matrix view lists it.
#include <ostream>

#include "commands.h"
#include "mrs/kernel_matrix.h"

namespace mrs::cli {

int cmdInfo(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("info");
    if (args.size() != 1) return usageError(self, err, "expected one matrix file");
    std::string error;
    std::optional<KernelMatrix> header = readKernelMatrixHeader(args[0], &error);
    if (!header) {
        err << "mrs info: " << error << "\n";
        return 2;
    }
    for (const std::string& line : matrixSummaryLines(*header)) out << line << "\n";
    return 0;
}

}  // namespace mrs::cli
