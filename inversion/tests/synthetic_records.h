// Record files written from known envelopes, for the tests of the processing.
//
// Each signal is e0 exp(-t / T2*) exp(i (2 pi df t + phi)) on the instrument's envelope
// convention (absolute frequency f0 - df), sampled every dt = 4000 / f0 ms with row 1 at
// t = 0, plus optional uniform noise and a power-line harmonic at an absolute frequency.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mrs/record_file.h"

namespace mrs::testing {

struct Envelope {
    double e0Nv = 0;
    double t2StarMs = 150;
    double dfHz = 0;
    double phaseDeg = 0;
};

struct Hum {
    double amplitudeNv = 0;
    double frequencyHz = 0;  // absolute, e.g. 2050 for the 41st harmonic of 50 Hz
    double phaseDeg = 0;
};

struct SyntheticRecord {
    double f0 = 2000;
    RecordHeader header;           // counts of the record
    Envelope fid1, fid2, echo;
    double noiseNv = 0;            // half width of uniform noise added to every signal
    Hum hum;                       // added to every signal
    std::uint64_t seed = 1;
    double q1 = 0, q2 = 0;         // pulse moments the current columns integrate to, A*ms
    bool calibrated = false;       // currents written for a sounding file with "File"
    double phaseOffset1 = 0, phaseOffset2 = 0;
    int loopType = 1;
    double auxA = 0, auxB = 0;
    int sampleLines = -1;          // t9; -1: the largest header count
};

// A header with the given noise, FID1 and FID2 counts, pulses of 20 samples, dead times 0.
RecordHeader makeHeader(int noise, int fid1, int fid2, int echo = 0);

// Deterministic uniform numbers in [-1, 1) (splitmix64), the same on every platform.
class Uniform {
public:
    explicit Uniform(std::uint64_t seed) : state_(seed) {}
    double next();
private:
    std::uint64_t state_;
};

// The text of one record file in a layout (Legacy writes the three-token first line).
std::string recordText(RawFormat format, const SyntheticRecord& record);

// A sounding file in the layout of the synthetic soundings; currents calibrated when
// calibrated is set (line 4 then begins with "File").
std::string soundingText(int records, bool calibrated);

// A Legacy sounding file: loop type and the table of pulse moments.
std::string legacySoundingText(int loopType, const std::vector<double>& q1);

// Writes B.inp and the record files numbered numbers[i] for records[i].
void writeSounding(const std::string& base, RawFormat format,
                   const std::vector<SyntheticRecord>& records, const std::vector<int>& numbers);

void writeText(const std::string& path, const std::string& text);

}  // namespace mrs::testing
