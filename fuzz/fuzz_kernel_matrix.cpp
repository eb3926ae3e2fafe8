// The kernel matrix file (".mrm"): the whole file and its header as the information
// windows read it, and the summary lines of what was read.
#include "fuzz_support.h"
#include "mrs/kernel_matrix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string path =
        mrs::fuzz::writeScratchFile("site.mrm", mrs::fuzz::inputText(data, size));
    std::string error;
    if (auto header = mrs::readKernelMatrixHeader(path, &error)) {
        (void)mrs::matrixSummaryLines(*header);
        (void)mrs::loopText(header->loopType);
    }
    if (auto matrix = mrs::readKernelMatrix(path, &error)) {
        (void)matrix->kernel(99, 99);
        (void)mrs::formatKernelMatrix(*matrix);
    }
    return 0;
}
