#include "mrs/inversion/decay_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mrs::inversion {
namespace {

// Constants with the digits the processing has always used.
constexpr float kTwoPiF = 6.28318f;
constexpr double kPi = 3.14159;
constexpr double kDegPerRad = 57.2958;

// Shortest records that can be fitted.
constexpr int kMinFitSamples = 20;

// Demodulated sum of the envelope by delta Hz: sum_k s_k exp(-i 2 pi delta (k - 1) dt),
// angle step and sums in single precision.
void demodulatedSum(std::span<const double> re, std::span<const double> im, double delta,
                    float dtS, float& sumRe, float& sumIm) {
    const float step = kTwoPiF * static_cast<float>(delta) * dtS;
    sumRe = 0.0f;
    sumIm = 0.0f;
    for (std::size_t k = 0; k < re.size(); ++k) {
        const double angle = static_cast<double>(step) * static_cast<double>(k);
        const double c = std::cos(angle), s = std::sin(angle);
        sumRe += static_cast<float>(re[k] * c + im[k] * s);
        sumIm += static_cast<float>(im[k] * c - re[k] * s);
    }
}

float power(std::span<const double> re, std::span<const double> im, double delta, float dtS) {
    float r, i;
    demodulatedSum(re, im, delta, dtS, r, i);
    return r * r + i * i;
}

// Correlation of s with exp(-(k - 1) dt / T), the model advanced by multiplication.
double modelCorrelation(std::span<const double> s, float dtMs, double T) {
    const double q = std::exp(-static_cast<double>(dtMs) / T);
    double m = 1.0, sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (double v : s) {
        sxy += v * m;
        sxx += v * v;
        syy += m * m;
        m *= q;
    }
    const double product = sxx * syy;
    const double denominator = (sxy == 0.0 || product == 0.0) ? 1.0 : std::sqrt(product);
    return sxy / denominator;
}

}  // namespace

FrequencyPhase estimateFrequencyPhase(std::span<double> re, std::span<double> im, double f0) {
    FrequencyPhase result{f0, 0.0};
    const std::size_t P = std::min(re.size(), im.size());
    if (P < static_cast<std::size_t>(kMinFitSamples) || !(f0 > 0.0)) return result;
    re = re.first(P);
    im = im.first(P);
    const std::vector<double> keptRe(re.begin(), re.end()), keptIm(im.begin(), im.end());
    const float dtS = 4.0f / static_cast<float>(f0);

    double delta = -16.0;
    float best = power(keptRe, keptIm, delta, dtS);
    for (int d = -12; d <= 16; d += 4) {
        const float p = power(keptRe, keptIm, d, dtS);
        if (p > best) {
            best = p;
            delta = d;
        }
    }
    for (double sigma = 2.2; sigma >= 0.01; sigma *= 0.5) {
        const float below = power(keptRe, keptIm, delta - sigma, dtS);
        const float above = power(keptRe, keptIm, delta + sigma, dtS);
        const float centre = power(keptRe, keptIm, delta, dtS);
        // Largest of (delta - sigma, delta, delta + sigma), the first on ties.
        double next = delta - sigma;
        float top = below;
        if (centre > top) {
            top = centre;
            next = delta;
        }
        if (above > top) next = delta + sigma;
        delta = next;
    }

    // Demodulate by the final offset, then rotate the summed phase to zero.
    const float step = kTwoPiF * static_cast<float>(delta) * dtS;
    float sumRe = 0.0f, sumIm = 0.0f;
    for (std::size_t k = 0; k < P; ++k) {
        const double angle = static_cast<double>(step) * static_cast<double>(k);
        const double c = std::cos(angle), s = std::sin(angle);
        re[k] = keptRe[k] * c + keptIm[k] * s;
        im[k] = keptIm[k] * c - keptRe[k] * s;
        sumRe += static_cast<float>(re[k]);
        sumIm += static_cast<float>(im[k]);
    }
    double phi = std::atan(static_cast<double>(sumIm) / (static_cast<double>(sumRe) + 0.001));
    if (sumRe < 0.0f) phi += kPi;
    const double c = std::cos(phi), s = std::sin(phi);
    for (std::size_t k = 0; k < P; ++k) {
        const double r = re[k], i = im[k];
        re[k] = r * c + i * s;
        im[k] = -r * s + i * c;
    }
    double degrees = phi * kDegPerRad;
    if (degrees > 180.0) degrees -= 360.0;
    if (degrees < -180.0) degrees += 360.0;
    result.frequencyHz = f0 - delta;
    result.phaseDeg = degrees;
    return result;
}

double correlation(std::span<const double> x, std::span<const double> y) {
    const std::size_t P = std::min(x.size(), y.size());
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (std::size_t k = 0; k < P; ++k) {
        sxy += x[k] * y[k];
        sxx += x[k] * x[k];
        syy += y[k] * y[k];
    }
    const double product = sxx * syy;
    const double denominator = (sxy == 0.0 || product == 0.0) ? 1.0 : std::sqrt(product);
    return sxy / denominator;
}

double fitDecay(std::span<const double> s, int n, double f0, double& t2StarMs,
                double minPerturbedMs, double minSteppedMs) {
    t2StarMs = 100.0;
    const int P = static_cast<int>(s.size());
    if (P < kMinFitSamples || n < kMinFitSamples || !(f0 > 0.0)) return 0.0;
    const float dtMs = 4000.0f / static_cast<float>(f0);

    // Gradient ascent of the correlation in T: a relative perturbation r gives the change
    // g of the correlation, and T moves by g (T^2 + 1e5), which scales the step with T.
    double T = 100.0, g = 1.0;
    for (int round = 0; std::abs(g) > 1e-6; ++round) {
        const double r = T > 200.0 ? 0.01 : 0.001;
        const double c0 = modelCorrelation(s, dtMs, T);
        T = std::max(T + T * r, minPerturbedMs);
        const double c1 = modelCorrelation(s, dtMs, T);
        g = c1 - c0;
        T = std::max(g * (T * T + 100000.0) + T - r * T, minSteppedMs);
        if (round > 80) g = 0.0;
    }

    // Amplitude by least squares for the final T.
    const double q = std::exp(-static_cast<double>(dtMs) / T);
    double m = 1.0, sxm = 0.0, smm = 0.0;
    for (double v : s) {
        sxm += v * m;
        smm += m * m;
        m *= q;
    }
    const double e0 = sxm / smm;
    if (sxm == 0.0 || !std::isfinite(T) || !std::isfinite(e0)) {
        t2StarMs = 100.0;
    } else if (T > 1000.0 || T <= 0.0) {
        t2StarMs = 1000.0;
    } else if (T < 20.0) {
        t2StarMs = 20.0;
    } else {
        t2StarMs = T;
    }
    return std::isfinite(e0) ? e0 : 0.0;
}

}  // namespace mrs::inversion
