// The cost of calling the inversion from Python: mrs.invert against the same run called
// from C++ (the run of mrs invert: the limits of "Run", the check of the input files,
// runInversion and the report read back), on the synthetic
// sounding of the example model (24 pulse moments, 20 nV of noise) over the example kernel.
// Both write the same result files into the same folder; the ratio of the two times is the
// price of the module (argument conversion, the GIL, reading the results back as objects).
//   build/python/python_invert_bench --benchmark_repetitions=5
// (declared in python/CMakeLists.txt, beside the module it loads)
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <filesystem>
#include <optional>
#include <string>

#include "mrs/file_io.h"
#include "mrs/inversion/result_files.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"

namespace py = pybind11;

namespace {

struct Survey {
    std::string folder, data, matrix;
};

// The data set, made once with the module itself.
const Survey& survey() {
    static const Survey s = [] {
        Survey made;
        made.folder = (std::filesystem::temp_directory_path() / "mrs_python_invert_bench").string();
        std::filesystem::create_directories(made.folder);
        made.data = made.folder + "/syn.inp";
        made.matrix = made.folder + "/site.mrm";
        py::module_::import("sys").attr("path").attr("insert")(0, MRS_PYTHON_MODULE_DIR);
        py::module_ mrs = py::module_::import("mrs");
        py::object matrix = mrs.attr("kernel")(mrs.attr("example_job")());
        matrix.attr("write")(made.matrix);
        mrs.attr("synthetic")(mrs.attr("example_model")(), matrix, made.folder + "/syn.mod",
                              py::arg("noise") = 20.0, py::arg("seed") = 1);
        return made;
    }();
    return s;
}

void BM_InvertFromCpp(benchmark::State& state) {
    const Survey& s = survey();
    for (auto _ : state) {
        mrs::inversion::RunParameters p;
        p.dataPath = s.data;
        p.matrixPath = s.matrix;
        mrs::inversion::applyRunLimits(p, mrs::inversion::ParameterSource::File);
        if (mrs::inversion::checkRunInputs(p)) state.SkipWithError("the survey's files are missing");
        mrs::inversion::RunReport report;
        const auto code = mrs::inversion::runInversion(p, {}, &report);
        if (code != mrs::inversion::ErrorCode::None) state.SkipWithError(report.detail.c_str());
        std::optional<std::string> text = mrs::readWholeFile(mrs::inversion::reportPath(report.basePath));
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(report.result.layers.data());
    }
}

void BM_InvertFromPython(benchmark::State& state) {
    const Survey& s = survey();
    py::object invert = py::module_::import("mrs").attr("invert");
    py::str data(s.data), matrix(s.matrix);
    for (auto _ : state) {
        py::object result = invert(data, matrix);
        benchmark::DoNotOptimize(result.ptr());
    }
}

// The interpreter lives as long as the program.
py::scoped_interpreter& interpreter() {
    static py::scoped_interpreter guard;
    return guard;
}
const bool started = (interpreter(), true);

}  // namespace

BENCHMARK(BM_InvertFromCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertFromPython)->Unit(benchmark::kMillisecond);
