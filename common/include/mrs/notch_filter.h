// Power-line notch for MRS records.
//
// The records are complex envelopes relative to the reference frequency f0, sampled every
// dt = 4 / f0 s. A component of absolute frequency f appears in the envelope as
// exp(-i 2 pi (f - f0) t), so a power-line harmonic h * fn sits at the offset
// o = h * fn - f0. One pass treats the three harmonics nearest f0 (h - 1, h, h + 1 with
// h = round(f0 / fn)): for each it searches the offsets within +-band of the nominal one in
// steps of 0.075 Hz for the largest projection C of the record onto exp(-i 2 pi o t),
// then subtracts the sinusoid |C| exp(i (arg C - 2 pi o t)) of all three from the record.
// The line frequency drifts by a few tens of mHz, hence the search; several passes remove
// what an off-grid harmonic leaves behind.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace mrs {

// Step of the offset search, Hz.
constexpr double kNotchSearchStepHz = 0.075;

// One pass over the m = re.size() samples (re and im of equal length), in place.
// f0: reference frequency (Hz, > 0); lineHz: 50 or 60; bandHz: half width of the search
// around each harmonic (Hz, at most 3 in the programs). Fewer than one sample or a
// non-positive f0 leaves the record untouched.
void notchFilter(std::span<double> re, std::span<double> im, double f0, double lineHz,
                 double bandHz);

// A harmonic that the notch treats close to the signal takes part of the signal with it:
// its search of +-band locks onto the FID itself, and the damage reaches about band + 5 Hz
// from f0. This margin is those 5 Hz.
constexpr double kNotchSignalMarginHz = 5.0;

// One line for each harmonic that a pass treats (h - 1, h, h + 1 as above) lying within
// bandHz + kNotchSignalMarginHz of f0, naming the harmonic's frequency
// ("notch: the harmonic at 2000 Hz (40 x 50 Hz) lies 0.0 Hz from ..."); empty when none does.
// The filter itself is unchanged; the caller shows the lines with its result.
std::vector<std::string> notchHarmonicWarnings(double f0, double lineHz, double bandHz);

}  // namespace mrs
