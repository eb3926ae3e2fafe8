// A stand-in for the field library in the tests: the static (Biot-Savart) field of the wire
// path, per ampere, which is what the layered-earth field tends to over a resistive earth.
// The imaginary part is a fixed fraction of a rotated copy of the real part, so that the
// two are neither zero nor parallel. It reads and writes the block as the library does.
#pragma once

#include <array>
#include <atomic>
#include <cmath>

namespace mrs::kernel::test {

inline std::array<double, 3> segmentField(const double* a0, const double* b0, const double* p) {
    double a[3] = {a0[0] - p[0], a0[1] - p[1], a0[2] - p[2]};
    double b[3] = {b0[0] - p[0], b0[1] - p[1], b0[2] - p[2]};
    double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    double denominator = la * lb * (la * lb + dot);
    if (denominator <= 1e-30) return {0, 0, 0};
    double f = (la + lb) / denominator / (4.0 * 3.14159265358979);
    return {f * (a[1] * b[2] - a[2] * b[1]), f * (a[2] * b[0] - a[0] * b[2]),
            f * (a[0] * b[1] - a[1] * b[0])};
}

struct StaticFieldStub {
    std::atomic<long>* calls = nullptr;
    int failAfter = -1;  // a negative status from this call on (counted from 0)
    double imagFraction = 0.1;
    bool parallelImag = false;  // imaginary part a fraction of the real part itself

    void operator()(float* block, char*, int) const {
        long n = calls ? calls->fetch_add(1) : 0;
        int ns = static_cast<int>(block[0]);
        int nl = static_cast<int>(block[1]);
        int nr = static_cast<int>(block[2]);
        if (failAfter >= 0 && n >= failAfter) {
            block[0] = -1.0f;
            return;
        }
        const float* vertices = block + 6 + 2 * nl;
        const float* receivers = vertices + 3 * (ns + 1);
        std::array<std::array<double, 6>, 75> out{};
        for (int k = 0; k < nr; ++k) {
            double p[3] = {receivers[3 * k], receivers[3 * k + 1], receivers[3 * k + 2]};
            std::array<double, 3> h{0, 0, 0};
            for (int s = 0; s < ns; ++s) {
                double a[3] = {vertices[3 * s], vertices[3 * s + 1], vertices[0 * 3 + 2]};
                double b[3] = {vertices[3 * s + 3], vertices[3 * s + 4], vertices[2]};
                std::array<double, 3> d = segmentField(a, b, p);
                for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += d[static_cast<std::size_t>(c)];
            }
            const double zSign = parallelImag ? 1.0 : -1.0;
            out[static_cast<std::size_t>(k)] = {h[0], h[1], h[2], imagFraction * h[0],
                                                imagFraction * h[1], zSign * imagFraction * h[2]};
        }
        block[0] = 0.0f;
        for (int k = 0; k < nr; ++k) {
            for (int c = 0; c < 6; ++c) {
                block[1 + 6 * k + c] = static_cast<float>(out[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]);
            }
        }
    }
};

}  // namespace mrs::kernel::test
