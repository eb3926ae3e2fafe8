#include "inversion/core/run_parameters.h"

#include <algorithm>
#include <climits>

#include "mrs/file_io.h"
#include "mrs/text_reader.h"

namespace mrs::inversion {
namespace {

// The path lines are read with a 512-character buffer: at most 511 characters remain.
constexpr std::size_t kPathLineLimit = 511;

int toInt(long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); }

}  // namespace

bool loadRunParameters(const std::string& path, RunParameters& p) {
    auto content = readWholeFile(path);
    if (!content) return false;
    TokenReader reader(std::move(*content));
    std::string line;
    if (reader.readLine(line)) p.matrixPath = line.substr(0, kPathLineLimit);
    if (reader.readLine(line)) p.dataPath = line.substr(0, kPathLineLimit);

    auto integer = [&reader](int& out) {
        long v;
        if (reader.nextLong(v)) out = toInt(v);
    };
    auto real = [&reader](double& out) {
        double v;
        if (reader.nextDouble(v)) out = v;
    };
    auto flag = [&reader](bool& out) {
        long v;
        if (reader.nextLong(v)) out = v != 0;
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
    return true;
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
