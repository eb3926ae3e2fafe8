// mrs model MODEL.mod MATRIX.mrm OUT.mod [--noise NV] [--seed N] [--notch 50|60]
//           [--data RESULTS.qov]: the "Make" button of mrsmodel without windows.
// mrs model --example MODEL.mod: writes a two-aquifer model to start from.
//
// The noise settings are those of the model file (as the noise dialog would show them);
// --noise sets the random noise (0 switches it off) and --notch the power-line notch.
#include <ostream>

#include "commands.h"
#include "mrs/modelling/model_paths.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/modelling/synthesis.h"
#include "mrs/file_io.h"
#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::cli {
namespace {

int writeExample(const Command& self, const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return usageError(self, err, "--example expects one model file");
    std::string problem;
    if (!writeModelFile(args[1], modelling::exampleModelFile(), &problem)) {
        err << "mrs model: could not write " << problem << "\n";
        return 2;
    }
    out << "example model written to " << args[1] << "\n";
    return 0;
}

struct Options {
    std::vector<std::string> files;
    bool noiseGiven = false;
    double noiseNv = 0;
    bool seedGiven = false;
    std::uint32_t seed = 0;
    int notchHz = 0;
    std::string dataPath;
};

// Parses the options; returns an empty text or the usage problem.
std::string parseOptions(const Args& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--noise") {
            if (!hasValue || !isNumber(args[i + 1]) || toDouble(args[i + 1]) < 0) {
                return "--noise expects an amplitude in nV of at least 0";
            }
            o.noiseGiven = true;
            o.noiseNv = toDouble(args[++i]);
        } else if (a == "--seed") {
            if (!hasValue || !isNumber(args[i + 1]) || toDouble(args[i + 1]) < 0 ||
                toDouble(args[i + 1]) > 4294967295.0 || toDouble(args[i + 1]) != toLong(args[i + 1])) {
                return "--seed expects a whole number from 0 to 4294967295";
            }
            o.seedGiven = true;
            o.seed = static_cast<std::uint32_t>(toLong(args[++i]));
        } else if (a == "--notch") {
            if (!hasValue || (args[i + 1] != "50" && args[i + 1] != "60")) {
                return "--notch expects 50 or 60";
            }
            o.notchHz = static_cast<int>(toLong(args[++i]));
        } else if (a == "--data") {
            if (!hasValue) return "--data expects a results file";
            o.dataPath = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return "unknown option " + a;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.size() != 3) return "expects a model file, a matrix file and an output model file";
    return {};
}

// The first noise record of the set P<1>.01: without it the set holds no noise at all.
std::string firstNoiseFile(const std::string& noisePath) {
    if (noisePath.size() < 4) return noisePath + "1.01";
    return noisePath.substr(0, noisePath.size() - 4) + "1.01";
}

}  // namespace

int cmdModel(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("model");
    if (!args.empty() && args[0] == "--example") return writeExample(self, args, out, err);
    Options o;
    if (std::string problem = parseOptions(args, o); !problem.empty()) {
        return usageError(self, err, problem);
    }
    const std::string& modelPath = o.files[0];
    const std::string& matrixPath = o.files[1];
    const std::string& outPath = o.files[2];

    std::string problem;
    std::optional<ModelFile> model = readModelFile(modelPath, &problem);
    if (!model) {
        err << "mrs model: " << problem << "\n";
        return 2;
    }
    std::optional<KernelMatrix> matrix = readKernelMatrix(matrixPath, &problem);
    if (!matrix) {
        err << "mrs model: " << modelling::kNoMatrixMessage << " (" << problem << ")\n";
        return 2;
    }
    std::optional<modelling::ModelData> data;
    if (!o.dataPath.empty()) {
        data = modelling::readModelData(o.dataPath, &problem);
        if (!data) {
            err << "mrs model: " << problem << "\n";
            return 2;
        }
        if (data->loopType != matrix->loopType || data->loopSizeM != matrix->loopSizeM) {
            err << "mrs model: WARNING! Loop of the data set does not correspond to loop of the "
                   "matrix.\n";
        }
    }

    modelling::MakeRequest request;
    request.modelPath = outPath;
    request.settings = *model;
    modelling::NoiseSettings& noise = request.noise;
    noise.addNoise = true;
    noise.options = model->noiseOptions;
    noise.randomNoise = model->randomNoise;
    noise.randomAmplitudeNv = model->randomAmplitudeNv;
    noise.fileNoise = model->fileNoise;
    noise.attenuation = model->attenuation;
    noise.noisePath = model->noisePath;
    if (o.noiseGiven) {
        noise.randomNoise = o.noiseNv > 0;
        noise.randomAmplitudeNv = o.noiseNv;
    }
    if (o.notchHz != 0) {
        noise.options[NoiseOptions::NotchFlag] = 1;
        noise.options[NoiseOptions::NotchHz] = o.notchHz;
    }
    if (noise.fileNoise && noise.attenuation != 0 && !fileExists(firstNoiseFile(noise.noisePath))) {
        err << "mrs model: noise from file is on but the noise record " << firstNoiseFile(noise.noisePath)
            << " of the noise path " << noise.noisePath << " does not exist\n";
        return 2;
    }
    request.data = data ? &*data : nullptr;
    request.seed = o.seedGiven ? o.seed : modelling::NoiseSource::clockSeed();
    request.when = writingTimeNow();

    modelling::MakeResult made = modelling::makeSounding(&*matrix, request);
    for (const std::string& n : made.notices) err << "mrs model: " << n << "\n";
    if (!made.error.empty()) {
        err << "mrs model: " << made.error << "\n";
        return 2;
    }
    for (const std::string& m : made.missingNoiseFiles) {
        err << "mrs model: noise file not read: " << m << "\n";
    }

    // The Make button keeps the paths of the session for the next start; the file is read
    // first, as the window does at its start, so that the data path of the session stays.
    modelling::ModelPaths paths;
    modelling::loadModelPaths(parameterFilePath(modelling::kModelParameterFileName), paths);
    paths.matrixPath = matrixPath;
    paths.modelPath = made.basePath + ".mod";
    if (!o.dataPath.empty()) paths.dataPath = o.dataPath;
    const bool pathsKept = modelling::saveModelPaths(
        parameterFilePath(modelling::kModelParameterFileName), paths, &problem);
    if (!pathsKept) err << "mrs model: could not write " << problem << "\n";

    out << formatC("%d pulse moments up to %.1f A-ms, f = %.2f Hz, %d samples per record, seed %u\n",
                   made.pulseCount, made.qmaxAms, matrix->larmorHz,
                   modelling::sampleLineCount(made.header), request.seed);
    out << "   k    q(A-ms)   |E1|(nV)   |E2|(nV)\n";
    for (std::size_t k = 0; k < made.q.size(); ++k) {
        out << formatC("%4zu %10.2f %10.2f %10.2f\n", k + 1, made.q[k],
                       std::abs(made.amplitudes.e1[k]), std::abs(made.amplitudes.e2[k]));
    }
    if (made.compared) {
        out << formatC("mean misfit to the data: FID1 %s nV, FID2 %s nV\n",
                       formatFloat(made.comparison.fid1, "0.00").c_str(),
                       formatFloat(made.comparison.fid2, "0.00").c_str());
    }
    if (!made.fileErrors.empty()) {
        err << "mrs model: " << fileErrorLine(made.fileErrors)
            << formatC("; %d of the %d files of the sounding written\n",
                       static_cast<int>(made.written.size()),
                       static_cast<int>(made.q.size()) + 3);
        return 1;
    }
    out << "written: " << made.basePath << ".mod, .eq, .inp and " << made.q.size()
        << " record files .01 ... .0" << made.q.size() << "\n";
    return pathsKept ? 0 : 1;
}

}  // namespace mrs::cli
