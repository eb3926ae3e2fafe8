#include "mrs/notch_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs {
namespace {

using Complex = std::complex<double>;

// The instrument software writes 2 pi and pi with these digits; the phase of each
// subtracted harmonic is built from them.
constexpr double kTwoPi = 6.28318;
constexpr double kPi = 3.14159;

// The widest search the programs allow (3 Hz either side of a harmonic).
constexpr int kMaxSearchSteps = 40;

// (1/m) sum_k s_k exp(+i 2 pi o (k - 1) dt), with the phasor advanced by multiplication.
Complex projection(std::span<const double> re, std::span<const double> im, double offsetHz,
                   double dtS) {
    const Complex step = std::polar(1.0, kTwoPi * offsetHz * dtS);
    Complex phasor(1.0, 0.0), sum(0.0, 0.0);
    for (std::size_t k = 0; k < re.size(); ++k) {
        sum += Complex(re[k], im[k]) * phasor;
        phasor *= step;
    }
    return sum / static_cast<double>(re.size());
}

// Four-quadrant angle in [0, 2 pi) written with the constants above.
double phaseAngle(Complex c) {
    if (c.real() == 0.0) return c.imag() >= 0.0 ? 0.5 * kPi : 1.5 * kPi;
    double psi = std::atan(c.imag() / c.real());
    if (c.real() < 0.0) return psi + kPi;
    if (psi < 0.0) return psi + kTwoPi;
    return psi;
}

}  // namespace

void notchFilter(std::span<double> re, std::span<double> im, double f0, double lineHz,
                 double bandHz) {
    const std::size_t m = std::min(re.size(), im.size());
    if (m == 0 || !(f0 > 0.0) || !(lineHz > 0.0)) return;
    re = re.first(m);
    im = im.first(m);
    const double dtS = 4.0 / f0;

    const int steps = std::clamp(truncToInt(bandHz / kNotchSearchStepHz), 0, kMaxSearchSteps);
    const int candidates = 2 * steps + 1;
    const double h = std::trunc(f0 / lineHz + 0.5);
    const double firstOffset = (h - 1.0) * lineHz - f0;

    Complex kept[3];
    double keptOffset[3];
    for (int harmonic = 0; harmonic < 3; ++harmonic) {
        const double nominal = firstOffset + harmonic * lineHz;
        const float start =
            static_cast<float>(nominal - (candidates - 1) * 0.5 * kNotchSearchStepHz);
        double bestPower = -1.0;
        for (int j = 0; j < candidates; ++j) {
            const double offset = static_cast<double>(start) + j * kNotchSearchStepHz;
            const Complex c = projection(re, im, offset, dtS);
            const double power = std::norm(c);
            if (power > bestPower) {
                bestPower = power;
                kept[harmonic] = c;
                keptOffset[harmonic] = offset;
            }
        }
    }

    for (int harmonic = 0; harmonic < 3; ++harmonic) {
        const double amplitude = std::abs(kept[harmonic]);
        const double psi = phaseAngle(kept[harmonic]);
        // amplitude * exp(i (psi - 2 pi o (k - 1) dt)), advanced by multiplication.
        const Complex step = std::polar(1.0, -kTwoPi * keptOffset[harmonic] * dtS);
        Complex value = std::polar(amplitude, psi);
        for (std::size_t k = 0; k < m; ++k) {
            re[k] -= value.real();
            im[k] -= value.imag();
            value *= step;
        }
    }
}

std::vector<std::string> notchHarmonicWarnings(double f0, double lineHz, double bandHz) {
    std::vector<std::string> lines;
    if (!(f0 > 0.0) || !(lineHz > 0.0) || !std::isfinite(f0)) return lines;
    const double h = std::trunc(f0 / lineHz + 0.5);
    const double reach = std::max(bandHz, 0.0) + kNotchSignalMarginHz;
    for (double harmonic = h - 1.0; harmonic <= h + 1.0; harmonic += 1.0) {
        const double frequency = harmonic * lineHz;
        const double distance = std::fabs(frequency - f0);
        if (distance > reach) continue;
        lines.push_back(formatC("notch: the harmonic at %.0f Hz (%.0f x %.0f Hz) lies %.1f Hz from "
                                "the signal at %.2f Hz, within the notch band %.1f Hz + %.0f Hz: "
                                "the notch removes part of the signal and the fitted values are "
                                "not reliable",
                                frequency, harmonic, lineHz, distance, f0, bandHz,
                                kNotchSignalMarginHz));
    }
    return lines;
}

}  // namespace mrs
