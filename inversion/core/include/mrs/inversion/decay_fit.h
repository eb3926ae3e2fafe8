// Frequency, phase and decay of a free-induction decay.
//
// An FID envelope relative to the reference frequency f0 is modelled as
//   s(t) = e0 exp(-t / T2*) exp(i (2 pi delta t + phi)),
// whose absolute frequency is f0 - delta (the envelope convention of the instrument).
// estimateFrequencyPhase finds delta and phi by maximising the power of the demodulated
// sum and leaves the envelope demodulated and rotated, so that its real part is the decay
// e0 exp(-t / T2*); fitDecay then fits T2* by maximising the correlation of that real part
// with exp(-t / T) and takes e0 by least squares.
#pragma once

#include <span>

namespace mrs::inversion {

struct FrequencyPhase {
    double frequencyHz = 0;  // f0 - delta
    double phaseDeg = 0;     // -180..180
};

// re, im: samples s[1..P] (P = size, equal sizes), sampled every 4 / f0 s. For P >= 20 the
// offset is searched over -16..16 Hz in steps of 4 Hz, then refined by a search whose step
// starts at 2.2 Hz and halves while it is at least 0.01 Hz (last step 0.0171875 Hz, so the
// offset is found to about 0.02 Hz); re and im are left demodulated and rotated by -phi.
// For P < 20 the result is (f0, 0) and the samples are not changed.
FrequencyPhase estimateFrequencyPhase(std::span<double> re, std::span<double> im, double f0);

// sum x y / sqrt(sum x^2 * sum y^2) over the common length; the denominator is 1 when
// sum x y or sum x^2 * sum y^2 is 0.
double correlation(std::span<const double> x, std::span<const double> y);

// Decay fit of s[1..P] (P = s.size(), the demodulated real part) with model length n
// (the usable samples of the signal; the model is evaluated over the P fitted samples).
// T starts at 100 ms and follows the gradient of the correlation with exp(-(k-1) dt / T),
// dt = 4000 / f0 ms, for at most 82 rounds; perturbed and stepped values of T are kept at
// least minPerturbedMs and minSteppedMs. Returns e0 (least squares for the final T) and
// sets t2StarMs to T limited to 20..1000 ms (100 when the fit has no correlation).
// P < 20 or n < 20 gives e0 = 0 and T2* = 100 ms.
double fitDecay(std::span<const double> s, int n, double f0, double& t2StarMs,
                double minPerturbedMs = 10.0, double minSteppedMs = 10.0);

}  // namespace mrs::inversion
