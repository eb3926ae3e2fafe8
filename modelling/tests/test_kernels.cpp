#include "test_kernels.h"

#include <stdexcept>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/run_sequence.h"

namespace mrs::testing {

KernelMatrix integerMatrix() {
    KernelMatrix m;
    m.inclinationDeg = -60;
    m.loopType = 1;
    m.loopSizeM = 100;
    m.larmorHz = 2000;
    for (int j = 0; j < kKernelGridSize; ++j) m.pulseMomentsAms[static_cast<std::size_t>(j)] = 1.0 + j * j;
    for (int i = 0; i < kKernelGridSize; ++i) {
        m.depthsM[static_cast<std::size_t>(i)] = (i + 1) * (i + 1) / 100.0;
        for (int j = 0; j < kKernelGridSize; ++j) {
            const auto idx = static_cast<std::size_t>(KernelMatrix::index(i, j));
            m.re[idx] = 4 * (j + 1) * (100 - i);
            m.im[idx] = (j + 1) * (i + 1) - 2500;
        }
    }
    return m;
}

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

}  // namespace mrs::testing
