// Filters applied to every record signal before fitting: a zero-phase RC filter and a
// band-pass built from a direct Fourier transform at the few frequencies that matter.
//
// Signals are complex envelopes relative to the reference frequency f0, sampled every
// dt = 4000 / f0 ms. A span holds the usable samples s[1..m] of one signal (span index 0
// is sample 1, time zero). Both filters leave the last sample s[m] as it was.
#pragma once

#include <span>

namespace mrs::inversion {

// Forward then backward first-order smoothing with c = 1 - exp(-dt / tau) (single
// precision), so that the decay is not delayed. tauMs > 0 and dtMs > 0 in ms; applied to
// the real and the imaginary part separately. Fewer than two samples, or tau <= 0, leave
// the signal as it is.
void rcFilter(std::span<double> x, double tauMs, float dtMs);

// Band-pass of half width bandHz around the reference frequency, applied to the N samples
// of re and im (N = re.size() >= 21; shorter signals are left as they are). The first
// n = N - 1 samples are transformed at the frequencies j * df, |j| <= K, df = 1 / (n dt),
// K = trunc((B + 80) / df) but at most n / 2 - 1; components beyond +-B are damped by
// exp(-0.05 (|f| - B)). The transform rings at the ends of the record, so the first and
// the last 20 samples are repaired from the unfiltered values by an RC smoothing with a
// time constant of 50 / (B + 0.1) ms limited to 2..8 ms.
void bandpassFilter(std::span<double> re, std::span<double> im, double f0, double bandHz);

}  // namespace mrs::inversion
