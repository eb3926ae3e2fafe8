#include "mrs/kernel_matrix.h"

#include <cmath>

#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs {
namespace {

bool fail(std::string* out, const std::string& text) {
    if (out) *out = text;
    return false;
}

// Phase in degrees of a kernel value; the result lies in (-90, 270].
double phaseDegrees(std::complex<double> v) {
    return kernelPhase(v.real(), v.imag()) * 180.0 / kKernelPi;
}

bool writeDerived(const std::string& matrixName, const char* ext, const std::string& text,
                  const char* failure, std::string* message, std::string* detail) {
    std::optional<std::string> path = replaceLastThree(matrixName, ext);
    std::string reason;
    if (!path) {
        reason = "the name '" + matrixName + "' is too short to derive a file name from";
    } else if (writeKernelSetFile(*path, text, &reason)) {
        return true;
    }
    if (detail) *detail = reason;
    return fail(message, failure);
}

// Line-by-line parser of the matrix file with messages that name the line.
class MatrixParser {
public:
    MatrixParser(const std::string& path, std::string text) : path_(path), reader_(std::move(text)) {}

    // Reads the next line and splits it into exactly `count` numeric tokens.
    bool numbers(int count, double* out) {
        std::string line;
        if (!reader_.readLine(line)) {
            return error("the file ends after line " + std::to_string(lineNo_) + " (" +
                         std::to_string(kKernelMatrixLines) + " lines expected)");
        }
        ++lineNo_;
        std::string tokens[4];
        std::size_t n = splitTokens(line, tokens, 4);
        if (n < static_cast<std::size_t>(count)) {
            return error("line " + std::to_string(lineNo_) + " holds " + std::to_string(n) +
                         " numbers instead of " + std::to_string(count));
        }
        for (int k = 0; k < count; ++k) {
            if (!isNumber(tokens[k])) {
                return error("line " + std::to_string(lineNo_) + ": '" + tokens[k] +
                             "' is not a number");
            }
            out[k] = toDouble(tokens[k]);
        }
        return true;
    }
    const std::string& message() const { return message_; }

private:
    bool error(const std::string& what) {
        message_ = path_ + ": not a kernel matrix file: " + what;
        return false;
    }
    std::string path_;
    TokenReader reader_;
    int lineNo_ = 0;
    std::string message_;
};

std::optional<KernelMatrix> readMatrix(const std::string& path, std::string* error,
                                       bool withKernel) {
    if (std::string problem = kernelSetProblem(path); !problem.empty()) {
        fail(error, problem);
        return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> text = readWholeFile(path, &reason);
    if (!text) {
        fail(error, "Could not open matrix file " + reason);
        return std::nullopt;
    }
    if (text->empty() || looksBinary(*text)) {
        fail(error, path + ": not a kernel matrix file: " +
                        (text->empty() ? "the file is empty" : "the file is not text"));
        return std::nullopt;
    }
    MatrixParser parser(path, std::move(*text));
    KernelMatrix m;
    double v[4];
    if (!parser.numbers(4, v)) {
        fail(error, parser.message());
        return std::nullopt;
    }
    m.inclinationDeg = truncToInt(v[0]);
    m.loopType = truncToInt(v[1]);
    m.loopSizeM = v[2];
    m.larmorHz = v[3];
    for (SectionRow& row : m.section) {
        if (!parser.numbers(2, v)) {
            fail(error, parser.message());
            return std::nullopt;
        }
        row = {v[0], v[1]};
    }
    for (int j = 0; j < kKernelGridSize; ++j) {
        if (!parser.numbers(2, v)) {
            fail(error, parser.message());
            return std::nullopt;
        }
        m.pulseMomentsAms[static_cast<std::size_t>(j)] = v[0];
        m.depthsM[static_cast<std::size_t>(j)] = v[1];
    }
    if (!withKernel) return m;
    for (int i = 0; i < kKernelGridSize; ++i) {
        for (int j = 0; j < kKernelGridSize; ++j) {
            if (!parser.numbers(2, v)) {
                fail(error, parser.message());
                return std::nullopt;
            }
            std::size_t k = static_cast<std::size_t>(KernelMatrix::index(i, j));
            m.re[k] = truncToInt(v[0]);
            m.im[k] = truncToInt(v[1]);
        }
    }
    return m;
}

}  // namespace

double kernelPhase(double re, double im) {
    if (re != 0.0) {
        double phase = std::atan(im / re);
        return re < 0.0 ? phase + kKernelPi : phase;
    }
    return im >= 0.0 ? kKernelPi / 2.0 : -kKernelPi / 2.0;
}

int scaledKernelValue(double value) { return truncToInt(10000.0 * value); }

void KernelMatrix::setKernel(int depthIndex, int pulseIndex, std::complex<double> value) {
    std::size_t k = static_cast<std::size_t>(index(depthIndex, pulseIndex));
    re[k] = scaledKernelValue(value.real());
    im[k] = scaledKernelValue(value.imag());
}

std::complex<double> KernelMatrix::kernel(int depthIndex, int pulseIndex) const {
    std::size_t k = static_cast<std::size_t>(index(depthIndex, pulseIndex));
    return {re[k] / 10000.0, im[k] / 10000.0};
}

std::string formatKernelMatrix(const KernelMatrix& m) {
    std::string out;
    out.reserve(10000 * 15 + 108 * 30);
    appendC(out, "%4i %4i %8.2f %8.2f \n", m.inclinationDeg, m.loopType, m.loopSizeM, m.larmorHz);
    for (const SectionRow& row : m.section) {
        appendC(out, "%8.4f %13.2f \n", row.depthM, row.resistivityOhmM);
    }
    for (int j = 0; j < kKernelGridSize; ++j) {
        appendC(out, "%14.4f %12.4f \n", m.pulseMomentsAms[static_cast<std::size_t>(j)],
                m.depthsM[static_cast<std::size_t>(j)]);
    }
    for (std::size_t k = 0; k < m.re.size(); ++k) appendC(out, "%6i %6i \n", m.re[k], m.im[k]);
    return out;
}

bool WriteKernelMatrix(const std::string& matrixName, const KernelMatrix& matrix,
                       std::string* message, std::string* detail) {
    return writeDerived(matrixName, "mrm", formatKernelMatrix(matrix),
                        "Could not write matrix file on the disk", message, detail);
}

std::string formatSignalFile(const std::array<double, kKernelGridSize>& q,
                             const std::array<std::complex<double>, kKernelGridSize>& values) {
    std::string out = "N Q Re(nV) Im(nV) Amplitude(nV) Phase(degr) \n";
    for (int j = 0; j < kKernelGridSize; ++j) {
        std::complex<double> v = values[static_cast<std::size_t>(j)];
        appendC(out, "%5i %14.4f %8i %8i %8.2f %6.2f \n", j, q[static_cast<std::size_t>(j)],
                scaledKernelValue(v.real()), scaledKernelValue(v.imag()),
                10000.0 * std::sqrt(v.real() * v.real() + v.imag() * v.imag()),
                phaseDegrees(v));
    }
    return out;
}

bool WriteSignalFile(const std::string& matrixName,
                     const std::array<double, kKernelGridSize>& q,
                     const std::array<std::complex<double>, kKernelGridSize>& values,
                     std::string* message, std::string* detail) {
    return writeDerived(matrixName, "dat", formatSignalFile(q, values),
                        "Could not write signal file on the disk", message, detail);
}

std::optional<std::string> kernelSetManifestPath(const std::string& matrixPath) {
    return replaceLastThree(matrixPath, "qset");
}

std::string kernelSetProblem(const std::string& matrixPath) {
    const std::optional<std::string> manifest = kernelSetManifestPath(matrixPath);
    const std::optional<std::string> jobCopy = replaceLastThree(matrixPath, "qmc");
    if (!manifest || !jobCopy || !fileExists(*manifest) || !fileExists(*jobCopy)) return {};
    const std::string odd = fileSetMismatch(*manifest, {matrixPath});
    if (odd.empty()) return {};
    if (odd == *manifest) return *manifest + ": the manifest of the kernel files cannot be read";
    // Both differ: the files were replaced since (by hand), not a switch cut short.
    if (!fileSetMismatch(*manifest, {*jobCopy}).empty()) return {};
    return matrixPath + " is not of the kernel run that wrote its job copy " + *jobCopy +
           " (a run was stopped while it replaced its files); run the kernel again";
}

bool writeKernelSetFile(const std::string& path, const std::string& text, std::string* error) {
    const std::optional<std::string> manifest = kernelSetManifestPath(path);
    if (!manifest || !fileExists(*manifest)) return writeFileAtomic(path, text, error);
    FileSet set;
    set.add(path, text);
    set.setManifest(*manifest);
    std::vector<std::string> problems;
    if (set.commit(&problems)) return true;
    if (error && !problems.empty()) *error = problems.front();
    return false;
}

std::optional<KernelMatrix> readKernelMatrix(const std::string& path, std::string* error) {
    return readMatrix(path, error, true);
}

std::optional<KernelMatrix> readKernelMatrixHeader(const std::string& path, std::string* error) {
    return readMatrix(path, error, false);
}

const char* loopText(int loopType) {
    switch (loopType) {
        case 1: return "circular, diameter = ";
        case 2: return "square, side = ";
        case 3: return "eight, diameter = ";
        case 4: return "eight square, side = ";
        case 5: return "long eight, diameter = ";
        case 6: return "long eight square, side = ";
        case 7: return "multi-eight square, side = ";
        case 8: return "virtual eight, diameter = ";
        case 9: return "virtual eight square, side = ";
        default: return "non-standard, size = ";
    }
}

std::vector<std::string> matrixSummaryLines(const KernelMatrix& m) {
    auto f = [](double v) { return formatFloat(v, "0.0"); };
    std::vector<std::string> lines = {
        "This matrix has been calculated using following model :",
        " ",
        "antenna: ",
        std::string(loopText(m.loopType)) + f(m.loopSizeM) + " m",
        " ",
        "geomagnetic field: ",
        "inclination = " + std::to_string(m.inclinationDeg) + " degr.;  " +
            " Larmor frequency = " + f(m.larmorHz) + " Hz",
        " ",
        "geoelectrical section:",
    };
    // Row 0 is the skin layer; the user layers follow while their depth is non-zero. A
    // half-space written with depth 0 is listed down to the maximum depth.
    double previous = 0.0;
    for (int i = 1; i < kKernelSectionRows; ++i) {
        const SectionRow& row = m.section[static_cast<std::size_t>(i)];
        double depth = row.depthM;
        if (i == 1 && depth == 0.0) depth = m.maxDepthM();
        if (i > 1 && depth == 0.0) break;
        lines.push_back("depth from " + f(previous) + "  to " + f(depth) + " m; " +
                        " resistivity " + f(row.resistivityOhmM) + " ohm-m");
        previous = depth;
    }
    lines.push_back(" ");
    lines.push_back("max. depth = " + f(m.maxDepthM()) + " m;   Qmax = " + f(m.qmaxAms()) +
                    " A-ms");
    return lines;
}

}  // namespace mrs
