#include "model_fixture.h"

#include <stdexcept>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/run_sequence.h"

namespace mrs::modelling::ui::test {

const KernelMatrix& exampleKernel() {
    static const KernelMatrix matrix = [] {
        KernelMatrix m;
        kernel::ComputeOptions options{kernel::fieldLibrary(), nullptr, 2, "."};
        kernel::ComputeResult r =
            kernel::computeKernelMatrix(kernel::kernelInputsFromJob(kernel::exampleJob()), options, m);
        if (!r.ok) throw std::runtime_error("example kernel: " + r.message);
        return m;
    }();
    return matrix;
}

bool writeExampleKernel(const std::string& path) {
    std::string message;
    return WriteKernelMatrix(path, exampleKernel(), &message);
}

std::string fixture(const std::string& name) { return std::string(MRS_MODEL_UI_FIXTURES) + "/" + name; }

}  // namespace mrs::modelling::ui::test
