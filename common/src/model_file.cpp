#include "mrs/model_file.h"

#include <algorithm>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs {
namespace {

int flag(bool on) { return on ? 1 : 0; }

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string layerCountProblem(long count) {
    if (count < 0) return "model file gives a negative layer count (" + std::to_string(count) + ")";
    if (count > kModelFileLayers) {
        return "model file announces " + std::to_string(count) +
               " layers; a model file holds at most " + std::to_string(kModelFileLayers);
    }
    return {};
}

// The layer lines, the noise path and the comment line, the same in both layouts apart from
// the units of the layer values (per cent and ms in the converter layout).
bool readTail(TokenReader& in, long layerCount, ModelFile& file, std::string* error) {
    const bool converter = file.layout == ModelLayout::Converter;
    file.model.layers.clear();
    for (long j = 0; j < layerCount; ++j) {
        double v[6];
        for (double& x : v) {
            if (!in.nextDouble(x)) {
                return fail(error, "model file ends in layer line " + std::to_string(j + 1) +
                                       " of " + std::to_string(layerCount));
            }
        }
        WaterLayer l{v[0], v[1], v[2], v[3], v[4], v[5]};
        if (converter) {
            l.water /= 100.0;
            l.t2StarS /= 1000.0;
            l.t1S /= 1000.0;
        }
        file.model.layers.push_back(l);
    }
    if (layerCount > 0) in.skipLine();
    in.readLine(file.noisePath);
    std::string first;
    file.comment.clear();
    if (in.next(first)) {
        in.readLine(file.comment);
        // "Model : text" of the converter: the colon stands apart from the word.
        if (converter && file.comment.rfind(" :", 0) == 0) file.comment.erase(0, 2);
    }
    return true;
}

}  // namespace

void appendModelLayerLine(std::string& out, double top, double bottom, double water, double t2,
                          double df, double t1, bool trailingBlank) {
    appendC(out, "%4.1f %4.1f %3.4f %3.4f %3.3f %3.4f", top, bottom, water, t2, df, t1);
    out += trailingBlank ? " \n" : "\n";
}

std::string modelFileProblem(const ModelFile& file) {
    return layerCountProblem(static_cast<long>(file.model.layers.size()));
}

std::string formatModelFile(const ModelFile& file) {
    std::string out;
    for (int t : file.timing.ms) appendC(out, "%5i ", t);
    out += "\n";
    const NoiseOptions& o = file.noiseOptions;
    appendC(out, "%2i %6.2f %6.2f %4.1f %6.2f %7.2f %2i %6.2f\n",
            truncToInt(o[NoiseOptions::ManualFlag]), o[NoiseOptions::ManualAmplitude],
            o[NoiseOptions::ManualT2Ms], o[NoiseOptions::ManualPhaseDeg],
            o[NoiseOptions::ManualDfHz], o[NoiseOptions::FrequencyHz],
            truncToInt(o[NoiseOptions::NotchFlag]), o[NoiseOptions::NotchHz]);
    const std::size_t layers = std::min<std::size_t>(file.model.layers.size(), kModelFileLayers);
    appendC(out, "%2i %2i %8.1f %2i %8.2f %2i %8.5f\n", static_cast<int>(layers),
            file.pulseCount, file.qmaxAms, flag(file.randomNoise), file.randomAmplitudeNv,
            flag(file.fileNoise), file.attenuation);
    for (std::size_t j = 0; j < layers; ++j) {
        const WaterLayer& l = file.model.layers[j];
        // A layer turned upside down keeps its top and becomes 0.1 m thick.
        const double bottom = l.topM > l.bottomM ? l.topM + 0.1 : l.bottomM;
        appendModelLayerLine(out, l.topM, bottom, l.water, l.t2StarS, l.dfHz, l.t1S, false);
    }
    out += file.noisePath + "\n";
    out += "Model: " + file.comment + "\n";
    return out;
}

std::string formatConverterModelFile(const ModelFile& file) {
    std::string out;
    for (int h : file.header.h) appendC(out, "%5i ", h);
    out += "\n";
    out += "   0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";
    const std::size_t layers = std::min<std::size_t>(file.model.layers.size(), kModelFileLayers);
    appendC(out, " %4.2f  %4.2f  %4.2f  %6.2f   0.00     0.00     0.00 0.000210  0\n",
            static_cast<double>(layers), static_cast<double>(file.pulseCount), file.qminAms,
            file.qmaxAms);
    for (std::size_t j = 0; j < layers; ++j) {
        const WaterLayer& l = file.model.layers[j];
        appendModelLayerLine(out, l.topM, l.bottomM, 100.0 * l.water, 1000.0 * l.t2StarS, l.dfHz,
                             1000.0 * l.t1S, true);
    }
    out += file.noisePath + "\n";
    out += "Model : " + file.comment + "\n";
    return out;
}

std::string formatClassicConverterModelFile(const ModelFile& file) {
    std::string out;
    for (int t : file.timing.ms) appendC(out, " %4i", t);
    out += "\n";
    out += "   0   0.00   0.00  0.0   0.00    0.00  0   0.00\n";
    const std::size_t layers = std::min<std::size_t>(file.model.layers.size(), kModelFileLayers);
    appendC(out, " %3i  %3i  %6.1f  0     0.00  0  0.00000\n", static_cast<int>(layers),
            file.pulseCount, file.qmaxAms);
    for (std::size_t j = 0; j < layers; ++j) {
        const WaterLayer& l = file.model.layers[j];
        appendModelLayerLine(out, l.topM, l.bottomM, l.water, l.t2StarS, l.dfHz, l.t1S, true);
    }
    out += file.noisePath + "\n";
    out += "Model: " + file.comment + "\n";
    return out;
}

bool writeModelFile(const std::string& path, const ModelFile& file, std::string* error,
                    ModelLayout layout) {
    if (std::string problem = modelFileProblem(file); !problem.empty()) {
        return fail(error, path + ": " + problem);
    }
    const std::string text = layout == ModelLayout::Converter ? formatConverterModelFile(file)
                                                                : formatModelFile(file);
    return writeFileAtomic(path, text, error);
}

std::optional<ModelFile> parseModelFile(const std::string& text, std::string* error) {
    if (looksBinary(text)) {
        fail(error, "model file is not a text file");
        return std::nullopt;
    }
    TokenReader in(text);
    std::string line1;
    if (!in.readLine(line1)) {
        fail(error, "model file is empty");
        return std::nullopt;
    }
    std::string tokens[12];
    const std::size_t count = splitTokens(line1, tokens, 12);
    ModelFile file;
    // Every number of a model file enters the computation: one that is not finite refuses it.
    for (std::size_t i = 0; i < count; ++i) {
        if (isNonFiniteToken(tokens[i])) {
            fail(error, nonFiniteText("model file", 1, tokens[i]));
            return std::nullopt;
        }
    }
    if (count >= 11) {
        file.layout = ModelLayout::Converter;
        for (std::size_t i = 0; i < 11; ++i) file.header.h[i] = truncToInt(toDouble(tokens[i]));
    } else if (count == 8) {
        for (std::size_t i = 0; i < 8; ++i) file.timing.ms[i] = truncToInt(toDouble(tokens[i]));
    } else {
        fail(error, "model file line 1 holds " + std::to_string(count) +
                        " values; a model file begins with 8 timing values (or 11 header values)");
        return std::nullopt;
    }

    double line2[8];
    for (double& x : line2) {
        if (!in.nextDouble(x)) {
            fail(error, "model file ends in line 2");
            return std::nullopt;
        }
    }
    if (file.layout == ModelLayout::Modelling) {
        for (std::size_t i = 0; i < 8; ++i) file.noiseOptions.v[i] = line2[i];
    }

    long layerCount = 0;
    bool ok = true;
    if (file.layout == ModelLayout::Modelling) {
        long n = 0, randomFlag = 0, fileFlag = 0;
        ok = in.nextLong(layerCount) && in.nextLong(n) && in.nextDouble(file.qmaxAms) &&
             in.nextLong(randomFlag) && in.nextDouble(file.randomAmplitudeNv) &&
             in.nextLong(fileFlag) && in.nextDouble(file.attenuation);
        file.pulseCount = static_cast<int>(std::clamp(n, -1000000L, 1000000L));
        file.randomNoise = randomFlag != 0;
        file.fileNoise = fileFlag != 0;
    } else {
        double layers = 0, n = 0;
        ok = in.nextDouble(layers) && in.nextDouble(n) && in.nextDouble(file.qminAms) &&
             in.nextDouble(file.qmaxAms);
        layerCount = truncToInt(layers);
        file.pulseCount = truncToInt(n);
    }
    if (!ok) {
        fail(error, "model file ends in line 3");
        return std::nullopt;
    }
    in.skipLine();  // the converter's line 3 carries five more values of its own
    if (std::string problem = layerCountProblem(layerCount); !problem.empty()) {
        fail(error, problem);
        return std::nullopt;
    }
    if (!readTail(in, layerCount, file, error)) return std::nullopt;
    if (in.nonFiniteCount() > 0) {
        fail(error, in.nonFiniteProblem("model file"));
        return std::nullopt;
    }
    return file;
}

std::optional<ModelFile> readModelFile(const std::string& path, std::string* error) {
    std::optional<std::string> text = readWholeFile(path, error, 1u << 20);
    if (!text) return std::nullopt;
    std::string problem;
    std::optional<ModelFile> file = parseModelFile(*text, &problem);
    if (!file) fail(error, path + ": " + problem);
    return file;
}

}  // namespace mrs
