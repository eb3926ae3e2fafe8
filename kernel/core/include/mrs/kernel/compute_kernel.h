// ComputeKernel: a kernel job turned into a kernel matrix file.
//
// For 51 of the 100 depths the transmit and receive fields are computed on the polar grid;
// the kernel is integrated for 51 of the 100 pulse moments; the rest is filled by quadratic
// interpolation over pulse moments and then over depths (the accurate mode integrates every
// depth and pulse moment directly, accurate_kernel.h). Depths are independent of each
// other, so they may be computed on worker threads; the result does not depend on the
// number of threads.
#pragma once

#include <atomic>
#include <string>

#include "mrs/file_io.h"
#include "mrs/kernel_matrix.h"
#include "mrs/kernel/accurate_kernel.h"
#include "mrs/kernel/kernel_inputs.h"

namespace mrs::kernel {

// The two progress bars of a run: the field tables and the integration. Each gets its
// maximum first and then advances once per computed depth (51 times against a maximum of
// 50 for 100 depths, so that the bar ends full). Always called on the caller's thread.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    virtual void setFieldMaximum(int maximum) = 0;
    virtual void advanceField() = 0;
    virtual void setLayerMaximum(int maximum) = 0;
    virtual void advanceLayer() = 0;
};

struct ComputeOptions {
    FieldFunction field;           // the field library's entry (EMFIELD)
    RunProgress* progress = nullptr;
    int threads = 1;               // worker threads over depths; 0 = one per core
    std::string startFolder = "."; // folder of the library's table-file path
    bool accurate = false;         // the accurate kernel (accurate_kernel.h) in place of the standard one
    AccurateSettings accurateSettings{};
    // Set from another thread to stop the computation: no further depth is begun, the depths
    // under way end, and the result comes back with stopped set.
    const std::atomic<bool>* stop = nullptr;
};

struct ComputeResult {
    bool ok = false;
    std::string message;  // the run message on failure
    std::string detail;   // the reason behind a file failure (path and system message)
    bool stopped = false; // the stop request ended the computation (ok is false, no message)
    long fieldCalls = 0;
    double fieldSeconds = 0.0;        // wall time of the field tables
    double integrationSeconds = 0.0;  // wall time of the integration and interpolation
};

inline constexpr const char* kBadGeometryMessage = "FATAL ERROR. RERODA: Bad input geometry";

// The complete matrix in memory (no files written). On failure matrix is left unspecified.
ComputeResult computeKernelMatrix(const KernelInputs& inputs, const ComputeOptions& options,
                                  KernelMatrix& matrix,
                                  std::array<std::complex<double>, kGridNodes>* singleDepth = nullptr);

// Writes the files of a computed matrix: the signal file first in single-depth mode (from
// singleDepth), then the matrix (names from matrixName by its last three characters). A file
// that cannot be written sets result.ok to false with its run message and detail. With
// pending, the files join that set instead and the caller commits it.
void writeKernelFiles(const std::string& matrixName, const KernelInputs& inputs, const KernelMatrix& matrix,
                      const std::array<std::complex<double>, kGridNodes>& singleDepth, ComputeResult& result,
                      FileSet* pending = nullptr);

// Computes the matrix and writes the files (writeKernelFiles).
ComputeResult ComputeKernel(const std::string& matrixName, const KernelInputs& inputs,
                            const ComputeOptions& options, FileSet* pending = nullptr);

}  // namespace mrs::kernel
