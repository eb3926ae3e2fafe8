// The transmit and receive parts of an elliptically polarized field against the Bloch
// equation: the pulse is applied to a proton's magnetisation and the precession it leaves
// is sensed by reciprocity, without any decomposition of the field.
#include "mrs/kernel/rotating_fields.h"

#include <cmath>

#include <gtest/gtest.h>

#include "mrs/kernel/kernel_constants.h"

namespace mrs::kernel {
namespace {

using Vec = std::array<double, 3>;
using CVec = std::array<Complex, 3>;

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The Earth's field in the loop's frame (x along the loop's axis, y across, z down) for a
// loop whose axis points `azimuthDeg` clockwise from north: north, east, down components of
// a field dipping by |I| below the horizontal toward north (northern hemisphere, I < 0) or
// rising toward north (southern, I > 0).
Vec earthFieldInLoopFrame(double inclinationDeg, double azimuthDeg) {
    const double i = inclinationDeg * kPi / 180.0, a = azimuthDeg * kPi / 180.0;
    const Vec ned{std::cos(i), 0.0, -std::sin(i)};
    const Vec loopX{std::cos(a), std::sin(a), 0.0}, loopY{-std::sin(a), std::cos(a), 0.0}, loopZ{0, 0, 1};
    return {dot(ned, loopX), dot(ned, loopY), dot(ned, loopZ)};
}

struct Precession {
    double tipRad;    // angle between the magnetisation and B0 after the pulse
    Complex signal;   // emf phasor (exp(+i omega t)) per unit magnetisation and receive current
};

// Magnetisation M0 = b (unit, along B0) under B(t) = B0 b + Re[B1 exp(i omega t)], B1 = mu0 I h,
// integrated in the frame that turns with free precession (clockwise about b at omega =
// gamma B0), where B0 drops out and the rest of the field, both rotating parts, is kept;
// then the emf of the free precession it leaves, -i omega B_lib . M (reciprocity with the
// field of one ampere).
Precession pulse(const FieldVector& h, const Vec& b, double current, double omega, double seconds) {
    const CVec b1{Complex(h[0], h[3]) * kMu0 * current, Complex(h[1], h[4]) * kMu0 * current,
                  Complex(h[2], h[5]) * kMu0 * current};
    // Any pair of axes perpendicular to b.
    Vec u = std::fabs(b[2]) < 0.9 ? Vec{0, 0, 1} : Vec{1, 0, 0};
    const double ub = dot(u, b);
    Vec e1{u[0] - ub * b[0], u[1] - ub * b[1], u[2] - ub * b[2]};
    const double n1 = std::sqrt(dot(e1, e1));
    for (double& c : e1) c /= n1;
    const Vec e2 = cross(b, e1);
    auto frameAxes = [&](double t, Vec& r1, Vec& r2) {
        const double c = std::cos(omega * t), s = std::sin(omega * t);
        for (std::size_t k = 0; k < 3; ++k) {
            r1[k] = c * e1[k] - s * e2[k];  // turning from e1 away from e2: clockwise about b
            r2[k] = s * e1[k] + c * e2[k];
        }
    };
    auto fieldInFrame = [&](double t) {
        Vec lab{};
        for (std::size_t k = 0; k < 3; ++k) lab[k] = (b1[k] * std::polar(1.0, omega * t)).real();
        Vec r1, r2;
        frameAxes(t, r1, r2);
        return Vec{dot(lab, r1), dot(lab, r2), dot(lab, b)};
    };
    auto rate = [&](const Vec& m, double t) {
        const Vec f = fieldInFrame(t);
        Vec d = cross(m, f);
        for (double& c : d) c *= kGammaProton;
        return d;
    };
    Vec m{0, 0, 1};  // in the frame: along b
    const int steps = static_cast<int>(std::ceil(seconds * omega / (2.0 * kPi) * 40.0));
    const double dt = seconds / steps;
    for (int n = 0; n < steps; ++n) {
        const double t = n * dt;
        auto add = [](const Vec& a, const Vec& d, double f) {
            return Vec{a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
        };
        const Vec k1 = rate(m, t), k2 = rate(add(m, k1, dt / 2), t + dt / 2);
        const Vec k3 = rate(add(m, k2, dt / 2), t + dt / 2), k4 = rate(add(m, k3, dt), t + dt);
        for (std::size_t k = 0; k < 3; ++k) m[k] += dt / 6.0 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
    }
    Vec r1, r2;
    frameAxes(seconds, r1, r2);
    Vec perp{};
    for (std::size_t k = 0; k < 3; ++k) perp[k] = m[0] * r1[k] + m[1] * r2[k];
    // Free precession from t = seconds: perp(t) = Re[P exp(i omega (t - seconds))] with
    // P = perp + i (b x perp).
    const Vec bxp = cross(b, perp);
    Complex signal;
    for (std::size_t k = 0; k < 3; ++k) {
        const Complex phasor = Complex(perp[k], bxp[k]) * std::polar(1.0, -omega * seconds);
        signal += Complex(h[k], h[k + 3]) * kMu0 * phasor;
    }
    signal *= Complex(0.0, -omega);
    return {std::atan2(std::sqrt(m[0] * m[0] + m[1] * m[1]), m[2]), signal};
}

// The co-rotating part sets the tipping angle and, with the counter-rotating part, the
// signal's magnitude and phase: every field below, linear, elliptical or nearly circular in
// either sense, must give the signal |B_R| sin(gamma |B_T| I tau) exp(-i (zeta_R + zeta_T))
// (exp(+i omega t) phasors, the kernel's phase convention conjugate to them) times one common
// factor. Swapping the senses swaps the parts, which this tells apart.
TEST(RotatingParts, FollowTheBlochEquation) {
    const double omega = 2.0 * kPi * 2000.0;
    const double b0 = omega / kGammaProton;
    struct Row {
        double inclinationDeg, azimuthDeg;
        FieldVector h;  // A/m per ampere, Re then Im
    };
    const Row rows[] = {
        {-60, 0, {1.0, 0.0, 0.3, 0.0, 0.0, 0.0}},        // linear
        {-60, 0, {1.0, 0.2, -0.4, 0.1, 0.8, 0.3}},       // elliptical
        {-60, 0, {0.5, 0.0, 0.0, 0.0, 0.9, 0.0}},        // nearly circular about z
        {-60, 0, {0.5, 0.0, 0.0, 0.0, -0.9, 0.0}},       // the other sense
        {-60, 35, {0.2, -0.7, 0.5, -0.6, 0.1, 0.4}},     // turned loop
        {45, 120, {0.3, 0.6, -0.2, 0.5, -0.3, 0.7}},     // southern hemisphere
        {-85, 200, {-0.4, 0.3, 0.9, 0.2, 0.6, -0.1}},    // steep field
    };
    Complex common;
    for (const Row& row : rows) {
        Complex br, bt;
        rotatingParts(row.h, earthFieldFrame(row.inclinationDeg * kDegToRad, row.azimuthDeg * kDegToRad), br, bt);
        // A pulse that tips by about 1.2 rad with B1 a small fraction of B0.
        const double current = 2e-4 * b0 / std::abs(bt);
        const double seconds = 1.2 / (kGammaProton * std::abs(bt) * current);
        const Precession p = pulse(row.h, earthFieldInLoopFrame(row.inclinationDeg, row.azimuthDeg), current, omega, seconds);
        const double tip = kGammaProton * std::abs(bt) * current * seconds;
        EXPECT_NEAR(p.tipRad, tip, 2e-3) << row.h[0] << " " << row.h[4];
        const double psi = std::arg(br) + std::arg(bt);
        const Complex ratio = p.signal / (std::abs(br) * std::sin(tip) * std::polar(1.0, -psi));
        if (common == Complex()) common = ratio;
        EXPECT_LT(std::abs(ratio / common - 1.0), 2e-3) << "inclination " << row.inclinationDeg << " h "
                                                        << row.h[0] << " " << row.h[4] << " ratio " << ratio;
    }
}

}  // namespace
}  // namespace mrs::kernel
