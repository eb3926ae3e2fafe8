// HYDRUS projects, the export of every print time into synthetic soundings (with its index
// file ".bhm") and the inverted series read back through that index.
#include "bindings.h"
#include "mrs/hydconv/hydrus_export.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/result_series.h"
#include "mrs/synthetic_files.h"

namespace mrs::python {
namespace {

using hyd::HydrusRun;

[[noreturn]] void raise(const hyd::Outcome& o) {
    std::string text = o.message;
    if (!o.detail.empty()) text += "\n" + o.detail;
    if (o.code == 1) failOnFile(o.message, text);
    throw Error(text, o.code);
}

py::array_t<double> vectorArray(const std::vector<double>& v) {
    return copyOf(v.data(), {static_cast<py::ssize_t>(v.size())});
}

// Rows of equal length as a 2-D array; shorter rows padded with 0.
py::array_t<double> tableArray(const std::vector<std::vector<double>>& rows, std::size_t width) {
    std::vector<double> flat(rows.size() * width, 0.0);
    for (std::size_t r = 0; r < rows.size(); ++r)
        std::copy_n(rows[r].begin(), std::min(width, rows[r].size()), flat.begin() + static_cast<long>(r * width));
    return copyOf(flat.data(), {static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(width)});
}

hyd::ModelVersion versionNamed(const std::string& v) {
    if (v == "6.6") return hyd::ModelVersion::V66;
    if (v == "12") return hyd::ModelVersion::V12;
    throw py::value_error("version: expected '6.6' or '12', got '" + v + "'");
}

py::array_t<double> layersOf(const hyd::LayeredModel& l) {
    std::vector<double> v;
    for (int k = 0; k < l.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        v.insert(v.end(), {l.topM[i], l.bottomM[i], l.water[i]});
    }
    return copyOf(v.data(), {static_cast<py::ssize_t>(l.count), 3});
}

}  // namespace

void bindHydrus(py::module_& m) {
    py::class_<HydrusRun>(m, "HydrusRun", R"(A HYDRUS-1D simulation: SELECTOR.IN, Nod_Inf.out and Obs_Node.out.

Depths are in the project's length unit (negative downward; depth_m in metres, positive),
times in its time unit. theta: (print times, nodes) water content; observation_theta:
(observation nodes, observation times).)")
        .def_readonly("length_unit", &HydrusRun::lengthUnit)
        .def_readonly("time_unit", &HydrusRun::timeUnit)
        .def_readonly("unit_factor", &HydrusRun::unitFactor)
        .def_readonly("node_count", &HydrusRun::nodeCount)
        .def_property_readonly("materials", [](const HydrusRun& r) {
            return copyOf(r.materials.empty() ? nullptr : &r.materials[0].thr,
                          {static_cast<py::ssize_t>(r.materials.size()), 6});
        }, "(materials, 6): thr, ths, alfa, n, ks, l")
        .def_property_readonly("node_depth", [](const HydrusRun& r) { return vectorArray(r.nodeDepth); })
        .def_property_readonly("depth_m", [](const HydrusRun& r) {
            std::vector<double> d;
            for (int j = 0; j < r.nodeCount; ++j) d.push_back(r.depthM(j));
            return vectorArray(d);
        })
        .def_property_readonly("print_times", [](const HydrusRun& r) { return vectorArray(r.printTimes); })
        .def_property_readonly("theta", [](const HydrusRun& r) {
            return tableArray(r.thetaByTime, static_cast<std::size_t>(std::max(r.nodeCount, 0)));
        })
        .def_readonly("observation_nodes", &HydrusRun::observationNodes)
        .def_property_readonly("observation_depth", [](const HydrusRun& r) { return vectorArray(r.observationDepth); })
        .def_property_readonly("observation_times", [](const HydrusRun& r) { return vectorArray(r.observationTimes); })
        .def_property_readonly("observation_theta", [](const HydrusRun& r) {
            return tableArray(r.observationTheta, r.observationTimes.size());
        })
        .def_readonly("warnings", &HydrusRun::warnings)
        .def("surfer_text", &hyd::formatHydrusToSurfer,
             "The text of HYDRUS_to_Surfer.dat: time, depth (m), water content per node.");
    m.def("read_hydrus", [](const std::filesystem::path& folder) {
        HydrusRun run;
        hyd::Outcome o = hyd::loadHydrusProject(folder.string(), run);
        if (!o.ok()) raise(o);
        return run;
    }, py::arg("folder"), "Reads a HYDRUS-1D project folder.");

    m.def("export_hydrus", [](const HydrusRun& run, const KernelMatrix& matrix,
                              const std::filesystem::path& index, double noise, std::uint32_t seed,
                              const std::string& version, int threads, py::object progress) {
        hyd::ExportRequest request;
        request.indexPath = index.string();
        request.version = versionNamed(version);
        request.noiseNv = noise;
        request.seed = seed;
        request.when = writingTimeNow();
        request.confirm = [] { return true; };
        request.threads = threads;
        // Called one at a time, from the writing threads.
        Callback cb(std::move(progress));
        request.progress = [&cb](int done, int total) { cb(done, total); };
        hyd::ExportResult result;
        {
            py::gil_scoped_release release;
            result = hyd::exportToMrs(run, matrix, request);
        }
        cb.raiseIfFailed();
        if (!result.outcome.ok()) raise(result.outcome);
        py::dict out;
        out["print_times"] = result.printTimes;
        out["files_written"] = result.filesWritten;
        out["skipped"] = result.skipped;
        out["warnings"] = result.warnings;
        return out;
    }, py::arg("run"), py::arg("matrix"), py::arg("index"), py::arg("noise") = 0.0,
       py::arg("seed") = 0u, py::arg("version") = "6.6", py::arg("threads") = 0,
       py::arg("progress") = py::none(),
       "HYD->Brv: every print time as a model and a synthetic sounding in the tree of the "
       "index file F/name.bhm (an existing tree is replaced). progress(done, total) after "
       "each print time.");

    py::class_<hyd::ResultSeries>(m, "ResultSeries",
                                  "The inverted series of an export tree, read through its index.")
        .def_readonly("count", &hyd::ResultSeries::count)
        .def_readonly("time_unit", &hyd::ResultSeries::timeUnit)
        .def_property_readonly("times", [](const hyd::ResultSeries& s) { return vectorArray(s.times); })
        .def_property_readonly("layers", [](const hyd::ResultSeries& s) {
            py::list out;
            for (const hyd::LayeredModel& l : s.layers) out.append(layersOf(l));
            return out;
        }, "per entry: (layers, 3) top, bottom (m), water content (fraction)")
        .def_readonly("warnings", &hyd::ResultSeries::warnings);
    m.def("read_hydrus_results", [](const std::filesystem::path& index, const HydrusRun& run,
                                    const std::string& version) {
        hyd::ResultSeries series;
        hyd::Outcome o = hyd::loadResults(index.string(), run, versionNamed(version), series);
        if (!o.ok()) raise(o);
        return series;
    }, py::arg("index"), py::arg("run"), py::arg("version") = "6.6",
       "Reads the results of every entry of an index file (and collects them in All_zud).");
}

}  // namespace mrs::python
