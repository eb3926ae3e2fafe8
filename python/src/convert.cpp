#include <cfloat>
#include <climits>

#include "bindings.h"
#include "mrs/file_io.h"

namespace mrs::python {

void failOnFile(const std::filesystem::path& path, const std::string& message) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw MissingFile(message);
    throw Error(message);
}

std::string readText(const std::filesystem::path& path) {
    std::string problem;
    std::optional<std::string> text = readWholeFile(path.string(), &problem);
    if (!text) failOnFile(path, problem.empty() ? "could not open " + path.string() : problem);
    return *text;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::string problem;
    if (!writeFileAtomic(path.string(), text, &problem)) throw Error(problem);
}

std::string shapeText(const std::vector<py::ssize_t>& shape) {
    std::string s = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) s += ", ";
        s += shape[i] < 0 ? std::string("n") : std::to_string(shape[i]);
    }
    return s + (shape.size() == 1 ? ",)" : ")");
}

py::array_t<long long, py::array::c_style> wholeNumbers(const py::handle& values,
                                                        std::vector<py::ssize_t> shape,
                                                        const char* what) {
    auto real = shaped<double>(values, shape, what);
    py::array_t<long long, py::array::c_style> out(std::vector<py::ssize_t>(
        real.shape(), real.shape() + real.ndim()));
    const double* in = real.data();
    long long* o = out.mutable_data();
    for (py::ssize_t i = 0; i < real.size(); ++i) {
        const double v = in[i];
        if (!(v == std::trunc(v)) || v > INT_MAX || v < INT_MIN) {
            throw py::value_error(std::string(what) + ": expected whole numbers, got " +
                                  py::str(py::float_(v)).cast<std::string>());
        }
        o[i] = static_cast<long long>(v);
    }
    return out;
}

void requireFinite(const double* data, std::size_t n, const char* what) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(data[i])) {
            throw py::value_error(std::string(what) + ": value " + std::to_string(i) + " is " +
                                  py::str(py::float_(data[i])).cast<std::string>() +
                                  ", not a finite number");
        }
    }
}

void requireSingle(const double* data, std::size_t n, const char* what) {
    requireFinite(data, n, what);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(data[i]) > static_cast<double>(FLT_MAX)) {
            throw py::value_error(std::string(what) + ": value " + std::to_string(i) + " is " +
                                  py::str(py::float_(data[i])).cast<std::string>() +
                                  ", beyond the single precision of the field library");
        }
    }
}

void refuseBinary(const std::string& text, const std::filesystem::path& path, const char* kind) {
    if (looksBinary(text)) throw Error(path.string() + ": not a " + kind + ": the file is not text");
}

}  // namespace mrs::python
