// The computations of the suite from Python: kernel, field, forward model, synthetic
// sounding, processing and inversion. Each runs the core's own code with the GIL released;
// progress callbacks are called with the GIL held, and an exception raised by one is raised
// again when the computation has ended (a computation cannot be stopped half-way).
#include <algorithm>
#include <optional>

#include "bindings.h"
#include "emfield.h"
#include "mrs/file_io.h"
#include "mrs/inversion/result_files.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/processing_files.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/job_form.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/kernel_matrix.h"
#include "mrs/modelling/forward_model.h"
#include "mrs/modelling/model_form.h"
#include "mrs/modelling/synthesis.h"
#include "mrs/paths.h"
#include "mrs/record_file.h"
#include "mrs/results_file.h"
#ifdef MRS_PYTHON_APPRAISAL
#include "mrs/inversion/appraisal.h"
#endif

namespace mrs::python {
namespace {

std::string pathOf(const py::handle& value) {
    return py::module_::import("os").attr("fspath")(value).cast<std::string>();
}

// A matrix given as an object or as the path of its file.
KernelMatrix matrixOf(const py::handle& value) {
    if (py::isinstance<KernelMatrix>(value)) return value.cast<KernelMatrix>();
    const std::string path = pathOf(value);
    std::string problem;
    std::optional<KernelMatrix> m = readKernelMatrix(path, &problem);
    if (!m) failOnFile(path, problem);
    return *m;
}

// A data set given as the path of its sounding file or as an object with a .path.
std::string soundingPathOf(const py::handle& value) {
    if (py::hasattr(value, "path") && !py::isinstance<py::str>(value)) return pathOf(value.attr("path"));
    return pathOf(value);
}

// ---- kernel ------------------------------------------------------------------------------

class KernelProgress : public kernel::RunProgress {
public:
    explicit KernelProgress(Callback& cb) : cb_(cb) {}
    void setFieldMaximum(int m) override { fieldMax_ = m; fieldDone_ = 0; }
    void advanceField() override { cb_(std::string("field"), ++fieldDone_, fieldMax_); }
    void setLayerMaximum(int m) override { layerMax_ = m; layerDone_ = 0; }
    void advanceLayer() override { cb_(std::string("integration"), ++layerDone_, layerMax_); }

private:
    Callback& cb_;
    int fieldMax_ = 0, fieldDone_ = 0, layerMax_ = 0, layerDone_ = 0;
};

KernelMatrix computeKernel(const kernel::KernelJob& job, bool accurate, std::optional<int> threads,
                           py::object progress) {
    if (threads && *threads < 1) throw py::value_error("threads: expected at least 1");
    // As many as mrs kernel takes; the matrix does not depend on the number.
    const int workers = threads ? std::min(*threads, 256) : 0;
    // As the Run button: the job shown in the window and validated, then computed as the
    // default parameter file holds it (two decimals).
    kernel::KernelJob checked = job;
    kernel::JobForm form = kernel::ShowJob(checked);
    // What the window would show differently from the job: counts it replaced and values its
    // one-decimal display rounds (mrs kernel names them on its error stream).
    for (const std::vector<std::string>* lines : {&form.notices, &form.rounded}) {
        for (const std::string& line : *lines) {
            if (PyErr_WarnEx(PyExc_UserWarning, line.c_str(), 1) != 0) throw py::error_already_set();
        }
    }
    kernel::JobCheck check = kernel::ValidateJob(form, checked);
    if (!check.ok()) throw Error(check.message);
    kernel::KernelJob computed = kernel::initialJob();
    kernel::ParameterFileResult reread =
        kernel::ParseParameters(computed, kernel::parameterFileText(checked, true),
                                kernel::ParameterMode::Default, "the job");
    if (!reread.ok()) throw Error(reread.message);

    Callback cb(std::move(progress));
    KernelProgress bars(cb);
    kernel::ComputeOptions options{kernel::fieldLibrary(), &bars, workers, startFolder()};
    options.accurate = accurate;
    KernelMatrix matrix;
    kernel::ComputeResult result;
    {
        py::gil_scoped_release release;
        result = kernel::computeKernelMatrix(kernel::kernelInputsFromJob(computed), options, matrix);
    }
    cb.raiseIfFailed();
    if (!result.ok) throw Error(result.detail.empty() ? result.message : result.message + "\n" + result.detail);
    return matrix;
}

// ---- field -------------------------------------------------------------------------------

const char* fieldRefusal(int status) {
    switch (status) {
        case EMFIELD_ERR_SEGMENTS: return "the wire path must have 2 to 31 vertices";
        case EMFIELD_ERR_LAYERS: return "the earth must have 1 to 7 layers";
        case EMFIELD_ERR_RECEIVERS: return "too many receivers in one call";
        case EMFIELD_ERR_DEPTHS: return "the bottom depths of the layers do not increase downward";
        case EMFIELD_ERR_OPEN_PATH: return "the last vertex of the wire path differs from the first";
        case EMFIELD_ERR_LOOP_POSITION:
            return "the wire must lie on or below the surface and within the top layer";
        case EMFIELD_ERR_RECEIVER_DEPTH: return "every receiver must lie below the surface (z > 0)";
        case EMFIELD_ERR_DISTANCE: return "a receiver lies too far from the wire";
        case EMFIELD_ERR_SWITCH: return "a count or switch is not a finite number";
    }
    return "the request was refused";
}

py::array_t<std::complex<double>> field(const py::object& wireValues, const py::object& receiverValues,
                                        const py::object& layerValues, double frequencyHz,
                                        double currentA) {
    auto wire = shaped<double>(wireValues, {-1, 3}, "wire");
    auto receivers = shaped<double>(receiverValues, {-1, 3}, "receivers");
    auto layers = shaped<double>(layerValues, {-1, 2}, "layers");
    // The library computes in single precision: every value must be a float.
    requireSingle(wire.data(), static_cast<std::size_t>(wire.size()), "wire");
    requireSingle(receivers.data(), static_cast<std::size_t>(receivers.size()), "receivers");
    requireSingle(layers.data(), static_cast<std::size_t>(layers.size()), "layers");
    requireSingle(&frequencyHz, 1, "frequency");
    requireSingle(&currentA, 1, "current");
    if (frequencyHz < 0) throw py::value_error("frequency: expected a frequency of at least 0 Hz");
    for (py::ssize_t l = 0; l < layers.shape(0); ++l) {
        if (!(layers.at(l, 1) > 0)) {
            throw py::value_error("layers: the resistivity of layer " + std::to_string(l + 1) +
                                  " is not above 0 ohm-m");
        }
    }
    const py::ssize_t vertices = wire.shape(0), nl = layers.shape(0), receiversTotal = receivers.shape(0);
    if (vertices < 2 || vertices > EMFIELD_MAX_VERTICES) {
        throw py::value_error("wire: " + std::to_string(vertices) + " vertices; the field library takes 2 to " +
                              std::to_string(EMFIELD_MAX_VERTICES) + " (the last repeating the first)");
    }
    if (nl < 1 || nl > EMFIELD_MAX_LAYERS) {
        throw py::value_error("layers: " + std::to_string(nl) + " layers; the field library takes 1 to " +
                              std::to_string(EMFIELD_MAX_LAYERS));
    }
    if (currentA < 0) throw py::value_error("current: expected a current of at least 0 A");
    py::array_t<std::complex<double>> out({receiversTotal, py::ssize_t(3)});
    std::complex<double>* o = out.mutable_data();
    int status = 0;
    {
        py::gil_scoped_release release;
        std::array<float, EMFIELD_BLOCK_WORDS> block{};
        std::array<char, EMFIELD_PATH_CHARS> path{};
        for (py::ssize_t first = 0; first < receiversTotal || first == 0; first += EMFIELD_MAX_RECEIVERS) {
            const py::ssize_t nr = std::min<py::ssize_t>(EMFIELD_MAX_RECEIVERS, receiversTotal - first);
            block.fill(0.0f);
            block[EMFIELD_WORD_NS] = static_cast<float>(vertices - 1);
            block[EMFIELD_WORD_NL] = static_cast<float>(nl);
            block[EMFIELD_WORD_NR] = static_cast<float>(nr);
            block[EMFIELD_WORD_F] = static_cast<float>(frequencyHz);
            block[EMFIELD_WORD_I] = static_cast<float>(currentA);
            std::size_t w = EMFIELD_WORD_LAYERS;
            for (py::ssize_t l = 0; l < nl; ++l) {
                block[w++] = static_cast<float>(layers.at(l, 0));
                block[w++] = static_cast<float>(layers.at(l, 1));
            }
            for (py::ssize_t v = 0; v < vertices; ++v)
                for (py::ssize_t c = 0; c < 3; ++c) block[w++] = static_cast<float>(wire.at(v, c));
            for (py::ssize_t r = 0; r < nr; ++r)
                for (py::ssize_t c = 0; c < 3; ++c) block[w++] = static_cast<float>(receivers.at(first + r, c));
            EMFIELD(block.data(), path.data(), EMFIELD_PATH_CHARS);
            status = static_cast<int>(block[EMFIELD_WORD_STATUS]);
            if (status < 0) break;
            for (py::ssize_t r = 0; r < nr; ++r) {
                const auto b = static_cast<std::size_t>(emfield_result_word(static_cast<int>(r)));
                for (std::size_t c = 0; c < 3; ++c) {
                    o[(first + r) * 3 + static_cast<py::ssize_t>(c)] = {block[b + c], block[b + 3 + c]};
                }
            }
            if (receiversTotal == 0) break;
        }
    }
    if (status < 0) {
        throw Error("EMFIELD refused the request (" + std::to_string(status) + "): " + fieldRefusal(status),
                    status);
    }
    for (py::ssize_t k = 0; k < out.size(); ++k) {
        if (!std::isfinite(o[k].real()) || !std::isfinite(o[k].imag())) {
            throw Error("the field library gave a value that is not a finite number for receiver " +
                        std::to_string(k / 3 + 1));
        }
    }
    return out;
}

// ---- forward model and synthetic soundings -----------------------------------------------

py::array_t<std::complex<double>> complexArray(const std::vector<std::complex<double>>& v) {
    return copyOf(v.data(), {static_cast<py::ssize_t>(v.size())});
}

std::optional<modelling::ModelData> dataOf(const py::object& data) {
    if (data.is_none()) return std::nullopt;
    const std::string path = pathOf(data);
    std::string problem;
    std::optional<modelling::ModelData> d = modelling::readModelData(path, &problem);
    if (!d) failOnFile(path, problem);
    return d;
}

struct Forward {
    modelling::ModelPreview preview;
};

Forward forward(const ModelFile& model, const py::object& matrixValue, const py::object& data) {
    const KernelMatrix matrix = matrixOf(matrixValue);
    const std::optional<modelling::ModelData> d = dataOf(data);
    Forward f;
    {
        py::gil_scoped_release release;
        f.preview = modelling::previewModel(matrix, model, d ? &*d : nullptr);
    }
    if (!f.preview.error.empty()) throw Error(f.preview.error);
    return f;
}

struct Synthetic {
    modelling::MakeResult made;
    std::uint32_t seed = 0;
};

Synthetic synthetic(const ModelFile& model, const py::object& matrixValue, const std::filesystem::path& out,
                    std::optional<double> noise, std::optional<std::uint32_t> seed,
                    std::optional<int> notch, const py::object& data) {
    const KernelMatrix matrix = matrixOf(matrixValue);
    const std::optional<modelling::ModelData> d = dataOf(data);
    if (noise && !(*noise >= 0 && std::isfinite(*noise))) {
        throw py::value_error("noise: expected an amplitude in nV of at least 0");
    }
    if (notch && *notch != 50 && *notch != 60) throw py::value_error("notch: expected 50 or 60");
    // The request of mrs model: the noise settings of the model file, noise and notch as given.
    modelling::MakeRequest request;
    request.modelPath = out.string();
    request.settings = model;
    modelling::NoiseSettings& n = request.noise;
    n.addNoise = true;
    n.options = model.noiseOptions;
    n.randomNoise = model.randomNoise;
    n.randomAmplitudeNv = model.randomAmplitudeNv;
    n.fileNoise = model.fileNoise;
    n.attenuation = model.attenuation;
    n.noisePath = model.noisePath;
    if (noise) {
        n.randomNoise = *noise > 0;
        n.randomAmplitudeNv = *noise;
    }
    if (notch) {
        n.options[NoiseOptions::NotchFlag] = 1;
        n.options[NoiseOptions::NotchHz] = *notch;
    }
    request.data = d ? &*d : nullptr;
    Synthetic s;
    s.seed = seed.value_or(modelling::NoiseSource::clockSeed());
    request.seed = s.seed;
    request.when = writingTimeNow();
    {
        py::gil_scoped_release release;
        s.made = modelling::makeSounding(&matrix, request);
    }
    if (!s.made.error.empty()) throw Error(s.made.error);
    if (!s.made.fileErrors.empty()) throw Error(s.made.fileErrors.front());
    return s;
}

// ---- processing and inversion ------------------------------------------------------------

inversion::RunParameters parametersOf(const py::object& params) {
    if (params.is_none()) return {};
    if (py::isinstance<inversion::RunParameters>(params)) return params.cast<inversion::RunParameters>();
    const std::string path = pathOf(params);
    std::string problem;
    std::optional<inversion::RunParameters> p = inversion::runParametersFromFile(path, &problem);
    if (!p) failOnFile(path, problem);
    return *p;
}

struct Processed {
    inversion::Sounding sounding;
    std::vector<std::string> notes;
};

Processed process(const py::object& soundingValue, const py::object& params, py::object progress) {
    const std::string dataPath = soundingPathOf(soundingValue);
    if (std::optional<inversion::InputProblem> input = inversion::checkDataPath(dataPath)) {
        failOnFile(dataPath, "Could not open file " + input->path + "\n  " + input->reason);
    }
    // As mrs process: the file's values as "Run" takes them, then the automatic ones.
    inversion::RunParameters p = parametersOf(params);
    Processed out;
    out.notes = inversion::applyRunLimits(p, inversion::ParameterSource::File);
    inversion::resolveAutomatic(p);
    const inversion::ProcessingParameters processing = inversion::processingParameters(p);
    const DataSetPaths paths = dataSetPaths(dataPath);
    Callback cb(std::move(progress));
    inversion::ProcessingOutcome outcome;
    bool enough = true;
    {
        py::gil_scoped_release release;
        const DataSetScan scan = scanDataSet(paths);
        enough = scan.count >= 4;
        if (enough) {
            const int W = inversion::windowSamples(p.windowMs, scan.header, sampleIntervalMs(scan.f0));
            outcome = inversion::processDataSet(paths, scan, processing, W,
                                                [&cb](int percent) { cb(percent); });
        } else {
            outcome.warnings = scan.skipped;
        }
    }
    cb.raiseIfFailed();
    if (!enough) throw Error(inversion::errorMessage(inversion::ErrorCode::NotEnoughData), 2);
    if (!outcome.error.empty()) throw Error(outcome.error);
    if (!outcome.fileErrors.empty()) throw Error("could not write " + outcome.fileErrors.front());
    out.sounding = std::move(outcome.sounding);
    out.notes.insert(out.notes.end(), outcome.warnings.begin(), outcome.warnings.end());
    return out;
}

struct Inverted {
    inversion::RunParameters parameters;  // as the run resolved them
    inversion::RunReport report;
    ResultsFile results;
    std::string reportText;
};

Inverted invert(const py::object& soundingValue, const py::object& matrixValue, const py::object& params,
                py::object progress) {
    inversion::RunParameters p = parametersOf(params);
    p.dataPath = soundingPathOf(soundingValue);
    p.matrixPath = pathOf(matrixValue);
    Inverted out;
    // As mrs invert: the file's values as "Run" takes them, the inputs checked, the run.
    out.report.notes = inversion::applyRunLimits(p, inversion::ParameterSource::File);
    if (std::optional<inversion::InputProblem> input = inversion::checkRunInputs(p)) {
        failOnFile(input->path, "Could not open file " + input->path + "\n  " + input->reason);
    }
    Callback cb(std::move(progress));
    inversion::ErrorCode code;
    std::vector<std::string> limits = std::move(out.report.notes);
    {
        py::gil_scoped_release release;
        code = inversion::runInversion(p, [&cb](int percent) { cb(percent); }, &out.report);
    }
    limits.insert(limits.end(), out.report.notes.begin(), out.report.notes.end());
    out.report.notes = std::move(limits);
    cb.raiseIfFailed();
    if (code != inversion::ErrorCode::None) {
        std::string text = inversion::errorMessage(code);
        if (!out.report.detail.empty()) text += "\n  " + out.report.detail;
        throw Error(text, static_cast<int>(code));
    }
    if (!out.report.fileErrors.empty()) throw Error("could not write " + out.report.fileErrors.front());
    const std::string base = out.report.basePath;
    std::string problem;
    std::optional<ResultsFile> results = readResultsFile(readText(inversion::resultsPath(base)), &problem);
    if (!results) throw Error(inversion::resultsPath(base) + ": " + problem);
    out.results = std::move(*results);
    out.reportText = readText(inversion::reportPath(base));
    out.parameters = p;
    return out;
}

// Every record read, in reading order (the sounding keeps those in use first).
std::vector<const inversion::RecordFit*> readingOrder(const inversion::Sounding& s) {
    std::vector<const inversion::RecordFit*> order;
    for (const inversion::RecordFit& r : s.records) order.push_back(&r);
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return a->readIndex < b->readIndex;
    });
    return order;
}

// Per-record values of a processed sounding: over the records in use (ascending q1) or over
// every record read, in reading order.
template <class F>
py::array_t<double> recordColumn(const inversion::Sounding& s, bool all, F value) {
    std::vector<const inversion::RecordFit*> order;
    if (all) {
        order = readingOrder(s);
    } else {
        for (int k = 0; k < s.count; ++k) order.push_back(&s.records[static_cast<std::size_t>(k)]);
    }
    std::vector<double> v;
    for (const inversion::RecordFit* r : order) v.push_back(value(*r));
    return copyOf(v.data(), {static_cast<py::ssize_t>(v.size())});
}

void bindSounding(py::module_& m) {
    using inversion::RecordFit;
    using inversion::Sounding;
    py::class_<Processed> c(m, "Sounding", R"(A processed sounding: the fitted values of every record in use, in ascending order of q1.

Arrays over the records in use: q1, q2 (A-ms), e0 (nV), t2star (ms), frequency (Hz), phase
(deg), fid2_e0 (nV), noise (nV); fitted_curves and signals: (records, W) FID1 fit and
processed FID1. all_records: number, q1, e0, t2star and blacklisted of every record read
(blacklisted ones too), in reading order.)");
    c.def_property_readonly("count", [](const Processed& p) { return p.sounding.count; });
    c.def_property_readonly("window_samples", [](const Processed& p) { return p.sounding.windowSamples; });
    c.def_property_readonly("f0", [](const Processed& p) { return p.sounding.f0; });
    c.def_readonly("notes", &Processed::notes, "limits applied, records skipped or cut");
    c.def_property_readonly("dt", [](const Processed& p) { const Sounding& s = p.sounding; return static_cast<double>(s.dtMs); });
    c.def_property_readonly("header", [](const Processed& p) { const Sounding& s = p.sounding; return copyOf(s.header.h.data(), {11}); });
    const std::vector<std::pair<const char*, double RecordFit::*>> columns = {
        {"q1", &RecordFit::q1}, {"q2", &RecordFit::q2}, {"e0", &RecordFit::e0},
        {"t2star", &RecordFit::t2StarMs}, {"frequency", &RecordFit::frequencyHz},
        {"phase", &RecordFit::phaseDeg}, {"fid2_e0", &RecordFit::fid2E0},
        {"noise", &RecordFit::noiseNv}};
    for (const auto& [name, member] : columns) {
        c.def_property_readonly(name, [member = member](const Processed& p) { const Sounding& s = p.sounding;
            return recordColumn(s, false, [member](const RecordFit& r) { return r.*member; });
        });
    }
    c.def_property_readonly("numbers", [](const Processed& p) { const Sounding& s = p.sounding;
        return recordColumn(s, false, [](const RecordFit& r) { return double(r.recordNumber); });
    }, "the record-file number N of each record");
    c.def_property_readonly("all_records", [](const Processed& p) { const Sounding& s = p.sounding;
        py::dict d;
        d["number"] = recordColumn(s, true, [](const RecordFit& r) { return double(r.recordNumber); });
        d["q1"] = recordColumn(s, true, [](const RecordFit& r) { return r.q1Read; });
        d["e0"] = recordColumn(s, true, [](const RecordFit& r) { return r.e0; });
        d["t2star"] = recordColumn(s, true, [](const RecordFit& r) { return r.t2StarMs; });
        d["blacklisted"] = recordColumn(s, true, [](const RecordFit& r) { return double(r.blacklisted); });
        return d;
    });
    const auto curves = [](const Sounding& s, std::vector<double> RecordFit::*member) {
        const auto n = static_cast<std::size_t>(s.count), w = static_cast<std::size_t>(s.windowSamples);
        std::vector<double> flat(n * w, 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            const std::vector<double>& v = s.records[k].*member;
            std::copy_n(v.begin(), std::min(w, v.size()), flat.begin() + static_cast<long>(k * w));
        }
        return copyOf(flat.data(), {static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(w)});
    };
    c.def("stacked_text", [](const Processed& p) { return inversion::formatStackedSignals(p.sounding); },
          "The stacked-signal file B.qid of the records in use.");
    c.def("blacklist_text", [](const Processed& p) { return inversion::formatBlacklist(readingOrder(p.sounding)); },
          "The blacklist B.qbl of every record read, in reading order.");
    c.def_property_readonly("fitted_curves", [curves](const Processed& p) { const Sounding& s = p.sounding; return curves(s, &RecordFit::fittedCurve); });
    c.def_property_readonly("signals", [curves](const Processed& p) { const Sounding& s = p.sounding; return curves(s, &RecordFit::processedSignal); });
}

#ifdef MRS_PYTHON_APPRAISAL
inversion::Appraisal appraise(const Inverted& run, int runs, std::uint64_t seed, const std::string& method,
                              std::optional<int> threads, py::object progress) {
    if (runs < 0) throw py::value_error("runs: expected a number of runs of at least 0");
    if (threads && *threads < 1) throw py::value_error("threads: expected at least 1");
    inversion::AppraisalOptions options;
    options.runs = runs;
    options.seed = seed;
    if (method == "bootstrap") {
        options.method = inversion::AppraisalMethod::ParametricBootstrap;
    } else if (method == "residuals") {
        options.method = inversion::AppraisalMethod::ResidualResampling;
    } else {
        throw py::value_error("method: expected 'bootstrap' or 'residuals', got '" + method + "'");
    }
    options.threads = threads.value_or(0);
    Callback cb(std::move(progress));
    inversion::RunAppraisal done;
    {
        py::gil_scoped_release release;
        done = inversion::appraiseRun(run.parameters, run.report, options,
                                      [&cb](int finished, int total) { cb(finished, total); });
    }
    cb.raiseIfFailed();
    if (done.outcome.errorCode != 0) {
        throw Error(std::string(inversion::errorMessage(done.outcome.errorCode)) + "\n  " + done.outcome.detail,
                    done.outcome.errorCode);
    }
    if (!done.fileErrors.empty()) throw Error("could not write " + done.fileErrors.front());
    return done.outcome.appraisal;
}

void bindAppraisal(py::module_& m) {
    using inversion::Appraisal;
    py::class_<Appraisal>(m, "Appraisal", R"(The appraisal of an inversion by synthetic soundings.

layers: (L, 20) array, per layer top and bottom (m), then median, 5 % and 95 % point of the
water content (%, dead-time corrected), T2* (ms), T1 (ms), permeability, transmissivity and
the water column from the surface to the layer's bottom (m), as B_appraisal.txt holds them.)")
        .def_readonly("runs", &Appraisal::runs)
        .def_readonly("runs_used", &Appraisal::runsUsed)
        .def_readonly("seed", &Appraisal::seed)
        .def_readonly("depth_of_investigation", &Appraisal::depthOfInvestigationM, "m")
        .def_property_readonly("e0_error", [](const Appraisal& a) {
            return copyOf(a.e0ErrorNv.data(), {static_cast<py::ssize_t>(a.e0ErrorNv.size())});
        }, "per record in q1 order: the spread of the synthetic e0, nV")
        .def_property_readonly("layers", [](const Appraisal& a) {
            const AppraisalFile f = inversion::appraisalFileOf(a);
            return copyOf(f.rows.empty() ? nullptr : &f.rows[0].topM,
                          {static_cast<py::ssize_t>(f.rows.size()), kAppraisalColumns});
        })
        .def_property_readonly("column_names", [](const Appraisal&) {
            std::vector<std::string> names(appraisalColumnNames().begin(), appraisalColumnNames().end());
            return names;
        })
        .def("table", &inversion::appraisalTableLines, "The lines of the report's appraisal table.")
        .def("text", [](const Appraisal& a) { return formatAppraisalFile(inversion::appraisalFileOf(a)); },
             "The text of B_appraisal.txt.");
    m.def("appraise", &appraise, py::arg("inversion"), py::arg("runs") = 100, py::arg("seed") = 1,
          py::arg("method") = "bootstrap", py::arg("threads") = py::none(), py::arg("progress") = py::none(),
          R"(Appraises an inversion (the result of invert) by runs synthetic soundings, as
mrs invert --appraise does, and writes B_appraisal.txt beside its results. method:
'bootstrap' (parametric) or 'residuals' (resampled residuals); progress(done, total).)");
}
#endif

}  // namespace

void bindComputations(py::module_& m) {
    m.def("kernel", &computeKernel, py::arg("job"), py::arg("accurate") = false,
          py::arg("threads") = py::none(), py::arg("progress") = py::none(),
          R"(The kernel matrix of a job, as mrskernel's Run computes it (mrs.Error with the
validation message when a check fails). threads: worker threads (all cores by default; the
matrix does not depend on it). progress(stage, done, total): stage 'field' or 'integration'.)");

    m.def("emfield", &field, py::arg("wire"), py::arg("receivers"), py::arg("layers"),
          py::arg("frequency"), py::arg("current") = 1.0,
          R"(The magnetic field (A/m) of a closed horizontal wire path over a layered earth.

wire: (vertices, 3) x, y, z in m (z down, the last vertex repeating the first, at most 31);
receivers: (n, 3), below the surface; layers: (1..7, 2) bottom depth (m, the last one unused)
and resistivity (ohm-m); frequency in Hz; current in A. Returns (n, 3) complex Hx, Hy, Hz for
the time dependence exp(+i omega t). The library computes in single precision.)");

    py::class_<Forward>(m, "Forward", "The FID1 and FID2 amplitudes of a model at the pulse moments of its sounding.")
        .def_property_readonly("q", [](const Forward& f) {
            return copyOf(f.preview.q.data(), {static_cast<py::ssize_t>(f.preview.q.size())});
        }, "pulse moments, A-ms")
        .def_property_readonly("e1", [](const Forward& f) { return complexArray(f.preview.amplitudes.e1); }, "FID1, nV")
        .def_property_readonly("e2", [](const Forward& f) { return complexArray(f.preview.amplitudes.e2); }, "FID2, nV")
        .def_property_readonly("header", [](const Forward& f) { return copyOf(f.preview.header.h.data(), {11}); })
        .def_property_readonly("layers", [](const Forward& f) {
            const auto& l = f.preview.model.layers;
            return copyOf(l.empty() ? nullptr : &l[0].topM, {static_cast<py::ssize_t>(l.size()), 6});
        }, "the model as validated")
        .def_property_readonly("notices", [](const Forward& f) { return f.preview.notices; })
        .def_property_readonly("misfit", [](const Forward& f) -> py::object {
            if (!f.preview.compared) return py::none();
            return py::make_tuple(f.preview.comparison.fid1, f.preview.comparison.fid2);
        }, "mean misfits (FID1, FID2) to the data, nV, when data were given")
        .def("table", [](const Forward& f) {
            return modelling::formatAmplitudeTable(f.preview.q, f.preview.amplitudes);
        }, "The amplitude table B.eq of these amplitudes.");
    m.def("forward", &forward, py::arg("model"), py::arg("matrix"), py::arg("data") = py::none(),
          "The amplitudes of a model (ModelFile) with a matrix (KernelMatrix or path), by the "
          "rules of Make; with data (a results file), at its pulse moments and timing.");

    py::class_<Synthetic>(m, "SyntheticSounding", "The data set a synthetic sounding wrote.")
        .def_property_readonly("base_path", [](const Synthetic& s) { return s.made.basePath; })
        .def_property_readonly("path", [](const Synthetic& s) { return s.made.basePath + ".inp"; })
        .def_property_readonly("written", [](const Synthetic& s) { return s.made.written; })
        .def_property_readonly("notices", [](const Synthetic& s) { return s.made.notices; })
        .def_property_readonly("missing_noise_files", [](const Synthetic& s) { return s.made.missingNoiseFiles; })
        .def_readonly("seed", &Synthetic::seed)
        .def_property_readonly("q", [](const Synthetic& s) {
            return copyOf(s.made.q.data(), {static_cast<py::ssize_t>(s.made.q.size())});
        })
        .def_property_readonly("e1", [](const Synthetic& s) { return complexArray(s.made.amplitudes.e1); })
        .def_property_readonly("e2", [](const Synthetic& s) { return complexArray(s.made.amplitudes.e2); })
        .def_property_readonly("header", [](const Synthetic& s) { return copyOf(s.made.header.h.data(), {11}); });
    m.def("synthetic", &synthetic, py::arg("model"), py::arg("matrix"), py::arg("path"),
          py::arg("noise") = py::none(), py::arg("seed") = py::none(), py::arg("notch") = py::none(),
          py::arg("data") = py::none(),
          R"(A synthetic sounding over a model, as mrsmodel's Make writes it: path.mod, .eq, .inp
and the record files .01 ... (path names the model file to write). noise: uniform random
noise in nV (None: the model file's noise settings, 0: none); seed: of the noise (None: from
the clock); notch: 50 or 60 Hz; data: a results file whose pulse moments and timing to use.)");

    bindSounding(m);
#ifdef MRS_PYTHON_APPRAISAL
    bindAppraisal(m);
#endif
    m.def("process", &process, py::arg("sounding"), py::arg("params") = py::none(),
          py::arg("progress") = py::none(),
          R"(Filters and fits every record of a QUARN sounding (path of its ".inp" or a DataSet),
as mrs process does, writing B.qbl, B.f<k> and B.qid beside it. params: RunParameters, the
path of a ".qin" file, or None for the defaults. progress(percent).)");

    py::class_<Inverted>(m, "Inversion", R"(The outcome of an inversion run.

results: the ResultsFile written (B.qov); report: the text of B.qvi; layers: (L, 6) top,
bottom (m), water content (fraction, before the frequency correction), T2* (ms), T1 (ms),
water content seen by the second pulse; trade_off: (rows, 5) parameter, TF, RMSE (nV),
roughness, water norm; sounding: the processed Sounding.)")
        .def_property_readonly("base_path", [](const Inverted& r) { return r.report.basePath; })
        .def_readonly("results", &Inverted::results)
        .def_readonly("report", &Inverted::reportText)
        .def_readonly("parameters", &Inverted::parameters, "the parameters as the run resolved them")
        .def_property_readonly("notes", [](const Inverted& r) { return r.report.notes; })
        .def_property_readonly("sounding", [](const Inverted& r) { return Processed{r.report.sounding, {}}; })
        .def_property_readonly("layers", [](const Inverted& r) {
            std::vector<double> v;
            for (const inversion::LayerResult& l : r.report.result.layers)
                v.insert(v.end(), {l.topM, l.bottomM, l.w, l.t2StarMs, l.t1Ms, l.w2});
            return copyOf(v.data(), {static_cast<py::ssize_t>(r.report.result.layers.size()), 6});
        })
        .def_property_readonly("trade_off", [](const Inverted& r) {
            std::vector<double> v;
            for (const inversion::TradeOffRow& t : r.report.result.tradeOff)
                v.insert(v.end(), {t.parameter, t.tf, t.rmseNv, t.roughnessNorm, t.waterNorm});
            return copyOf(v.data(), {static_cast<py::ssize_t>(r.report.result.tradeOff.size()), 5});
        })
        .def_property_readonly("parameter_w", [](const Inverted& r) { return r.report.result.parameterW; })
        .def_property_readonly("parameter_t1", [](const Inverted& r) { return r.report.result.parameterT1; })
        .def_property_readonly("rmse", [](const Inverted& r) {
            const auto& x = r.report.result;
            return py::make_tuple(x.rmseFid1, x.rmseFid2, x.rmseT1);
        }, "RMSE of FID1 (nV), FID2 (nV) and T1 (ms)");
    m.def("invert", &invert, py::arg("sounding"), py::arg("matrix"), py::arg("params") = py::none(),
          py::arg("progress") = py::none(),
          R"(Processes and inverts a QUARN sounding against a kernel matrix file, as mrs invert
does, writing B.qov, B.qvi and B_TF.txt beside the data. sounding: path of its ".inp" (or a
DataSet); matrix: path of the matrix file; params: RunParameters, a ".qin" path or None.
A run that ends with an error code raises mrs.Error with its message and .code.)");
}

}  // namespace mrs::python
