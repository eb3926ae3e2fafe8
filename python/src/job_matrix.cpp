// The kernel job (".qmc") and the kernel matrix (".mrm").
#include "bindings.h"
#include "mrs/kernel/job_form.h"
#include "mrs/kernel/kernel_job.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/kernel/run_sequence.h"
#include "mrs/kernel_matrix.h"

namespace mrs::python {
namespace {

using kernel::KernelJob;

// A record of the job as a writable view of its numbers.
template <class Record>
void defRecord(py::class_<KernelJob>& c, const char* name, Record KernelJob::*member,
               const char* doc) {
    c.def_property(
        name,
        [member](py::object self) {
            Record& r = self.cast<KernelJob&>().*member;
            return view<double>(r.v.data(), {static_cast<py::ssize_t>(r.v.size())}, self);
        },
        [member, name](KernelJob& job, const py::object& values) {
            assignArray((job.*member).v, values, name);
        },
        doc);
}

KernelJob readJob(const std::filesystem::path& path) {
    KernelJob job = kernel::initialJob();
    kernel::ParameterFileResult read =
        kernel::ReadParameters(job, path.string(), kernel::ParameterMode::JobFile);
    if (!read.ok()) {
        if (!read.opened()) failOnFile(path, read.message);
        throw Error(read.message);
    }
    return job;
}

void writeJob(KernelJob& job, const std::filesystem::path& path) {
    kernel::ParameterFileResult written =
        kernel::WriteParameters(job, path.string(), kernel::ParameterMode::JobFile);
    if (!written.ok()) throw Error(written.message);
}

KernelMatrix readMatrix(const std::filesystem::path& path, bool headerOnly) {
    std::string problem;
    std::optional<KernelMatrix> matrix = headerOnly ? readKernelMatrixHeader(path.string(), &problem)
                                                    : readKernelMatrix(path.string(), &problem);
    if (!matrix) failOnFile(path, problem);
    return *matrix;
}

py::array_t<std::complex<double>> kernelValues(const KernelMatrix& m) {
    py::array_t<std::complex<double>> out({kKernelGridSize, kKernelGridSize});
    std::complex<double>* o = out.mutable_data();
    for (int i = 0; i < kKernelGridSize; ++i)
        for (int j = 0; j < kKernelGridSize; ++j) o[KernelMatrix::index(i, j)] = m.kernel(i, j);
    out.attr("flags").attr("writeable") = false;
    return out;
}

void setKernelValues(KernelMatrix& m, const py::object& values) {
    auto a = shaped<std::complex<double>>(values, {kKernelGridSize, kKernelGridSize}, "kernel");
    const std::complex<double>* v = a.data();
    for (std::size_t k = 0; k < static_cast<std::size_t>(a.size()); ++k) {
        if (!std::isfinite(v[k].real()) || !std::isfinite(v[k].imag())) {
            throw py::value_error("kernel: value at (" + std::to_string(k / kKernelGridSize) + ", " +
                                  std::to_string(k % kKernelGridSize) + ") is not finite");
        }
    }
    for (int i = 0; i < kKernelGridSize; ++i)
        for (int j = 0; j < kKernelGridSize; ++j) m.setKernel(i, j, v[KernelMatrix::index(i, j)]);
}

// The scaled tables as writable (depth, pulse moment) views of the matrix's own storage.
py::array_t<int> scaledView(py::object self, std::vector<int> KernelMatrix::*table) {
    KernelMatrix& m = self.cast<KernelMatrix&>();
    return view<int>((m.*table).data(), {kKernelGridSize, kKernelGridSize}, self);
}

void setScaled(KernelMatrix& m, std::vector<int> KernelMatrix::*table, const py::object& values,
               const char* what) {
    auto a = wholeNumbers(values, {kKernelGridSize, kKernelGridSize}, what);
    std::vector<int>& t = m.*table;
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = static_cast<int>(a.data()[k]);
}

}  // namespace

void bindJobAndMatrix(py::module_& m) {
    py::class_<KernelJob> job(m, "KernelJob", R"(A kernel job, as a ".qmc" file holds it.

Seven records of numbers, each a writable numpy view (job.computing[0] = 2100 changes the job):
transmitter and receiver (7: type, size m, azimuth deg, turns, shift north m, shift east m,
separation m), computing (7: Larmor frequency Hz, inclination deg (negative north), maximum
depth m, pulse duration ms, maximum pulse moment A-ms, harmonics, elliptical polarization),
section (13: layer count, then bottom m and resistivity ohm-m per layer), reserved_a (16),
reserved_b (3), frequency_shift (21: zone count, then pulse moment and frequency rows).)");
    job.def(py::init(&kernel::initialJob),
            "The job before any file is read: one layer of 10000 ohm-m, all else zero.");
    defRecord(job, "transmitter", &KernelJob::transmitter, "transmitter loop (7 numbers)");
    defRecord(job, "receiver", &KernelJob::receiver, "receiver loop (7 numbers)");
    defRecord(job, "computing", &KernelJob::computing, "computing parameters (7 numbers)");
    defRecord(job, "section", &KernelJob::section, "resistivity section (13 numbers)");
    defRecord(job, "reserved_a", &KernelJob::reservedA, "reserved block (16 numbers)");
    defRecord(job, "reserved_b", &KernelJob::reservedB, "reserved block (3 numbers)");
    defRecord(job, "frequency_shift", &KernelJob::frequencyShift, "frequency-shift table (21 numbers)");
    job.def("text", [](const KernelJob& j) { return kernel::parameterFileText(j, false); },
            "The text of the job file, as mrskernel writes it.");
    job.def("write", &writeJob, py::arg("path"),
            "Writes the job file (whole, through a temporary file).");
    job.def("validate", [](const KernelJob& j) {
        KernelJob checked = j;
        kernel::JobForm form = kernel::ShowJob(checked);
        kernel::JobCheck check = kernel::ValidateJob(form, checked);
        if (!check.ok()) throw Error(check.message);
        return checked;
    }, "The checks of the Run button: the job as a run computes it, or mrs.Error with the "
       "first failing check's message.");
    job.def("__eq__", [](const KernelJob& a, const KernelJob& b) { return a == b; });
    job.def("copy", [](const KernelJob& j) { return j; });
    m.def("read_job", &readJob, py::arg("path"), "Reads a kernel job file (\".qmc\").");
    m.def("example_job", &kernel::exampleJob,
          "The example job: a 100 m circular loop, 2000 Hz, inclination 60 degrees north, "
          "three resistivity layers.");

    py::class_<KernelMatrix> matrix(m, "KernelMatrix", R"(A kernel matrix, as a ".mrm" file holds it.

q: the 100 pulse moments (A-ms); z: the 100 depths (m); kernel: the complex kernel
(nV per unit water content) as a (100, 100) array indexed [depth, pulse moment]. The file
stores it as integers 10000 times the value, truncated toward zero: re and im are those
integers (writable views), and a matrix written from them is the file it was read from.)");
    matrix.def(py::init<>());
    matrix.def_readwrite("inclination", &KernelMatrix::inclinationDeg,
                         "degrees, negative in the northern hemisphere");
    matrix.def_readwrite("loop_type", &KernelMatrix::loopType,
                         "1 circular, 2 square, 3 eight, 4 eight square");
    matrix.def_readwrite("loop_size", &KernelMatrix::loopSizeM, "diameter or side, m");
    matrix.def_readwrite("larmor_frequency", &KernelMatrix::larmorHz, "Hz");
    matrix.def_property(
        "section",
        [](py::object self) {
            KernelMatrix& km = self.cast<KernelMatrix&>();
            return view<double>(&km.section[0].depthM, {kKernelSectionRows, 2}, self);
        },
        [](KernelMatrix& km, const py::object& values) {
            auto a = shaped<double>(values, {kKernelSectionRows, 2}, "section");
            for (int r = 0; r < kKernelSectionRows; ++r) {
                km.section[static_cast<std::size_t>(r)] = {a.at(r, 0), a.at(r, 1)};
            }
        },
        "(7, 2): bottom depth (m) and resistivity (ohm-m) per row; row 0 is the skin layer");
    matrix.def_property(
        "q",
        [](py::object self) {
            return view<double>(self.cast<KernelMatrix&>().pulseMomentsAms.data(), {kKernelGridSize}, self);
        },
        [](KernelMatrix& km, const py::object& v) { assignArray(km.pulseMomentsAms, v, "q"); },
        "the 100 pulse moments, A-ms");
    matrix.def_property(
        "z",
        [](py::object self) {
            return view<double>(self.cast<KernelMatrix&>().depthsM.data(), {kKernelGridSize}, self);
        },
        [](KernelMatrix& km, const py::object& v) { assignArray(km.depthsM, v, "z"); },
        "the 100 depths, m");
    matrix.def_property(
        "re", [](py::object self) { return scaledView(self, &KernelMatrix::re); },
        [](KernelMatrix& km, const py::object& v) { setScaled(km, &KernelMatrix::re, v, "re"); },
        "(100, 100) int32: 10000 x the real part, [depth, pulse moment]");
    matrix.def_property(
        "im", [](py::object self) { return scaledView(self, &KernelMatrix::im); },
        [](KernelMatrix& km, const py::object& v) { setScaled(km, &KernelMatrix::im, v, "im"); },
        "(100, 100) int32: 10000 x the imaginary part, [depth, pulse moment]");
    matrix.def_property("kernel", &kernelValues, &setKernelValues,
                        "(100, 100) complex: the kernel, [depth, pulse moment] (a copy); "
                        "assigning stores trunc(10000 x value) as a computation does");
    matrix.def("text", &formatKernelMatrix, "The text of the matrix file.");
    matrix.def("write", [](const KernelMatrix& km, const std::filesystem::path& path) {
        std::string problem;
        if (!writeKernelSetFile(path.string(), formatKernelMatrix(km), &problem)) throw Error(problem);
    }, py::arg("path"), "Writes the matrix file (whole, through a temporary file).");
    matrix.def("summary", &matrixSummaryLines, "The lines of the matrix information window.");
    matrix.def("copy", [](const KernelMatrix& km) { return km; });
    m.def("read_matrix", [](const std::filesystem::path& p) { return readMatrix(p, false); },
          py::arg("path"), "Reads a kernel matrix file (\".mrm\" or \".mat\").");
    m.def("read_matrix_header", [](const std::filesystem::path& p) { return readMatrix(p, true); },
          py::arg("path"), "Reads line 1, the section and the grid of a matrix file only.");
}

}  // namespace mrs::python
