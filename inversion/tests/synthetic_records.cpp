/*
 * Produces the text of raw sounding files, in the legacy or the newer layout, from signals given
 * as parameters. Each sample line combines decaying envelopes, a hum component and seeded noise
 * with the pulse currents. The header array sets both the number of lines and the length of the
 * pulses, so it has to agree with what a test expects to read back. One index file and one file
 * per record are then written under a common base name.
 */
#include "synthetic_records.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <stdexcept>

#include "mrs/text_format.h"

namespace mrs::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::complex<double> envelopeAt(const Envelope& e, double tMs) {
    if (e.e0Nv == 0) return {};
    // The phase advances with positive dfHz: 1 Hz turns the signal by 90 degrees in 250 ms. The
    // hum below turns the opposite way for a frequency above f0.
    const double phase = 2 * kPi * e.dfHz * tMs * 1e-3 + e.phaseDeg * kPi / 180;
    return std::polar(e.e0Nv * std::exp(-tMs / e.t2StarMs), phase);
}

std::complex<double> humAt(const Hum& h, double f0, double tMs) {
    if (h.amplitudeNv == 0) return {};
    // A component at absolute frequency f appears as exp(-i 2 pi (f - f0) t).
    return std::polar(h.amplitudeNv,
                      -2 * kPi * (h.frequencyHz - f0) * tMs * 1e-3 + h.phaseDeg * kPi / 180);
}

}  // namespace

RecordHeader makeHeader(int noise, int fid1, int fid2, int echo) {
    RecordHeader h;
    h.h = {noise, 224, 20, 0, fid1, 16, 20, 0, fid2, 0, echo};
    return h;
}

// SplitMix64 step. The top 53 bits fit a double exactly; times 2^-52 they span [0, 2), and the
// shift gives [-1, 1). Integer arithmetic alone sets the sequence, so a seed gives the same
// records on every platform with such doubles.
double Uniform::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
}

std::string recordText(RawFormat format, const SyntheticRecord& r) {
    const RecordHeader& h = r.header;
    int lines = r.sampleLines;
    // A negative sampleLines means as many lines as the longest stream or pulse needs; a smaller
    // explicit value cuts the record short.
    if (lines < 0) lines = std::max({h[0], h[2], h[4], h[6], h[8], h[10], 0});
    const double dt = 4000.0 / r.f0;
    const double scale = r.calibrated ? 1.0 : kUncalibratedCurrentScale;

    std::string text;
    if (format == RawFormat::Legacy) {
        // This layout holds whole phase offsets, so the casts drop the fraction: 12.7 becomes 12.
        // It also carries no line count.
        appendC(text, "%.3f %d %d\n", r.f0, static_cast<int>(r.phaseOffset1),
                static_cast<int>(r.phaseOffset2));
    } else {
        appendC(text, "%.3f %.3f %.3f %d %.3f %.3f 0 0 %d\n", r.f0, r.phaseOffset1,
                r.phaseOffset2, r.loopType, r.auxA, r.auxB, lines);
    }
    for (int v : h.h) appendC(text, " %d", v);
    text += "\n";

    Uniform noise(r.seed);
    for (int j = 0; j < lines; ++j) {
        const double t = (j - 1) * dt;
        std::complex<double> s[4] = {{}, envelopeAt(r.fid1, t), envelopeAt(r.fid2, t),
                                     envelopeAt(r.echo, t)};
        // The hum is identical in all four channels, while noise is drawn afresh for each, uniform
        // within noiseNv per component.
        for (auto& v : s) {
            v += humAt(r.hum, r.f0, t);
            if (r.noiseNv != 0) v += std::complex<double>(noise.next(), noise.next()) * r.noiseNv;
        }
        // A constant current over the first h[2] lines, chosen so that its sum times dt and scale
        // returns q1: 400 over 20 samples of 2 ms is 10 when calibrated.
        const double i1 = h[2] > 0 && j < h[2] ? r.q1 / (dt * h[2]) / scale : 0.0;
        const double i2 = h[6] > 0 && j < h[6] ? r.q2 / (dt * h[6]) / scale : 0.0;
        appendC(text, "%.3f %.6f %.6f %.6f 0 %.6f %.6f %.6f 0 %.6f %.6f %.6f %.6f\n", t,
                s[0].real(), s[0].imag(), i1, s[1].real(), s[1].imag(), i2, s[2].real(),
                s[2].imag(), s[3].real(), s[3].imag());
    }
    return text;
}

std::string soundingText(int records, bool calibrated) {
    std::string text = "Model: test sounding\n";
    text += "Loop: 1 - 100.0 x N  Date: 01.02.2024;    Time: 10:00\n";
    text += " N    q        e    t2   noise  Udc   freq    phase \n";
    // The record count appears only in the uncalibrated variant of this line.
    text += calibrated ? "File of calibrated currents\n" : formatC("  %5i  %3i  %7.1f\n", 1, records, 9000.0);
    text += "      0    0    0    0    0   0.00    0\n";
    return text;
}

std::string legacySoundingText(int loopType, const std::vector<double>& q1) {
    std::string text = formatC("%d\n", loopType);
    text += "0 0 0 0 0 0 0\n";
    for (double q : q1) appendC(text, "%.3f 1.0 150 0 0 20000 0\n", q);
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write " + path);
    f << text;
}

// numbers runs parallel to records and must be at least as long. The first record alone decides
// whether the index file is marked as calibrated, so records should not be mixed; an empty list
// counts as uncalibrated.
void writeSounding(const std::string& base, RawFormat format,
                   const std::vector<SyntheticRecord>& records, const std::vector<int>& numbers) {
    if (format == RawFormat::Legacy) {
        std::vector<double> q1;
        for (const auto& r : records) q1.push_back(r.q1);
        writeText(base + ".inp", legacySoundingText(1, q1));
    } else {
        writeText(base + ".inp", soundingText(static_cast<int>(records.size()),
                                              !records.empty() && records[0].calibrated));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        writeText(recordFileName(base, format, numbers[i]), recordText(format, records[i]));
    }
}

}  // namespace mrs::testing
