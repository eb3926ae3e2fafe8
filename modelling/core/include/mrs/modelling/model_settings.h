// The settings of a forward model and the limits they are held to when the model is used:
// the layers of the WaterModel, the pulse-sequence timing, the number of pulses and the
// largest pulse moment, the noise options, and the record header built from the timing.
#pragma once

#include <string>
#include <vector>

#include "mrs/model_file.h"
#include "mrs/record_file.h"

namespace mrs::modelling {

// Pulse count n and largest pulse moment Qmax (A-ms) of a synthetic sounding.
inline constexpr int kDefaultPulseCount = 16;
inline constexpr int kMinPulseCount = 4;
inline constexpr int kMaxPulseCount = 40;
inline constexpr double kDefaultQmaxAms = 10000;
inline constexpr double kMinQmaxAms = 1000;
// The smallest pulse moment of the logarithmic sequence, A-ms.
inline constexpr double kFirstPulseMomentAms = 60;

// Values of the model grid held to their limits, in the grid's units: top 0.5 m .. the
// maximum depth of the matrix, bottom 0 .. the maximum depth and above the top (else
// top + 0.1 m), w 0..100 %, T2* 10..1000 ms, DF -10..10 Hz, T1 50..5000 ms; then every
// value is kept as the grid shows it, with two decimals. One text per changed value
// (before the two-decimal rounding) goes to *notices when given.
void validateModel(WaterModel& model, double maxDepthM,
                   std::vector<std::string>* notices = nullptr);

// The timing held to its limits: N, FID1, FID2, SE: 0 or 140..1040 ms; P1 10..80; D1, D2:
// 0 or 10..5000; P2 0 or 10..80.
void validateTiming(SoundingTiming& timing, std::vector<std::string>* notices = nullptr);

// n of the "Make" step: 0 -> 4, then 4..40.
int limitPulseCount(int n);
// Qmax: 0 -> 10000, then at least 1000 and at most the largest pulse moment of the matrix.
double limitQmax(double qmaxAms, double matrixQmaxAms);

// The sampling header of the records from the timing at Larmor frequency F (Hz): with
// dt = 4000 / F ms each value x is rounded as trunc(x + 0.5) and brought down to a multiple
// of 4. Dead times after both pulses are fixed at 40 ms, h1 at 14 ms.
RecordHeader headerFromTiming(const SoundingTiming& timing, double larmorHz);
// The timing of a data set's header, dt from the data's frequency.
SoundingTiming timingFromHeader(const RecordHeader& header, double frequencyHz);

// qk = exp(C k + F0), k = 1..n, spaced evenly in logarithm from 60 A-ms to Qmax.
std::vector<double> pulseMoments(int n, double qmaxAms);

// The noise dialog's "OK" rules: manual amplitude below 0.1 nV -> 1.0, manual T2* below
// 10 ms -> 10, frequency = the matrix's Larmor frequency but at least 500 Hz, notch
// frequency 60 when it is 60 and 50 otherwise, flags 1 or 0.
void acceptNoiseOptions(NoiseOptions& options, double matrixLarmorHz);

}  // namespace mrs::modelling

namespace mrs::modelling {

// A model to start from: two aquifers in a dry host, a fine sand from 5 to 12 m (w = 15 %,
// T2* = 150 ms, T1 = 400 ms) and a gravel from 25 to 45 m (w = 30 %, T2* = 300 ms,
// T1 = 700 ms); default timing, 24 pulse moments up to 10000 A-ms, no noise.
ModelFile exampleModelFile();

}  // namespace mrs::modelling
