// The kernel matrix file (".mrm"): the complex MRS kernel of one kernel job on a grid of
// 100 pulse moments by 100 depths, and the single-depth signal file (".dat").
//
// Kernel values are kept as the file stores them: integers 10000 times the computed value
// (nV per unit water content), truncated toward zero. Every program reads the file through
// readKernelMatrix, whatever the file's extension.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace mrs {

inline constexpr int kKernelGridSize = 100;   // pulse moments and depths
inline constexpr int kKernelSectionRows = 7;  // skin layer + up to six user layers
inline constexpr int kKernelMatrixLines = 1 + kKernelSectionRows + kKernelGridSize +
                                          kKernelGridSize * kKernelGridSize;  // 10108

struct SectionRow {
    double depthM = 0.0;          // bottom depth of the layer
    double resistivityOhmM = 0.0;
};

// pi as the kernel computation and its files use it (ten decimals, not full precision).
inline constexpr double kKernelPi = 3.1415926536;

// Phase (radians) of a kernel value by the rule of the kernel and its signal file:
// atan(Im/Re), plus pi when Re < 0; +-pi/2 when Re = 0 (Im = 0 gives +pi/2).
double kernelPhase(double re, double im);

// trunc(10000 x value), saturated to the int range.
int scaledKernelValue(double value);

struct KernelMatrix {
    int inclinationDeg = 0;  // signed: negative in the northern hemisphere
    int loopType = 0;        // 1 circular, 2 square, 3 eight, 4 eight square (5..9 read too)
    double loopSizeM = 0.0;  // diameter (types 1, 3) or side (types 2, 4)
    double larmorHz = 0.0;
    std::array<SectionRow, kKernelSectionRows> section{};  // row 0: the skin layer
    std::array<double, kKernelGridSize> pulseMomentsAms{};
    std::array<double, kKernelGridSize> depthsM{};
    // Scaled kernel, index depth * 100 + pulse moment.
    std::vector<int> re = std::vector<int>(kKernelGridSize * kKernelGridSize, 0);
    std::vector<int> im = std::vector<int>(kKernelGridSize * kKernelGridSize, 0);

    static int index(int depthIndex, int pulseIndex) {
        return depthIndex * kKernelGridSize + pulseIndex;
    }
    // Stores a computed value K(q_j, z_i) by the file's truncation rule.
    void setKernel(int depthIndex, int pulseIndex, std::complex<double> value);
    // The stored value as a complex number (scaled integers / 10000).
    std::complex<double> kernel(int depthIndex, int pulseIndex) const;

    double maxDepthM() const { return depthsM[kKernelGridSize - 1]; }
    double qmaxAms() const { return pulseMomentsAms[kKernelGridSize - 1]; }
};

// The file's text, exactly as written: 10108 lines ended by "\n".
std::string formatKernelMatrix(const KernelMatrix& matrix);

// Writes the matrix beside matrixName (its last three characters replaced by "mrm").
// On failure *message is "Could not write matrix file on the disk" and *detail, when given,
// the path and the system's reason.
bool WriteKernelMatrix(const std::string& matrixName, const KernelMatrix& matrix,
                       std::string* message, std::string* detail = nullptr);

// The single-depth signal file: for each pulse moment the index, q, the scaled real and
// imaginary parts, 10000 |K| and the phase in degrees, of the kernel values at one depth.
std::string formatSignalFile(const std::array<double, kKernelGridSize>& pulseMomentsAms,
                             const std::array<std::complex<double>, kKernelGridSize>& values);
// Writes it as matrixName with the last three characters replaced by "dat"; on failure
// *message is "Could not write signal file on the disk".
bool WriteSignalFile(const std::string& matrixName,
                     const std::array<double, kKernelGridSize>& pulseMomentsAms,
                     const std::array<std::complex<double>, kKernelGridSize>& values,
                     std::string* message, std::string* detail = nullptr);

// A kernel run writes its job copy (".qmc"), the default parameter file, the signal file
// and the matrix as one set with a manifest beside the matrix ("qset" for the last three
// characters of its name): the job copy is switched before the matrix, so that a run stopped
// between the two leaves a matrix the manifest does not name beside a job copy it does.
std::optional<std::string> kernelSetManifestPath(const std::string& matrixPath);
// "" when the matrix and its job copy are of one run, or when nothing tells (no manifest, a
// manifest of other files, a job copy that is not the manifest's either); otherwise why the
// matrix is refused.
std::string kernelSetProblem(const std::string& matrixPath);
// Writes a matrix (or signal) file that a kernel run's manifest may name: the manifest
// follows the new file, so that a matrix rewritten on purpose (by a script) is not taken for
// one of a stopped run.
bool writeKernelSetFile(const std::string& path, const std::string& text, std::string* error);

// Reads a whole matrix file. A file that cannot be opened, is short, has a line with too few
// or non-numeric fields, or is binary is refused: nullopt and *error names the file, the line
// and what is wrong. Lines beyond 10108 are ignored. A matrix that is not of the run whose
// job copy lies beside it is refused (kernelSetProblem).
std::optional<KernelMatrix> readKernelMatrix(const std::string& path, std::string* error);
// Reads only line 1, the section and the grid (the first 108 lines), as the information
// windows do; the kernel tables stay zero.
std::optional<KernelMatrix> readKernelMatrixHeader(const std::string& path, std::string* error);

// The loop texts of the information window and the report, by loop type code.
const char* loopText(int loopType);

// The summary lines of a matrix as the "Matrix" view lists them.
std::vector<std::string> matrixSummaryLines(const KernelMatrix& header);

}  // namespace mrs
