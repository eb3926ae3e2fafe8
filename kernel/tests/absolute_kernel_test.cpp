// The kernel in absolute terms, against calculations written here from the physics alone:
// the small-tip-angle kernel of a circular loop over a resistive earth, and the transmit and
// receive fields of one node with elliptical polarization worked by hand.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_grids.h"
#include "circle_static_field.h"

namespace mrs::kernel {
namespace {

constexpr double kPiExact = std::numbers::pi;
constexpr double kMu0Exact = 4e-7 * kPiExact;

// Static field (T per ampere) of a circular loop of radius a at horizontal distance rho and
// vertical distance dz from its plane: radial part and axial part (circle_static_field.h).
void circleField(double a, double rho, double dz, double& bRho, double& bAxis) {
    double hRho, hZ;
    test::circleStaticField(a, rho, dz, hRho, hZ);
    bRho = kMu0Exact * hRho;
    bAxis = kMu0Exact * hZ;
}

// Equilibrium magnetisation of water (protons) per tesla and the signal constant: the
// voltage of a volume element is omega0 M0 |B_R| sin(theta) with omega0 = 2 pi f and
// M0 = n gamma^2 hbar^2 B0 / (4 k T), B0 = 2 pi f / gamma, so omega0 M0 = pi^2 n gamma
// hbar^2 f^2 / (k T). Water at 20 degrees C (998.2 kg/m^3, two protons per molecule).
double signalConstant(double larmorHz) {
    const double avogadro = 6.02214076e23, hbar = 1.054571817e-34, boltzmann = 1.380649e-23;
    const double protonsPerM3 = 2.0 * 998.2 / 18.015e-3 * avogadro;
    const double temperatureK = 293.15;
    const double gamma = 267522187.4;  // rad/(s T), proton
    return kPiExact * kPiExact * protonsPerM3 * gamma * hbar * hbar * larmorHz * larmorHz /
           (boltzmann * temperatureK);
}

// Simpson's rule for f over [from, to] in n (even) steps.
template <typename F>
double simpson(const F& f, double from, double to, int n) {
    double h = (to - from) / n, sum = f(from) + f(to);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(from + i * h);
    return sum * h / 3.0;
}

// The small-tip-angle kernel per A-ms of one turn from the plane integral of |B_perp|^2
// (T^2 m^2 per A^2), as derived for the circle below.
double smallTipKernelPerAms(double larmorHz, double plane) {
    const double gamma = 267522187.4;  // rad/(s T), proton
    return 1e-3 * signalConstant(larmorHz) * 1e9 * gamma * 1e-3 / 2.0 * plane;
}

// The kernel of the pulse moments 0, 40 and 99 against c q: real within 1 %, imaginary part
// below 1 % of it.
void expectKernelPerAms(const KernelMatrix& matrix, const std::array<Complex, kGridNodes>& kernel,
                        double perAms) {
    for (int j : {0, 40, 99}) {
        const double q = matrix.pulseMomentsAms[static_cast<std::size_t>(j)];
        const double expected = perAms * q;
        const Complex k = kernel[static_cast<std::size_t>(j)];
        EXPECT_NEAR(k.real(), expected, 0.01 * expected) << "q = " << q;
        EXPECT_LT(std::fabs(k.imag()), 0.01 * expected) << "q = " << q;
    }
}

// A 100 m circular loop of one turn, 2000 Hz, 60 degrees north, one depth of 25 m over a
// resistive half-space, pulse moments up to 50 A-ms: the largest tipping angle is 0.05 rad,
// so sin(theta) = theta within 5E-4 and the kernel is K(q) = c q with
//   c = 1E-3 (the matrix holds nV per mm of water) x omega0 M0 x 1E9 (nV)
//       x gamma N^2 1E-3 / 2 (theta = gamma |B_perp|/2 x N q/tau x tau, q in A-ms)
//       x the integral of |B_perp|^2 over the plane.
// Around the loop's axis B_perp^2 = (cos I B_axis + sin I B_rho cos phi)^2 + (B_rho sin phi)^2,
// so the angular integral is 2 pi (cos^2 I B_axis^2 + (sin^2 I + 1) B_rho^2 / 2) and only the
// radial one is done numerically. The wire of the computation is the regular 30-sided polygon
// inscribed in the circle; at this depth its field is that of the circle of equal area (a
// Biot-Savart sum over the polygon's sides agrees to 1E-5 in this integral, while the
// inscribed circle's is 0.7 % larger).
TEST(AbsoluteKernel, SmallTipAngleCircleOverAResistiveEarth) {
    KernelInputs in;
    in.loopType = 1;
    in.sizeM = 100.0;
    in.turns = 1;
    in.larmorHz = 2000.0;
    in.inclinationDeg = -60.0;
    in.signedMaxDepthM = -25.0;
    in.pulseMs = 40.0;
    in.qmaxAms = 50.0;
    in.layers = 1;
    in.bottomM = {40.0};
    in.resistivityOhmM = {100000.0};
    KernelMatrix matrix;
    std::array<Complex, kGridNodes> kernel{};
    ASSERT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 1, "."}, matrix, &kernel).ok);

    const double radius = 50.0 * std::sqrt(30.0 / (2.0 * kPiExact) * std::sin(2.0 * kPiExact / 30.0));
    const double dz = 25.0 - 0.01;  // the wire lies 1 cm deep
    const double inc = in.inclinationDeg * kPiExact / 180.0;
    const double ci2 = std::pow(std::cos(inc), 2), si2 = std::pow(std::sin(inc), 2);
    auto ring = [&](double rho) {
        double bRho, bAxis;
        circleField(radius, rho, dz, bRho, bAxis);
        return 2.0 * kPiExact * rho * (ci2 * bAxis * bAxis + (si2 + 1.0) * bRho * bRho / 2.0);
    };
    // Simpson's rule out to 40 diameters (the rest is below 1E-6 of the whole).
    const double plane = simpson(ring, 0.0, 200.0, 4000) + simpson(ring, 200.0, 4000.0, 3800);
    // Measured: 0.46 % below (0.31 % of it the temperature the constant assumes); the
    // tolerance of 1 % still tells a scale 4 % off.
    expectKernelPerAms(matrix, kernel, smallTipKernelPerAms(in.larmorHz, plane));
}

// Free-space field (T per ampere) at p of the closed polygon with the given vertices, by the
// Biot-Savart law for straight segments: B = mu0/(4 pi) (a x b)(|a| + |b|) /
// (|a||b| (|a||b| + a.b)) with a, b from p to the ends of a segment (e.g. Jackson, Classical
// Electrodynamics, 3rd ed., problem 5.1 in closed form).
std::array<double, 3> polygonField(const std::vector<std::array<double, 3>>& vertices,
                                   const std::array<double, 3>& p) {
    std::array<double, 3> b{0, 0, 0};
    for (std::size_t s = 0; s + 1 < vertices.size(); ++s) {
        double a[3], c[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = vertices[s][static_cast<std::size_t>(i)] - p[static_cast<std::size_t>(i)];
            c[i] = vertices[s + 1][static_cast<std::size_t>(i)] - p[static_cast<std::size_t>(i)];
        }
        const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double lc = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        const double f = kMu0Exact / (4.0 * kPiExact) * (la + lc) /
                         (la * lc * (la * lc + a[0] * c[0] + a[1] * c[1] + a[2] * c[2]));
        b[0] += f * (a[1] * c[2] - a[2] * c[1]);
        b[1] += f * (a[2] * c[0] - a[0] * c[2]);
        b[2] += f * (a[0] * c[1] - a[1] * c[0]);
    }
    return b;
}

// The wire paths of the loops as built on the ground (x along the loop's axis, z down, the
// wire 1 cm deep): a square with its corners on the axes, and an eight of two 15-sided
// lobes whose inner ends are 2 cm apart, the second lobe the mirror image of the first so
// that the current turns the other way round it.
std::vector<std::array<double, 3>> squarePath(double side) {
    const double a = side * std::sqrt(2.0) / 2.0;
    return {{a, 0, 0.01}, {0, a, 0.01}, {-a, 0, 0.01}, {0, -a, 0.01}, {a, 0, 0.01}};
}
std::vector<std::array<double, 3>> eightPath(double diameter) {
    const double a = diameter / 2.0;
    std::vector<std::array<double, 3>> lobe;
    for (int i = 0; i <= 14; ++i) {
        const double t = kPiExact + 2.0 * kPiExact * i / 14.0;
        lobe.push_back({a * (std::cos(t) + 1.0) + 0.01, a * std::sin(t), 0.01});
    }
    std::vector<std::array<double, 3>> path = lobe;
    for (const auto& v : lobe) path.push_back({-v[0], v[1], v[2]});
    path.push_back(lobe.front());
    return path;
}

// The small-tip-angle kernel of a square and of an eight, against the integral of |B_perp|^2
// over the plane done here by plain quadrature of the free-space field: the same relation as
// for the circle above, K(q) = c q, with the perpendicular part of the field taken against
// the geomagnetic field in the loop's x-z plane (components cos I Bz + sin I Bx and By).
// Polar quadrature about the loop's centre: Simpson in the radius (dense under the wire),
// the trapezoidal rule in the angle (periodic, so it converges fast); doubling both changes
// the integral by less than 1E-5.
TEST(AbsoluteKernel, SmallTipAngleSquareAndEightOverAResistiveEarth) {
    struct Case {
        const char* name;
        int type;
        double sizeM;
        double depthM;
        std::vector<std::array<double, 3>> path;
        double azimuthDeg = 0.0;  // the loop turned from x towards y; the path is turned here
    };
    const Case cases[] = {{"square", 2, 100.0, 25.0, squarePath(100.0)},
                          {"eight", 3, 50.0, 15.0, eightPath(50.0)},
                          {"square at 45 degrees", 2, 100.0, 25.0, squarePath(100.0), 45.0},
                          {"eight at 90 degrees", 3, 50.0, 15.0, eightPath(50.0), 90.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KernelInputs in;
        in.loopType = c.type;
        in.sizeM = c.sizeM;
        in.turns = 1;
        in.larmorHz = 2000.0;
        in.inclinationDeg = -60.0;
        in.signedMaxDepthM = -c.depthM;
        in.pulseMs = 40.0;
        in.qmaxAms = 50.0;
        in.layers = 1;
        in.bottomM = {40.0};
        in.resistivityOhmM = {100000.0};
        in.azimuthDeg = c.azimuthDeg;
        KernelMatrix matrix;
        std::array<Complex, kGridNodes> kernel{};
        ASSERT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 1, "."}, matrix, &kernel).ok);

        std::vector<std::array<double, 3>> turned = c.path;
        const double az = c.azimuthDeg * kPiExact / 180.0;
        for (auto& v : turned) {
            v = {v[0] * std::cos(az) - v[1] * std::sin(az), v[0] * std::sin(az) + v[1] * std::cos(az), v[2]};
        }
        const double inc = in.inclinationDeg * kPiExact / 180.0;
        auto perpSquared = [&](double x, double y) {
            const std::array<double, 3> b = polygonField(turned, {x, y, c.depthM});
            const double across = std::cos(inc) * b[2] + std::sin(inc) * b[0];
            return across * across + b[1] * b[1];
        };
        const int angles = 256;
        auto ring = [&](double rho) {
            double sum = 0.0;
            for (int k = 0; k < angles; ++k) {
                const double phi = 2.0 * kPiExact * k / angles;
                sum += perpSquared(rho * std::cos(phi), rho * std::sin(phi));
            }
            return sum * 2.0 * kPiExact / angles * rho;
        };
        const double reach = c.sizeM;  // beyond the wire on every side
        const double plane =
            simpson(ring, 0.0, 2.0 * reach, 800) + simpson(ring, 2.0 * reach, 40.0 * reach, 760);
        // Measured: 0.44-0.47 % below for the square and 0.47-0.59 % for the eight, turned or
        // not (as the circle: 0.31 % of it the temperature the constant assumes); a square of
        // half the area or an eight whose lobes turn the same way is off by tens of per cent,
        // and a turn that moves the points but not the field's components by 1.4 % (square at
        // 45) and 5.8 % (eight at 90).
        expectKernelPerAms(matrix, kernel, smallTipKernelPerAms(in.larmorHz, plane));
    }
}

// One node with elliptical polarization, worked by hand. Inclination -60 degrees
// (cos I = 1/2, sin I = -sqrt(3)/2). Reference field Ho = (0, +-1, 1) (real), field over the
// section H = Ho + dH with dH = (1, 0, 1) + i (0, 0, 1):
//   per-axis |Re dH| = (1, 0, 1), |Im dH| = (0, 0, 1): cos a1 = 1/sqrt(2), sin a1 = 1/sqrt(2);
//   per-axis |dH| = (1, 0, sqrt(2)), |Ho| = (0, 1, 1): cos a2 = 1/sqrt(3), sin a2 = sqrt(2/3);
//   |dH| = sqrt(3), |Ho| = sqrt(2): alpha = 1/2 x 1/sqrt(2) x sqrt(2/3) x sqrt(3/2) = 1/(2 sqrt 2),
//   with the sign of Re Ho_y.
//   Pr = mu0 sqrt((cos I x 2 + sin I x 1)^2 + (+-1)^2) = mu0 sqrt((1 - sqrt(3)/2)^2 + 1),
//   Pi = mu0 sqrt((cos I x 1)^2) = mu0/2; Re H . Im H = 2 > 0, so B_perp = Pr - i Pi.
//   B_T = (1 + alpha)/2 B_perp, B_R = (1 - alpha) B_perp.
TEST(AbsoluteKernel, EllipticalPolarizationByHand) {
    const double inc = -60.0 * kDegToRad;
    const double alpha = 1.0 / (2.0 * std::sqrt(2.0));
    const double pr = kMu0 * std::sqrt(std::pow(1.0 - std::sqrt(3.0) / 2.0, 2) + 1.0);
    const Complex perp(pr, -kMu0 / 2.0);
    for (double y : {1.0, -1.0}) {
        FieldVector ho{0, y, 1, 0, 0, 0};
        FieldVector h{1, y, 2, 0, 0, 1};
        Complex br, bt;
        transmitReceive(h, ho, inc, true, br, bt);
        const double a = y * alpha;
        EXPECT_NEAR(std::abs(bt - (1.0 + a) / 2.0 * perp), 0.0, 1e-9 * std::abs(perp)) << y;
        EXPECT_NEAR(std::abs(br - (1.0 - a) * perp), 0.0, 1e-9 * std::abs(perp)) << y;
    }
}

}  // namespace
}  // namespace mrs::kernel
