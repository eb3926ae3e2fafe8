#include "mrs/inversion/run_parameters.h"

#include <algorithm>
#include <climits>

#include "mrs/file_io.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::inversion {
namespace {

// The path lines are read with a 512-character buffer: at most 511 characters remain.
constexpr std::size_t kPathLineLimit = 511;

int toInt(long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); }

}  // namespace

bool loadRunParameters(const std::string& path, RunParameters& p, std::string* problem) {
    if (problem) problem->clear();
    auto content = readWholeFile(path);
    if (!content) return false;
    if (looksBinary(*content)) {
        if (problem) *problem = path + ": not a parameter file (the file is not text)";
        return true;
    }
    TokenReader reader(std::move(*content));
    std::string line;
    int lines = 0;
    if (reader.readLine(line)) {
        p.matrixPath = line.substr(0, kPathLineLimit);
        ++lines;
    }
    if (reader.readLine(line)) {
        p.dataPath = line.substr(0, kPathLineLimit);
        ++lines;
    }

    int numbers = 0;
    std::string nonNumeric;
    auto token = [&](std::string& t) {
        if (!reader.next(t)) return false;
        ++numbers;
        if (nonNumeric.empty() && !isNumber(t)) nonNumeric = t;
        return true;
    };
    auto integer = [&](int& out) {
        std::string t;
        if (token(t)) out = toInt(toLong(t));
    };
    auto real = [&](double& out) {
        std::string t;
        if (token(t)) out = toDouble(t);
    };
    auto flag = [&](bool& out) {
        std::string t;
        if (token(t)) out = toLong(t) != 0;
    };
    integer(p.windowMs);
    integer(p.filterMode);
    real(p.bandHz);
    double tau = p.timeConstantMs;
    real(tau);
    p.timeConstantMs = static_cast<float>(tau);
    real(p.regularizationW);
    integer(p.layers);
    integer(p.reservedFlag);
    p.reservedFlag = 1;
    integer(p.fitToPage);
    flag(p.printHeader);
    flag(p.notchOn);
    real(p.notchFrequencyHz);
    integer(p.cpAutomatic);
    real(p.cp);
    integer(p.notchPasses);
    real(p.regularizationT1);
    if (problem) {
        if (lines < 2 || numbers < 15) {
            *problem = formatC("%s: the parameter file is incomplete: %d of 2 path lines and %d of "
                               "15 numbers",
                               path.c_str(), lines, numbers);
        } else if (!nonNumeric.empty()) {
            *problem = path + ": '" + nonNumeric + "' in the parameter file is not a number";
        }
    }
    return true;
}

std::optional<RunParameters> runParametersFromFile(const std::string& path, std::string* problem) {
    RunParameters p;
    std::string why;
    if (!loadRunParameters(path, p, &why)) {
        readWholeFile(path, &why);
        if (problem) *problem = "could not open " + why;
        return std::nullopt;
    }
    if (!why.empty()) {
        if (problem) *problem = why;
        return std::nullopt;
    }
    return p;
}

std::string formatRunParameters(const RunParameters& p) {
    std::string out = p.matrixPath.substr(0, kPathLineLimit) + "\n" +
                      p.dataPath.substr(0, kPathLineLimit) + "\n";
    appendC(out, "%5i  %2i  %4.2f  %6.2f  %8.2f  %3i  %2i %2i %2i %2i %4.1f %2i %3.2e %2i %8.2f\n",
            p.windowMs, p.filterMode, p.bandHz, static_cast<double>(p.timeConstantMs),
            p.regularizationW, p.layers, 1, p.fitToPage, p.printHeader ? 1 : 0,
            p.notchOn ? 1 : 0, p.notchFrequencyHz, p.cpAutomatic, p.cp, p.notchPasses,
            p.regularizationT1);
    return out;
}

bool saveRunParameters(const std::string& path, const RunParameters& p, std::string* error) {
    return writeFileAtomic(path, formatRunParameters(p), error);
}

int limitWindowMs(int windowMs) { return std::clamp(windowMs, kWindowMsMin, kWindowMsMax); }
double limitBandHz(double bandHz) {
    return bandHz < kBandHzMin ? kBandHzMin : (bandHz > kBandHzMax ? kBandHzMax : bandHz);
}
float limitTimeConstantMs(float tauMs) {
    constexpr float lo = kTimeConstantMsMin, hi = kTimeConstantMsMax;
    return tauMs < lo ? lo : (tauMs > hi ? hi : tauMs);
}
int limitLayers(int layers) { return std::clamp(layers, kLayersMin, kLayersMax); }
double limitNotchBandHz(double bandHz) { return bandHz > kNotchBandHzMax ? kNotchBandHzMax : bandHz; }

std::vector<std::string> applyRunLimits(RunParameters& p, ParameterSource source) {
    std::vector<std::string> lines;
    if (source == ParameterSource::File) {
        if (p.bandHz <= 0 && p.bandHz != -1) {
            lines.push_back(formatC("band %.2f Hz is taken as automatic (10 Hz), as the dialog "
                                    "shows it", p.bandHz));
            p.bandHz = -1;
        }
        if (p.timeConstantMs <= 0.0f && p.timeConstantMs != -1.0f) {
            lines.push_back(formatC("time constant %.2f ms is taken as automatic (15 ms), as the "
                                    "dialog shows it",
                                    static_cast<double>(p.timeConstantMs)));
            p.timeConstantMs = -1.0f;
        }
        if (p.layers < 1 && p.layers != -1) {
            lines.push_back(formatC("layers %d is taken as automatic (one layer per record), as "
                                    "the dialog shows it", p.layers));
            p.layers = -1;
        }
    }
    if (p.windowMs != -1 && limitWindowMs(p.windowMs) != p.windowMs) {
        lines.push_back(formatC("window %d ms is limited to %d ms", p.windowMs,
                                limitWindowMs(p.windowMs)));
        p.windowMs = limitWindowMs(p.windowMs);
    }
    if (p.bandHz != -1 && limitBandHz(p.bandHz) != p.bandHz) {
        lines.push_back(formatC("band %.2f Hz is limited to %.2f Hz", p.bandHz,
                                limitBandHz(p.bandHz)));
        p.bandHz = limitBandHz(p.bandHz);
    }
    if (p.timeConstantMs != -1.0f && limitTimeConstantMs(p.timeConstantMs) != p.timeConstantMs) {
        lines.push_back(formatC("time constant %.2f ms is limited to %.2f ms",
                                static_cast<double>(p.timeConstantMs),
                                static_cast<double>(limitTimeConstantMs(p.timeConstantMs))));
        p.timeConstantMs = limitTimeConstantMs(p.timeConstantMs);
    }
    if (p.layers != -1 && limitLayers(p.layers) != p.layers) {
        lines.push_back(formatC("layers %d is limited to %d", p.layers, limitLayers(p.layers)));
        p.layers = limitLayers(p.layers);
    }
    if (limitNotchBandHz(p.notchBandHz) != p.notchBandHz) {
        lines.push_back(formatC("notch band %.1f Hz is limited to %.1f Hz", p.notchBandHz,
                                limitNotchBandHz(p.notchBandHz)));
        p.notchBandHz = limitNotchBandHz(p.notchBandHz);
    }
    return lines;
}

void resolveAutomatic(RunParameters& p) {
    if (p.windowMs == -1) p.windowMs = 200;
    if (p.filterMode == 1 && p.bandHz < 0) p.bandHz = 10;
    if (p.filterMode != 1 && p.timeConstantMs < 0) p.timeConstantMs = 15;
}

ProcessingParameters processingParameters(const RunParameters& p) {
    ProcessingParameters q;
    q.windowMs = p.windowMs;
    q.filter = p.filterMode == 1 ? p.bandHz : -static_cast<double>(p.timeConstantMs);
    q.notchOn = p.notchOn;
    q.notchFrequencyHz = p.notchFrequencyHz == 60 ? 60.0 : 50.0;
    q.notchBandHz = std::min(p.notchBandHz, 3.0);
    q.notchPasses = p.notchPasses == 1 ? 1 : 3;
    return q;
}

}  // namespace mrs::inversion
