// mrs demo [DIR] [--seed N]: the whole road of a survey on synthetic data, in one folder.
// The example kernel job is computed into a matrix, the example model (two aquifers) gives
// a synthetic sounding with 20 nV of noise, the sounding is processed and inverted, and the
// report, a table of true against inverted water content and a picture of the results end it.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "commands.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/modelling/synthesis.h"
#include "mrs/file_io.h"
#include "mrs/graphs/graph_model.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/job_form.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/kernel/run_sequence.h"
#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/paths.h"
#include "mrs/results_file.h"
#include "mrs/synthetic_files.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::cli {
namespace {

namespace fs = std::filesystem;

// Random noise of the demonstration sounding, nV.
constexpr double kDemoNoiseNv = 20.0;

// A new folder under the current one: mrs_demo, mrs_demo_2, ...
std::string newDemoFolder() {
    for (int i = 1; i < 1000; ++i) {
        const std::string name = i == 1 ? "mrs_demo" : "mrs_demo_" + std::to_string(i);
        if (!fs::exists(name)) return (fs::current_path() / name).string();
    }
    return (fs::current_path() / "mrs_demo").string();
}

// Thickness-weighted mean over [top, bottom] of a layered quantity given as (top, bottom,
// value) rows; depths outside every row count as 0.
struct Slab {
    double top, bottom, value;
};
double meanOver(const std::vector<Slab>& slabs, double top, double bottom) {
    if (bottom <= top) return 0;
    double sum = 0;
    for (const Slab& s : slabs) {
        const double overlap = std::min(bottom, s.bottom) - std::max(top, s.top);
        if (overlap > 0) sum += overlap * s.value;
    }
    return sum / (bottom - top);
}

// Restores the start folder when the demonstration ends.
class StartFolderScope {
public:
    explicit StartFolderScope(const std::string& folder) : saved_(startFolder()) { setStartFolder(folder); }
    ~StartFolderScope() { setStartFolder(saved_); }
    StartFolderScope(const StartFolderScope&) = delete;
    StartFolderScope& operator=(const StartFolderScope&) = delete;

private:
    std::string saved_;
};

}  // namespace

int cmdDemo(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("demo");
    std::vector<std::string> folders;
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seed") {
            if (i + 1 >= args.size() || !isNumber(args[i + 1]) || toDouble(args[i + 1]) < 0 ||
                toDouble(args[i + 1]) > 4294967295.0 || toDouble(args[i + 1]) != toLong(args[i + 1])) {
                return usageError(self, err, "--seed expects a whole number from 0 to 4294967295");
            }
            seed = static_cast<std::uint32_t>(toLong(args[++i]));
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError(self, err, "unknown option " + args[i]);
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() > 1) return usageError(self, err, "expects at most one folder");
    const std::string dir = folders.empty() ? newDemoFolder() : fs::absolute(folders[0]).string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        err << "mrs demo: could not create the folder " << dir << ": " << ec.message() << "\n";
        return 2;
    }
    // The programs' parameter files of the run go into the demonstration folder too.
    StartFolderScope scope(dir);
    const std::string matrixPath = dir + "/example.mrm";
    const std::string jobPath = dir + "/example.qmc";
    const std::string modelPath = dir + "/example.mod";
    const std::string soundingModel = dir + "/sounding.mod";
    const std::string base = dir + "/sounding";
    const std::string picturePath = dir + "/results.png";

    // 1. The kernel of the example job.
    kernel::KernelJob job = kernel::exampleJob();
    kernel::ParameterFileResult written = kernel::WriteParameters(job, jobPath, kernel::ParameterMode::JobFile);
    if (!written.ok()) {
        err << "mrs demo: " << written.message << "\n";
        return 1;
    }
    kernel::JobForm form = kernel::ShowJob(job);
    kernel::ComputeOptions options{kernel::fieldLibrary(), nullptr, 2, dir};
    kernel::RunReport kernelRun = kernel::runKernelJob(form, job, matrixPath, options);
    if (!kernelRun.validated || kernelRun.outcome != kernel::RunOutcome::Normal) {
        err << "mrs demo: kernel: " << kernelRun.message << " " << kernelRun.detail << "\n";
        return 1;
    }
    std::string problem;
    std::optional<KernelMatrix> matrix = readKernelMatrix(matrixPath, &problem);
    if (!matrix) {
        err << "mrs demo: " << problem << "\n";
        return 1;
    }
    // The window takes the inclination without its sign and the hemisphere apart; the files
    // and the report keep the signed value, negative in the northern hemisphere.
    out << "1. kernel: 100 m circular loop, 2000 Hz, inclination 60 degrees north (-60 in the files "
           "and the report), three resistivity layers -> " << matrixPath << "\n";

    // 2. The example model and its synthetic sounding with noise.
    const ModelFile model = modelling::exampleModelFile();
    if (!writeModelFile(modelPath, model, &problem)) {
        err << "mrs demo: could not write " << problem << "\n";
        return 1;
    }
    modelling::MakeRequest make;
    make.modelPath = soundingModel;
    make.settings = model;
    make.noise.addNoise = true;
    make.noise.randomNoise = true;
    make.noise.randomAmplitudeNv = kDemoNoiseNv;
    make.noise.noisePath = model.noisePath;
    make.seed = seed;
    make.when = writingTimeNow();
    const modelling::MakeResult made = modelling::makeSounding(&*matrix, make);
    if (!made.error.empty() || !made.fileErrors.empty()) {
        err << "mrs demo: " << made.error;
        for (const std::string& e : made.fileErrors) err << " " << e;
        err << "\n";
        return 1;
    }
    out << formatC("2. model: %s\n   synthetic sounding: %d pulse moments %.0f .. %.0f A-ms, "
                   "%.0f nV random noise (seed %u) -> %s.inp, .01 ... .0%d\n",
                   modelPath.c_str(), made.pulseCount, made.q.front(), made.q.back(),
                   kDemoNoiseNv, seed, base.c_str(), made.pulseCount);

    // 3. Processing and inversion with the program's default parameters.
    inversion::RunParameters run;
    run.matrixPath = matrixPath;
    run.dataPath = base + ".inp";
    inversion::RunReport report;
    const inversion::ErrorCode code = inversion::runInversion(run, {}, &report);
    if (code != inversion::ErrorCode::None) {
        err << "mrs demo: " << inversion::errorMessage(code) << report.detail << "\n";
        return static_cast<int>(code);
    }
    out << "3. inversion -> " << base << ".qov, .qvi, _TF.txt\n\n";
    if (std::optional<std::string> qvi = readWholeFile(base + ".qvi")) out << *qvi << "\n";

    // 4. True against inverted water content over the intervals the model's boundaries make.
    std::optional<std::string> qov = readWholeFile(base + ".qov", &problem);
    std::optional<ResultsFile> results;
    if (qov) results = readResultsFile(*qov, &problem);
    if (!results) {
        err << "mrs demo: " << problem << "\n";
        return 1;
    }
    std::vector<Slab> truth, inverted;
    std::set<double> bounds = {0.0, matrix->maxDepthM()};
    for (const WaterLayer& l : made.model.layers) {
        truth.push_back({l.topM, l.bottomM, 100.0 * l.water});
        bounds.insert(l.topM);
        bounds.insert(l.bottomM);
    }
    for (const ResultsLayer& l : results->layers) inverted.push_back({l.topM, l.bottomM, l.waterCorrectedPercent});
    out << "   depth (m)        true w (%)   inverted w (%, dead-time corrected)\n";
    for (auto it = bounds.begin(); std::next(it) != bounds.end(); ++it) {
        const double top = *it, bottom = *std::next(it);
        out << formatC("   %5.1f .. %5.1f   %8.1f      %8.1f\n", top, bottom, meanOver(truth, top, bottom),
                       meanOver(inverted, top, bottom));
    }

    // 5. The picture of the graphs.
    const std::vector<int> kinds(graphs::kDefaultWindowKinds.begin(), graphs::kDefaultWindowKinds.end());
    const int pictured = plotResultsPicture(base + ".qov", picturePath, 1280, 960, kinds, err);
    out << "\nfiles are in " << dir << (pictured == 0 ? "; the graphs are in " + picturePath : "")
        << "\n";
    return pictured;
}

}  // namespace mrs::cli
