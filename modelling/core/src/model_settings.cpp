#include "mrs/modelling/model_settings.h"

#include <cmath>

#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::modelling {
namespace {

// Holds a grid value to [low, high] (grid units) and notes a change.
double hold(double value, double low, double high, const std::string& what,
            std::vector<std::string>* notices) {
    double held = value;
    if (held < low) held = low;
    if (held > high) held = high;
    if (held != value && notices) {
        notices->push_back(what + " " + shortestText(value) + " -> " + shortestText(held));
    }
    return held;
}

// A grid cell rewritten with two decimals and read back, as the model is then used.
double asGridText(double gridValue) { return toDouble(formatFloat(gridValue, "0.00")); }

// "0, or a..b": zero stays, any other value is brought into a..b.
int holdOrZero(int value, int low, int high, const char* name,
               std::vector<std::string>* notices) {
    if (value == 0) return 0;
    const int held = std::min(std::max(value, low), high);
    if (held != value && notices) {
        notices->push_back(std::string("timing ") + name + " " + std::to_string(value) +
                           " ms -> " + std::to_string(held));
    }
    return held;
}

int headerValue(double x) {
    const int v = truncToInt(x + 0.5);
    return 4 * (v / 4);
}

}  // namespace

void validateModel(WaterModel& model, double maxDepthM, std::vector<std::string>* notices) {
    for (std::size_t j = 0; j < model.layers.size(); ++j) {
        WaterLayer& l = model.layers[j];
        const std::string row = "layer " + std::to_string(j) + ": ";
        double top = hold(l.topM, 0.5, maxDepthM, row + "top (m)", notices);
        if (top < 0.5) top = 0.5;  // a matrix shallower than 0.5 m: the lower limit wins
        double bottom = hold(l.bottomM, 0.0, maxDepthM, row + "bottom (m)", notices);
        if (bottom <= top) {
            if (notices) {
                notices->push_back(row + "bottom " + shortestText(bottom) +
                                   " m not below the top " + shortestText(top) + " m -> " +
                                   shortestText(top + 0.1));
            }
            bottom = top + 0.1;
        }
        const double w = hold(100.0 * l.water, 0, 100, row + "w (%)", notices);
        const double t2 = hold(1000.0 * l.t2StarS, 10, 1000, row + "T2* (ms)", notices);
        const double df = hold(l.dfHz, -10, 10, row + "DF (Hz)", notices);
        const double t1 = hold(1000.0 * l.t1S, 50, 5000, row + "T1 (ms)", notices);
        l.topM = asGridText(top);
        l.bottomM = asGridText(bottom);
        l.water = asGridText(w) / 100.0;
        l.t2StarS = asGridText(t2) / 1000.0;
        l.dfHz = asGridText(df);
        l.t1S = asGridText(t1) / 1000.0;
    }
}

void validateTiming(SoundingTiming& t, std::vector<std::string>* notices) {
    using T = SoundingTiming;
    t[T::N] = holdOrZero(t[T::N], 140, 1040, "N", notices);
    const int p1 = std::min(std::max(t[T::P1], 10), 80);
    if (p1 != t[T::P1] && notices) {
        notices->push_back("timing P1 " + std::to_string(t[T::P1]) + " ms -> " +
                           std::to_string(p1));
    }
    t[T::P1] = p1;
    t[T::FID1] = holdOrZero(t[T::FID1], 140, 1040, "FID1", notices);
    t[T::D1] = holdOrZero(t[T::D1], 10, 5000, "D1", notices);
    t[T::P2] = holdOrZero(t[T::P2], 10, 80, "P2", notices);
    t[T::FID2] = holdOrZero(t[T::FID2], 140, 1040, "FID2", notices);
    t[T::D2] = holdOrZero(t[T::D2], 10, 5000, "D2", notices);
    t[T::SE] = holdOrZero(t[T::SE], 140, 1040, "SE", notices);
}

int limitPulseCount(int n) {
    if (n == 0) n = kMinPulseCount;
    return std::min(std::max(n, kMinPulseCount), kMaxPulseCount);
}

double limitQmax(double qmaxAms, double matrixQmaxAms) {
    if (qmaxAms == 0) qmaxAms = kDefaultQmaxAms;
    if (qmaxAms < kMinQmaxAms) qmaxAms = kMinQmaxAms;
    if (qmaxAms > matrixQmaxAms) qmaxAms = matrixQmaxAms;
    return qmaxAms;
}

RecordHeader headerFromTiming(const SoundingTiming& t, double larmorHz) {
    using T = SoundingTiming;
    const double dt = 4000.0 / larmorHz;
    RecordHeader h;
    h[0] = headerValue(t[T::N] / dt);
    h[1] = headerValue(14.0 * 16.0 / dt);
    h[2] = headerValue(t[T::P1] / dt);
    h[3] = headerValue(40.0 * 16.0 / dt);
    h[4] = headerValue(t[T::FID1] / dt);
    h[5] = headerValue(t[T::D1] * 16.0 / dt);
    h[6] = headerValue(t[T::P2] / dt);
    h[7] = headerValue(40.0 * 16.0 / dt);
    h[8] = headerValue(t[T::FID2] / dt);
    h[9] = headerValue(t[T::D2] * 16.0 / dt);
    h[10] = headerValue(t[T::SE] / dt);
    return h;
}

SoundingTiming timingFromHeader(const RecordHeader& h, double frequencyHz) {
    using T = SoundingTiming;
    const double dt = 4000.0 / frequencyHz;
    SoundingTiming t;
    t[T::N] = truncToInt(h[0] * dt);
    t[T::P1] = truncToInt(h[2] * dt);
    t[T::FID1] = truncToInt(h[4] * dt);
    t[T::D1] = truncToInt(dt * h[5] * 0.0625);
    t[T::P2] = truncToInt(h[6] * dt);
    t[T::FID2] = truncToInt(h[8] * dt);
    t[T::D2] = truncToInt(dt * h[9] * 0.0625);
    t[T::SE] = truncToInt(h[10] * dt);
    return t;
}

std::vector<double> pulseMoments(int n, double qmaxAms) {
    std::vector<double> q;
    if (n < 2) return q;
    const double c = (std::log(kFirstPulseMomentAms) - std::log(qmaxAms)) / (1.0 - n);
    const double f0 = std::log(qmaxAms) - n * c;
    for (int k = 1; k <= n; ++k) q.push_back(std::exp(c * k + f0));
    return q;
}

void acceptNoiseOptions(NoiseOptions& o, double matrixLarmorHz) {
    o[NoiseOptions::ManualFlag] = o.manualSignal() ? 1 : 0;
    if (o[NoiseOptions::ManualAmplitude] < 0.1) o[NoiseOptions::ManualAmplitude] = 1.0;
    if (o[NoiseOptions::ManualT2Ms] < 10) o[NoiseOptions::ManualT2Ms] = 10;
    o[NoiseOptions::FrequencyHz] = std::max(matrixLarmorHz, 500.0);
    o[NoiseOptions::NotchFlag] = o.notch() ? 1 : 0;
    o[NoiseOptions::NotchHz] = o[NoiseOptions::NotchHz] == 60 ? 60 : 50;
}

}  // namespace mrs::modelling

namespace mrs::modelling {

ModelFile exampleModelFile() {
    ModelFile f;
    f.pulseCount = 24;
    f.qmaxAms = 10000;
    f.noisePath = "c:\\";
    f.model.layers = {
        {5.0, 12.0, 0.15, 0.150, 0.0, 0.400},
        {25.0, 45.0, 0.30, 0.300, 0.0, 0.700},
    };
    f.comment = "two aquifers: fine sand 5-12 m, gravel 25-45 m";
    return f;
}

}  // namespace mrs::modelling
