// Inversion parameters (".qin"), water-content models (".mod") and the result files of an
// inversion (".qov", ".qid").
#include "bindings.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/model_file.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/results_file.h"
#include "mrs/results_writer.h"
#include "mrs/text_reader.h"

namespace mrs::python {
namespace {

using inversion::RunParameters;

RunParameters readParameters(const std::filesystem::path& path) {
    std::string problem;
    std::optional<RunParameters> p = inversion::runParametersFromFile(path.string(), &problem);
    if (!p) failOnFile(path, problem);
    return *p;
}

py::array_t<double> layersArray(const WaterModel& model) {
    return copyOf(model.layers.empty() ? nullptr : &model.layers[0].topM, {static_cast<py::ssize_t>(model.layers.size()), 6});
}

void setLayers(WaterModel& model, const py::object& values) {
    auto a = shaped<double>(values, {-1, 6}, "layers");
    requireFinite(a.data(), static_cast<std::size_t>(a.size()), "layers");
    if (a.shape(0) > kModelFileLayers) {
        throw py::value_error("layers: " + std::to_string(a.shape(0)) + " layers, more than the " +
                              std::to_string(kModelFileLayers) + " a model file holds");
    }
    model.layers.clear();
    for (py::ssize_t k = 0; k < a.shape(0); ++k) {
        model.layers.push_back({a.at(k, 0), a.at(k, 1), a.at(k, 2), a.at(k, 3), a.at(k, 4), a.at(k, 5)});
    }
}

std::string modelText(const ModelFile& f) {
    if (std::string problem = modelFileProblem(f); !problem.empty()) throw Error(problem);
    return f.layout == ModelLayout::Converter ? formatConverterModelFile(f) : formatModelFile(f);
}

ModelFile readModel(const std::filesystem::path& path) {
    std::string problem;
    std::optional<ModelFile> f = parseModelFile(readText(path), &problem);
    if (!f) throw Error(path.string() + ": " + problem);
    return *f;
}

ResultsFile readResults(const std::filesystem::path& path) {
    std::string problem;
    std::optional<ResultsFile> r = readResultsFile(readText(path), &problem);
    if (!r) throw Error(path.string() + ": " + problem);
    return *r;
}

constexpr py::ssize_t kLayerColumns = 9;

// The trade-off table B_TF.txt: the two parameters and one row per parameter tried. The file
// shows sqrt(TF / 101); the rows hold TF itself, as the inversion computed it.
struct TradeOffTable {
    double optimal = 0;
    double t1 = 0;
    std::vector<TradeOffLine> rows;
};

// The number after the last '=' of a line.
bool valueAfterEquals(const std::string& line, double& value) {
    const std::size_t at = line.rfind('=');
    if (at == std::string::npos) return false;
    TokenReader r(line.substr(at + 1));
    return r.nextDouble(value);
}

TradeOffTable readTradeOff(const std::filesystem::path& path) {
    const std::string text = readText(path);
    refuseBinary(text, path, "trade-off table");
    TokenReader in(text);
    TradeOffTable t;
    std::string title, optimal, t1, heading;
    if (!in.readLine(title) || !in.readLine(optimal) || !in.readLine(t1) || !in.readLine(heading) ||
        !valueAfterEquals(optimal, t.optimal) || !valueAfterEquals(t1, t.t1)) {
        throw Error(path.string() + ": not a trade-off table (its four heading lines are missing)");
    }
    std::string line;
    while (in.readLine(line)) {
        TokenReader r(line);
        std::array<double, 6> v{};
        std::size_t n = 0;
        while (n < v.size() && r.nextDouble(v[n])) ++n;
        if (n == 0) continue;
        if (n < v.size()) throw Error(path.string() + ": a row of fewer than six values: " + line);
        t.rows.push_back({v[1], v[2] * v[2] * 101.0, v[3], v[4], v[5]});
    }
    if (in.nonFiniteCount() > 0) throw Error(in.nonFiniteProblem(path.string()));
    return t;
}

std::string tradeOffText(const TradeOffTable& t) { return formatTradeOffTable(t.optimal, t.t1, t.rows); }

py::array_t<double> resultLayers(const ResultsFile& r) {
    return copyOf(r.layers.empty() ? nullptr : &r.layers[0].topM, {static_cast<py::ssize_t>(r.layers.size()), kLayerColumns});
}

void setResultLayers(ResultsFile& r, const py::object& values) {
    auto a = shaped<double>(values, {-1, kLayerColumns}, "layers");
    r.layers.resize(static_cast<std::size_t>(a.shape(0)));
    if (!r.layers.empty()) std::copy(a.data(), a.data() + a.size(), &r.layers[0].topM);
    r.layerCount = static_cast<long>(r.layers.size());
}

py::array_t<double> resultRecords(const ResultsFile& r) {
    return copyOf(r.records.empty() ? nullptr : r.records[0].values.data(),
                  {static_cast<py::ssize_t>(r.records.size()), 19});
}

void setResultRecords(ResultsFile& r, const py::object& values) {
    auto a = shaped<double>(values, {-1, 19}, "records");
    r.records.resize(static_cast<std::size_t>(a.shape(0)));
    for (py::ssize_t k = 0; k < a.shape(0); ++k) {
        std::copy(a.data(k, 0), a.data(k, 0) + 19, r.records[static_cast<std::size_t>(k)].values.begin());
    }
    r.recordCount = static_cast<long>(r.records.size());
}

}  // namespace

void bindModelsAndResults(py::module_& m) {
    py::class_<RunParameters>(m, "RunParameters", R"(The parameters of an inversion run (".qin").

Automatic values are -1: window_ms (200), band_hz (10), time_constant_ms (15),
regularization_w, regularization_t1, layers (one per record).)")
        .def(py::init<>())
        .def_readwrite("matrix_path", &RunParameters::matrixPath)
        .def_readwrite("data_path", &RunParameters::dataPath)
        .def_readwrite("window_ms", &RunParameters::windowMs)
        .def_readwrite("filter_mode", &RunParameters::filterMode, "1 band-pass, 0 RC filter")
        .def_readwrite("band_hz", &RunParameters::bandHz)
        .def_readwrite("time_constant_ms", &RunParameters::timeConstantMs)
        .def_readwrite("regularization_w", &RunParameters::regularizationW)
        .def_readwrite("regularization_t1", &RunParameters::regularizationT1)
        .def_readwrite("layers", &RunParameters::layers)
        .def_readwrite("reserved_flag", &RunParameters::reservedFlag)
        .def_readwrite("fit_to_page", &RunParameters::fitToPage)
        .def_readwrite("print_header", &RunParameters::printHeader)
        .def_readwrite("notch_on", &RunParameters::notchOn)
        .def_readwrite("notch_frequency_hz", &RunParameters::notchFrequencyHz)
        .def_readwrite("cp_automatic", &RunParameters::cpAutomatic)
        .def_readwrite("cp", &RunParameters::cp)
        .def_readwrite("notch_passes", &RunParameters::notchPasses, "3 wide, 1 narrow")
        .def_readwrite("notch_band_hz", &RunParameters::notchBandHz, "not stored in the file")
        .def("text", &inversion::formatRunParameters)
        .def("write", [](const RunParameters& p, const std::filesystem::path& path) {
            std::string problem;
            if (!inversion::saveRunParameters(path.string(), p, &problem)) throw Error(problem);
        }, py::arg("path"))
        .def("copy", [](const RunParameters& p) { return p; });
    m.def("read_parameters", &readParameters, py::arg("path"),
          "Reads an inversion parameter file; it must be complete.");

    py::enum_<ModelLayout>(m, "ModelLayout")
        .value("MODELLING", ModelLayout::Modelling)
        .value("CONVERTER", ModelLayout::Converter);

    py::class_<ModelFile>(m, "ModelFile", R"(A water-content model file (".mod").

layers: (n, 6) array of top (m), bottom (m), water content (fraction), T2* (s), frequency
offset (Hz), T1 (s) (a copy: assign a whole array to change it). timing: the eight record
lengths and delays (ms) of the modelling layout; header: the eleven record-header integers of
the converter layout; noise_options: the noise dialog's eight numbers.)")
        .def(py::init<>())
        .def_readwrite("layout", &ModelFile::layout)
        .def_property("timing", [](py::object self) {
            return view<int>(self.cast<ModelFile&>().timing.ms.data(), {8}, self);
        }, [](ModelFile& f, const py::object& v) { assignArray(f.timing.ms, v, "timing"); })
        .def_property("header", [](py::object self) {
            return view<int>(self.cast<ModelFile&>().header.h.data(), {11}, self);
        }, [](ModelFile& f, const py::object& v) { assignArray(f.header.h, v, "header"); })
        .def_property("noise_options", [](py::object self) {
            return view<double>(self.cast<ModelFile&>().noiseOptions.v.data(), {8}, self);
        }, [](ModelFile& f, const py::object& v) { assignArray(f.noiseOptions.v, v, "noise_options"); })
        .def_readwrite("pulse_count", &ModelFile::pulseCount)
        .def_readwrite("qmin", &ModelFile::qminAms, "A-ms (converter layout)")
        .def_readwrite("qmax", &ModelFile::qmaxAms, "A-ms")
        .def_readwrite("random_noise", &ModelFile::randomNoise)
        .def_readwrite("random_amplitude", &ModelFile::randomAmplitudeNv, "nV")
        .def_readwrite("file_noise", &ModelFile::fileNoise)
        .def_readwrite("attenuation", &ModelFile::attenuation)
        .def_readwrite("noise_path", &ModelFile::noisePath)
        .def_readwrite("comment", &ModelFile::comment)
        .def_property("layers", [](const ModelFile& f) { return layersArray(f.model); },
                      [](ModelFile& f, const py::object& v) { setLayers(f.model, v); })
        .def("text", &modelText)
        .def("write", [](const ModelFile& f, const std::filesystem::path& path) {
            writeText(path, modelText(f));
        }, py::arg("path"))
        .def("copy", [](const ModelFile& f) { return f; });
    m.def("read_model", &readModel, py::arg("path"), "Reads a model file in either layout.");
    m.def("example_model", &modelling::exampleModelFile,
          "The example model: two aquifers (5-12 m, 15 %; 25-45 m, 30 %) in a dry host.");

    py::class_<ResultsFile>(m, "ResultsFile", R"(The results file B.qov of an inversion.

layers: (L, 9) array of top, bottom, middle (m), water content (%), T2* (ms), water content
corrected for the dead time (%), T1 (ms), permeability (m/s), transmissivity; records: (n, 19)
array of the fitted values per pulse moment. Both are copies; assign a whole array to change
them (the counts of the file follow).)")
        .def(py::init<>())
        .def_property("header", [](py::object self) {
            return view<long>(self.cast<ResultsFile&>().header.data(), {11}, self);
        }, [](ResultsFile& r, const py::object& v) { assignArray(r.header, v, "header"); })
        .def_readwrite("inclination", &ResultsFile::inclinationDeg)
        .def_readwrite("f0", &ResultsFile::f0Hz, "Hz")
        .def_readwrite("loop_type", &ResultsFile::loopType)
        .def_readwrite("loop_size", &ResultsFile::loopSizeM, "m")
        .def_property("layers", &resultLayers, &setResultLayers)
        .def_property("records", &resultRecords, &setResultRecords)
        .def_property_readonly("has_second_fid", &ResultsFile::hasSecondFid)
        .def("text", &formatResultsFile)
        .def("write", [](const ResultsFile& r, const std::filesystem::path& path) {
            writeText(path, formatResultsFile(r));
        }, py::arg("path"));
    m.def("read_results", &readResults, py::arg("path"), "Reads a results file (\".qov\").");

    py::class_<TradeOffTable>(m, "TradeOffTable", R"(The trade-off table B_TF.txt of the regularisation.

rows: (n, 5) array of the parameter, the trade-off value TF (the file shows sqrt(TF / 101)),
the RMSE (nV), the roughness and the size of the water content.)")
        .def(py::init<>())
        .def_readwrite("optimal", &TradeOffTable::optimal, "the parameter of the smallest TF")
        .def_readwrite("t1", &TradeOffTable::t1, "the parameter of the T1 solve")
        .def_property("rows", [](const TradeOffTable& t) {
            std::vector<double> v;
            for (const TradeOffLine& r : t.rows)
                v.insert(v.end(), {r.parameter, r.tf, r.rmseNv, r.roughnessNorm, r.waterNorm});
            return copyOf(v.data(), {static_cast<py::ssize_t>(t.rows.size()), 5});
        }, [](TradeOffTable& t, const py::object& values) {
            auto a = shaped<double>(values, {-1, 5}, "rows");
            requireFinite(a.data(), static_cast<std::size_t>(a.size()), "rows");
            t.rows.clear();
            for (py::ssize_t k = 0; k < a.shape(0); ++k)
                t.rows.push_back({a.at(k, 0), a.at(k, 1), a.at(k, 2), a.at(k, 3), a.at(k, 4)});
        })
        .def("text", &tradeOffText)
        .def("write", [](const TradeOffTable& t, const std::filesystem::path& path) {
            writeText(path, tradeOffText(t));
        }, py::arg("path"));
    m.def("read_trade_off", &readTradeOff, py::arg("path"), "Reads a trade-off table (B_TF.txt).");

    py::class_<StackedSignals>(m, "StackedSignals",
                               "The stacked signals B.qid: offsets, times (ms) and the processed "
                               "FID1 of every record in use (rows, records).")
        .def_readonly("sample_count", &StackedSignals::sampleCount)
        .def_property_readonly("offsets", [](const StackedSignals& s) {
            return copyOf(s.offsets.data(), {static_cast<py::ssize_t>(s.offsets.size())});
        })
        .def_property_readonly("times", [](const StackedSignals& s) {
            return copyOf(s.timesMs.data(), {s.rowsRead()});
        })
        .def_property_readonly("values", [](const StackedSignals& s) {
            return copyOf(s.values.data(), {s.rowsRead(), s.recordCount});
        });
    m.def("read_stacked_signals", [](const std::filesystem::path& path, long records) {
        std::string problem;
        std::optional<StackedSignals> s = readStackedSignals(readText(path), records, &problem);
        if (!s) throw Error(path.string() + ": " + problem);
        return *s;
    }, py::arg("path"), py::arg("records"),
       "Reads B.qid; records is the number of records of the matching results file.");
}

}  // namespace mrs::python
