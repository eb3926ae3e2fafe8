// Shared pieces of the Python module: the exceptions, the numpy views of fixed tables and
// the conversions between numpy arrays and the core's vectors.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mrs::python {

namespace py = pybind11;

// mrs.Error: a refusal of the suite (a validation message, a file it cannot read, the error
// code of a run), raised with the message the programs show.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A file that is not there: FileNotFoundError with the program's message.
class MissingFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises MissingFile when path does not exist, else Error, with the message.
[[noreturn]] void failOnFile(const std::filesystem::path& path, const std::string& message);

// Reads a whole text file for a reader of the core, or raises.
std::string readText(const std::filesystem::path& path);
// Writes a whole text file through the core's atomic writer, or raises.
void writeText(const std::filesystem::path& path, const std::string& text);

// A numpy array over memory owned by a C++ object that `owner` keeps alive: writing into
// the array writes into the object. Only for tables of fixed size (std::array members).
template <class T>
py::array_t<T> view(T* data, std::vector<py::ssize_t> shape, py::handle owner) {
    std::vector<py::ssize_t> strides(shape.size());
    py::ssize_t stride = static_cast<py::ssize_t>(sizeof(T));
    for (std::size_t i = shape.size(); i-- > 0;) {
        strides[i] = stride;
        stride *= shape[i];
    }
    return py::array_t<T>(shape, strides, data, owner);
}

// A new array holding a copy; read-only, so that an edit of it is not mistaken for an edit
// of the object (assign a whole array to change the object).
template <class T>
py::array_t<T> copyOf(const T* data, std::vector<py::ssize_t> shape) {
    py::array_t<T> out(shape);
    std::size_t n = 1;
    for (py::ssize_t s : shape) n *= static_cast<std::size_t>(s);
    std::copy(data, data + n, out.mutable_data());
    out.attr("flags").attr("writeable") = false;
    return out;
}

// The values of an array-like as a C-contiguous array of T with the given shape (a -1 in
// shape takes any length); ValueError naming `what` otherwise.
std::string shapeText(const std::vector<py::ssize_t>& shape);
template <class T>
py::array_t<T, py::array::c_style | py::array::forcecast> shaped(const py::handle& values,
                                                                  std::vector<py::ssize_t> shape,
                                                                  const char* what) {
    py::array_t<T, py::array::c_style | py::array::forcecast> a;
    try {
        a = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(values);
    } catch (const py::error_already_set&) {
        a = {};
    }
    if (!a) throw py::value_error(std::string(what) + ": expected numbers");
    bool fits = a.ndim() == static_cast<py::ssize_t>(shape.size());
    for (std::size_t i = 0; fits && i < shape.size(); ++i) {
        fits = shape[i] < 0 || a.shape(static_cast<py::ssize_t>(i)) == shape[i];
    }
    if (!fits) {
        std::vector<py::ssize_t> got(a.shape(), a.shape() + a.ndim());
        throw py::value_error(std::string(what) + ": expected an array of shape " +
                              shapeText(shape) + ", got " + shapeText(got));
    }
    return a;
}

// Whole numbers: a float array is taken only when every value is a whole number.
// Values beyond the int range are refused.
py::array_t<long long, py::array::c_style> wholeNumbers(const py::handle& values,
                                                        std::vector<py::ssize_t> shape,
                                                        const char* what);

// A ValueError naming the value when an array holds NaN or an infinity.
void requireFinite(const double* data, std::size_t n, const char* what);
// The same, and a value beyond the single-precision range is refused too.
void requireSingle(const double* data, std::size_t n, const char* what);

// mrs.Error "<path>: not a <kind>: the file is not text" for binary content.
void refuseBinary(const std::string& text, const std::filesystem::path& path, const char* kind);

template <class T, std::size_t N>
void assignArray(std::array<T, N>& target, const py::handle& values, const char* what) {
    if constexpr (std::is_floating_point_v<T>) {
        auto a = shaped<double>(values, {static_cast<py::ssize_t>(N)}, what);
        for (std::size_t i = 0; i < N; ++i) target[i] = static_cast<T>(a.data()[i]);
    } else {
        auto a = wholeNumbers(values, {static_cast<py::ssize_t>(N)}, what);
        for (std::size_t i = 0; i < N; ++i) target[i] = static_cast<T>(a.data()[i]);
    }
}

// A Python callable called from the computing thread. The first exception it raises is kept
// (and raised by the caller afterwards); later calls are skipped.
class Callback {
public:
    explicit Callback(py::object fn) : fn_(std::move(fn)) {}
    template <class... Args>
    void operator()(Args... args) {
        if (fn_.is_none()) return;
        py::gil_scoped_acquire gil;
        if (failed_) return;
        try {
            fn_(args...);
        } catch (py::error_already_set& e) {
            failed_.emplace(std::move(e));
        }
    }
    // With the GIL held, after the computation.
    void raiseIfFailed() {
        if (failed_) {
            py::error_already_set e = std::move(*failed_);
            failed_.reset();
            throw e;
        }
    }

private:
    py::object fn_;
    std::optional<py::error_already_set> failed_;
};

// Registration of each part of the module.
void bindJobAndMatrix(py::module_& m);
void bindSoundings(py::module_& m);
void bindModelsAndResults(py::module_& m);
void bindHydrus(py::module_& m);
void bindComputations(py::module_& m);

}  // namespace mrs::python
