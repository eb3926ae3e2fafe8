#include "mrs/modelling/synthesis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "mrs/modelling/model_settings.h"
#include "mrs/file_io.h"
#include "mrs/notch_filter.h"
#include "mrs/paths.h"
#include "mrs/results_file.h"
#include "mrs/text_format.h"

namespace mrs::modelling {
namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kPi = 3.14159265358979323846;
// Inverse of the reader's scaling of uncalibrated currents (15/16 x 150/4096), so that the
// pulse moment integrated from the written currents is q again.
constexpr double kCurrentFactor = 1.0666666666666666667 * 27.30666666666666842;
// Notch of synthetic records: three passes over +-3 Hz around each harmonic.
constexpr double kNotchBandHz = 3.0;
constexpr int kNotchPasses = 3;

using Column = std::vector<double>;

void notchSignal(Column& re, Column& im, int samples, double f0, double lineHz) {
    const auto n = static_cast<std::size_t>(std::clamp(samples, 0, static_cast<int>(re.size())));
    if (n == 0) return;
    for (int pass = 0; pass < kNotchPasses; ++pass) {
        notchFilter(std::span<double>(re.data(), n), std::span<double>(im.data(), n), f0, lineHz,
                    kNotchBandHz);
    }
}

// Wrapped into (-pi, pi].
double wrappedAngle(std::complex<double> g) {
    double phi = std::arg(g);
    if (phi <= -kPi) phi += kTwoPi;
    return phi;
}

// The modelled envelopes of FID1 and FID2 of pulse moment k at the S sample times.
void modelEnvelopes(const SynthesisInput& in, int k, double dtMs, SyntheticRecord& rec) {
    const int rows = rec.sampleLines();
    if (in.manualSignal) {
        const NoiseOptions& o = in.options;
        const double e = o[NoiseOptions::ManualAmplitude];
        const double t2 = o[NoiseOptions::ManualT2Ms] / 1000.0;
        const double phase = o[NoiseOptions::ManualPhaseDeg] * 0.017453277777777776;
        const double df = o[NoiseOptions::ManualDfHz];
        for (int m = 0; m < rows; ++m) {
            const double t = m * dtMs / 1000.0;
            const std::complex<double> v = std::polar(e * std::exp(-t / t2), phase - kTwoPi * df * t);
            const auto i = static_cast<std::size_t>(m);
            rec.columns[kFid1Re][i] = rec.columns[kFid2Re][i] = v.real();
            rec.columns[kFid1Im][i] = rec.columns[kFid2Im][i] = v.imag();
        }
        return;
    }
    for (int l = 0; l < in.kernel->layers; ++l) {
        const WaterLayer& layer = in.model->layers[static_cast<std::size_t>(l)];
        const std::complex<double> g = in.kernel->at(k, l);
        const double a = std::abs(g);
        if (a == 0) continue;
        const double phi = wrappedAngle(g);
        const LayerFactors f = layerFactors(layer, in.header, in.larmorHz);
        for (int m = 0; m < rows; ++m) {
            const double t = m * dtMs / 1000.0;
            const double decay = a * std::exp(-t / layer.t2StarS);
            const double turn = phi - kTwoPi * layer.dfHz * t;
            // FID2 starts in opposite phase to FID1 (the second pulse follows a 90 degree one).
            const std::complex<double> v1 = std::polar(decay * f.h, turn);
            const std::complex<double> v2 = std::polar(decay * f.j * (1.0 - f.i), turn + kPi);
            const auto i = static_cast<std::size_t>(m);
            rec.columns[kFid1Re][i] += v1.real();
            rec.columns[kFid1Im][i] += v1.imag();
            rec.columns[kFid2Re][i] += v2.real();
            rec.columns[kFid2Im][i] += v2.imag();
        }
    }
}

void addRandomNoise(SyntheticRecord& rec, double b, NoiseSource& noise) {
    const auto rows = static_cast<std::size_t>(rec.sampleLines());
    for (std::size_t m = 0; m < rows; ++m) {
        rec.columns[kFid1Re][m] += noise.draw(b);
        rec.columns[kFid1Im][m] += noise.draw(b);
        rec.columns[kFid2Re][m] += noise.draw(b);
        rec.columns[kFid2Im][m] += noise.draw(b);
    }
    for (std::size_t m = 0; m < rows; ++m) {
        rec.columns[kNoiseRe][m] = noise.draw(b);
        rec.columns[kNoiseIm][m] = noise.draw(b);
    }
}

void addCurrents(SyntheticRecord& rec, double q, double dtMs) {
    const RecordHeader& h = rec.header;
    const auto rows = rec.sampleLines();
    for (int pulse = 0; pulse < 2; ++pulse) {
        const int samples = pulse == 0 ? h[2] : h[6];
        if (samples <= 0) continue;
        const double current = q / (dtMs * samples) * kCurrentFactor;
        Column& column = rec.columns[pulse == 0 ? kPulse1Re : kPulse2Re];
        for (int m = 0; m < std::min(samples, rows); ++m) column[static_cast<std::size_t>(m)] = current;
    }
}

// Noise recorded in the field, averaged over the files P<j>.0<k> and scaled by a.
void addFileNoise(const SynthesisInput& in, int k, SyntheticRecord& rec,
                  std::vector<std::string>& missing) {
    const int rows = rec.sampleLines();
    const int files = std::clamp(in.fileCount, 1, kMaxNoiseFiles);
    const std::string prefix =
        in.noisePath.size() >= 4 ? in.noisePath.substr(0, in.noisePath.size() - 4) : std::string();
    const int targets[6] = {kNoiseRe, kNoiseIm, kFid1Re, kFid1Im, kFid2Re, kFid2Im};
    std::array<Column, 6> sum;
    for (Column& c : sum) c.assign(static_cast<std::size_t>(rows), 0.0);
    const double lineHz = in.options[NoiseOptions::NotchHz] == 60 ? 60.0 : 50.0;
    for (int j = 1; j <= files; ++j) {
        const std::string base = prefix + std::to_string(j);
        RecordReadContext context{rows, sampleIntervalMs(rec.frequencyHz), false};
        RecordHeader header = in.header;
        RawRecord raw;
        std::string problem;
        if (prefix.empty() ||
            !readRecord(base, RawFormat::DotZero, k + 1, context, header, raw, &problem)) {
            std::string name = recordFileName(base, RawFormat::DotZero, k + 1);
            missing.push_back(problem.empty() ? name : problem);
            continue;
        }
        // Noise, FID1, FID2 of the file: columns 0/1, 2/3, 4/5 of the reader.
        if (in.notch) {
            notchSignal(raw.columns[0], raw.columns[1], in.header[0] - 1, rec.frequencyHz, lineHz);
            notchSignal(raw.columns[2], raw.columns[3], in.header[4] - 1, rec.frequencyHz, lineHz);
            notchSignal(raw.columns[4], raw.columns[5], in.header[8] - 1, rec.frequencyHz, lineHz);
        }
        const auto usable = std::min(static_cast<std::size_t>(rows), raw.columns[0].size());
        for (std::size_t c = 0; c < 6; ++c) {
            for (std::size_t m = 0; m < usable; ++m) sum[c][m] += in.attenuation * raw.columns[c][m];
        }
    }
    // Divided by the files announced, also when fewer were found.
    for (std::size_t c = 0; c < 6; ++c) {
        Column& target = rec.columns[static_cast<std::size_t>(targets[c])];
        for (std::size_t m = 0; m < static_cast<std::size_t>(rows); ++m) target[m] += sum[c][m] / files;
    }
}

}  // namespace

std::uint32_t NoiseSource::clockSeed() {
    return static_cast<std::uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count() & 0xffffffffu);
}

int sampleLineCount(const RecordHeader& h) {
    return std::max({h[0], h[2], h[4], h[6], h[8], h[10], 0});
}

SynthesisOutput synthesizeRecords(const SynthesisInput& in, NoiseSource& noise) {
    SynthesisOutput out;
    const int rows = sampleLineCount(in.header);
    if (rows > kMaxSignalSamples) {
        out.error = "records of " + std::to_string(rows) + " samples are longer than the " +
                    std::to_string(kMaxSignalSamples) + " a record file may hold";
        return out;
    }
    const double frequency =
        in.manualSignal ? in.options[NoiseOptions::FrequencyHz] : in.larmorHz;
    const double dtMs = 4000.0 / frequency;
    const double lineHz = in.options[NoiseOptions::NotchHz] == 60 ? 60.0 : 50.0;
    for (int k = 0; k < static_cast<int>(in.q.size()); ++k) {
        SyntheticRecord rec;
        rec.frequencyHz = frequency;
        rec.loopType = in.loopType;
        rec.header = in.header;
        rec.dtMs = dtMs;
        rec.resize(rows);
        modelEnvelopes(in, k, dtMs, rec);
        addRandomNoise(rec, in.randomAmplitudeNv, noise);
        addCurrents(rec, in.q[static_cast<std::size_t>(k)], dtMs);
        if (in.notch) {
            notchSignal(rec.columns[kNoiseRe], rec.columns[kNoiseIm], in.header[0] - 1, frequency, lineHz);
            notchSignal(rec.columns[kFid1Re], rec.columns[kFid1Im], in.header[4] - 1, frequency, lineHz);
            notchSignal(rec.columns[kFid2Re], rec.columns[kFid2Im], in.header[8] - 1, frequency, lineHz);
        }
        if (in.attenuation != 0) addFileNoise(in, k, rec, out.missingNoiseFiles);
        out.records.push_back(std::move(rec));
    }
    return out;
}

double phaseDegrees(std::complex<double> value) {
    return wrappedAngle(value) * 180.0 / 3.14159;
}

std::string formatAmplitudeTable(const std::vector<double>& q, const Amplitudes& a) {
    std::string out;
    for (std::size_t k = 0; k < q.size() && k < a.e1.size(); ++k) {
        const std::complex<double> e1 = a.e1[k], e2 = a.e2[k];
        appendC(out, "%6.2f %6.2f %6.2f %6.2f %4.2f %6.2f %6.2f %6.2f %4.2f\n", q[k], e1.real(),
                e1.imag(), std::abs(e1), phaseDegrees(e1), e2.real(), e2.imag(), std::abs(e2),
                phaseDegrees(e2));
    }
    return out;
}

void deleteOldRecords(const std::string& basePath, std::vector<std::string>* errors) {
    namespace fs = std::filesystem;
    for (int j = 0; j <= kMaxRecordNumber; ++j) {
        for (const char* infix : {".0", ".f"}) {
            const fs::path path = basePath + infix + std::to_string(j);
            std::error_code ec;
            const fs::file_status s = fs::symlink_status(path, ec);
            if (ec || !(fs::is_regular_file(s) || fs::is_symlink(s))) continue;
            if (!fs::remove(path, ec) && ec && errors) {
                errors->push_back("could not delete " + path.string() + ": " + ec.message());
            }
        }
    }
}

ExistingDataSet existingDataSet(const std::string& basePath) {
    namespace fs = std::filesystem;
    const auto there = [](const std::string& path) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(path, ec));
    };
    ExistingDataSet set;
    for (int j = 0; j <= kMaxRecordNumber; ++j) {
        if (there(basePath + ".0" + std::to_string(j))) ++set.records;
    }
    set.modelFile = there(basePath + ".mod");
    set.soundingFile = there(basePath + ".inp");
    return set;
}

Amplitudes modelAmplitudes(const KernelMatrix& matrix, const WaterModel& model,
                           const std::vector<double>& q, const RecordHeader& header) {
    const LayerKernel kernel = layerKernel(matrix, model, q);
    return forwardModel(model, kernel, header, matrix.larmorHz);
}

MakeResult makeSounding(const KernelMatrix* matrix, const MakeRequest& request) {
    MakeResult result;
    if (!matrix || matrix->larmorHz == 1) {
        result.error = kNoMatrixMessage;
        return result;
    }
    const double larmorHz = matrix->larmorHz;
    if (!(larmorHz > 0) || !std::isfinite(larmorHz)) {
        result.error = "the matrix gives no usable Larmor frequency (" + shortestText(larmorHz) + " Hz)";
        return result;
    }
    // The model file keeps the options as the noise dialog accepts them (the matrix's
    // frequency, at least the smallest manual amplitude and T2*), with or without "Add
    // Noise", so that the window and `mrs model` write the same model file. Without "Add
    // Noise" the manual signal is off and the other settings are kept but not used.
    NoiseSettings noise = request.noise;
    acceptNoiseOptions(noise.options, larmorHz);
    if (!noise.addNoise) noise.options[NoiseOptions::ManualFlag] = 0;

    ModelFile file = request.settings;
    if (request.data) {
        if (request.data->records() < 1) {
            result.error = "the data set holds no pulse moments";
            return result;
        }
        file.pulseCount = request.data->records();
        file.qmaxAms = request.data->qmaxAms();
        file.timing = timingFromHeader(request.data->header, request.data->f0Hz);
    } else {
        file.pulseCount = limitPulseCount(file.pulseCount);
        file.qmaxAms = limitQmax(file.qmaxAms, matrix->qmaxAms());
    }
    validateTiming(file.timing, &result.notices);
    file.noiseOptions = noise.options;
    file.randomNoise = noise.randomNoise;
    file.randomAmplitudeNv = noise.randomAmplitudeNv;
    file.fileNoise = noise.fileNoise;
    file.attenuation = noise.attenuation;
    file.noisePath = noise.noisePath;

    // Refusals, before any file is touched.
    if (std::string problem = modelFileProblem(file); !problem.empty()) {
        result.error = problem;
        return result;
    }
    const int layers = static_cast<int>(file.model.layers.size());
    if (std::string problem = layerKernelProblem(file.pulseCount, layers); !problem.empty()) {
        result.error = problem;
        return result;
    }
    result.header = headerFromTiming(file.timing, larmorHz);
    if (sampleLineCount(result.header) > kMaxSignalSamples) {
        result.error = "records of " + std::to_string(sampleLineCount(result.header)) +
                       " samples are longer than the " + std::to_string(kMaxSignalSamples) +
                       " a record file may hold";
        return result;
    }

    const std::string base = basePath(request.modelPath);
    result.basePath = base;
    removeStaleTemporariesOfBase(base);  // left by a run that was killed
    // The whole data set is one set of files: written beside the old one, then switched in
    // one go with the old records it no longer has, so that a run that is stopped (or a file
    // that cannot be written) leaves the previous data set whole.
    FileSet set;
    set.setManifest(setManifestPath(base));
    std::vector<std::string> order;
    const auto write = [&](const std::string& path, const std::string& text) {
        set.add(path, text);
        order.push_back(path);
    };
    write(base + ".mod", formatModelFile(file));

    WaterModel model = file.model;
    validateModel(model, matrix->maxDepthM(), &result.notices);
    result.model = model;
    result.timing = file.timing;
    result.pulseCount = file.pulseCount;
    result.qmaxAms = file.qmaxAms;
    result.q = request.data ? request.data->q1 : pulseMoments(file.pulseCount, file.qmaxAms);

    const LayerKernel kernel = layerKernel(*matrix, model, result.q);
    result.amplitudes = forwardModel(model, kernel, result.header, larmorHz);

    SynthesisInput in;
    in.model = &model;
    in.kernel = &kernel;
    in.q = result.q;
    in.header = result.header;
    in.larmorHz = larmorHz;
    in.loopType = matrix->loopType;
    in.options = noise.options;
    in.manualSignal = noise.addNoise && noise.options.manualSignal();
    in.notch = noise.addNoise && noise.options.notch();
    in.randomAmplitudeNv = noise.addNoise && noise.randomNoise ? noise.randomAmplitudeNv : 0.0;
    in.attenuation = noise.addNoise && noise.fileNoise ? noise.attenuation : 0.0;
    in.noisePath = noise.noisePath;
    in.fileCount = noise.fileCount;
    NoiseSource source(request.seed);
    SynthesisOutput synthesis = synthesizeRecords(in, source);
    result.missingNoiseFiles = synthesis.missingNoiseFiles;

    write(base + ".eq", formatAmplitudeTable(result.q, result.amplitudes));
    std::vector<SoundingFileRow> rows;
    const double frequency = in.manualSignal ? noise.options[NoiseOptions::FrequencyHz] : larmorHz;
    if (in.notch) {
        const double lineHz = noise.options[NoiseOptions::NotchHz] == 60 ? 60.0 : 50.0;
        for (std::string& w : notchHarmonicWarnings(frequency, lineHz, kNotchBandHz)) {
            result.notices.push_back(std::move(w));
        }
    }
    for (std::size_t k = 0; k < result.q.size(); ++k) {
        SoundingFileRow row;
        row.k = static_cast<int>(k + 1);
        row.qAms = result.q[k];
        row.frequencyHz = frequency;
        if (in.manualSignal) {
            row.e0Nv = noise.options[NoiseOptions::ManualAmplitude];
            row.phaseDeg = noise.options[NoiseOptions::ManualPhaseDeg];
        } else {
            row.e0Nv = std::abs(result.amplitudes.e1[k]);
            row.phaseDeg = phaseDegrees(result.amplitudes.e1[k]);
        }
        rows.push_back(row);
    }
    write(base + ".inp",
          formatSyntheticSounding("Model: " + file.comment,
                                  syntheticLoopLine(matrix->loopType, matrix->loopSizeM, request.when),
                                  matrix->loopType, rows));
    for (std::size_t k = 0; k < synthesis.records.size(); ++k) {
        const int number = static_cast<int>(k + 1);
        write(recordFileName(base, RawFormat::DotZero, number),
              formatSyntheticRecord(synthesis.records[k]));
    }

    // The records the new set does not have, and the processed signals of the old one.
    for (int j = 0; j <= kMaxRecordNumber; ++j) {
        if (j < 1 || j > static_cast<int>(synthesis.records.size())) set.removeWithSet(base + ".0" + std::to_string(j));
        set.removeWithSet(base + ".f" + std::to_string(j));
    }
    if (set.commit(&result.fileErrors)) result.written = order;

    if (request.data) {
        result.compared = true;
        result.comparison = compareWithData(result.amplitudes, *request.data);
    }
    return result;
}

}  // namespace mrs::modelling
