// The off-resonance kernel against the Bloch equation of one spin.
//
// When the signal frequency differs from the transmitted one by dw, the pulse does not tip
// the magnetisation about the pulse field alone but about the effective field of the frame
// that rotates with the transmitter. The integration's closed form for the in-phase and
// quadrature parts of the transverse magnetisation is checked here against a numerical
// integration of that equation, written from the physics alone:
//
//   dM/dt = gamma M x B_eff,   gamma B_eff = (w1, 0, dw)   (rotating frame, rad/s),
//
// with w1 = gamma |B_T| I the nutation rate of the pulse and dw = 2 pi (f_signal - f_L), the
// protons precessing faster than the frame when dw > 0 (Abragam, The Principles of Nuclear
// Magnetism, 1961, ch. II; Levitt, Spin Dynamics, 2008, sec. 10.6). The magnetisation starts
// along the static field (0, 0, 1) and the pulse lasts tau.
//
// The complex value the kernel stores is the transverse magnetisation read in the suite's
// signal convention: the in-phase axis u is where an on-resonance pulse tips the
// magnetisation, and a signal dw above the reference advances as exp(-i dw t) (the envelope
// of the synthetic records, exp(i (phi - 2 pi DF t))). So the imaginary axis v points against
// the free precession of the rotating frame: v = -(u x z) for dw > 0.
//
// A field table that is the same at every node makes every contribution of the plane
// integral the same, so the kernel of each pulse moment is the one-spin value times a common
// factor; ratios between pulse moments compare with the Bloch equation directly.
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_integration.h"

namespace mrs::kernel {
namespace {

using Vec3 = std::array<double, 3>;

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The magnetisation after a constant pulse of nutation rate w1 (about x) and offset dw,
// lasting tauS, by the classical fourth-order Runge-Kutta rule.
Vec3 blochPulse(double w1, double dw, double tauS, int steps) {
    const Vec3 omega{w1, 0.0, dw};
    auto rate = [&](const Vec3& m) { return cross(m, omega); };
    Vec3 m{0.0, 0.0, 1.0};
    const double h = tauS / steps;
    for (int s = 0; s < steps; ++s) {
        auto add = [](const Vec3& a, const Vec3& b, double f) {
            return Vec3{a[0] + f * b[0], a[1] + f * b[1], a[2] + f * b[2]};
        };
        Vec3 k1 = rate(m), k2 = rate(add(m, k1, h / 2)), k3 = rate(add(m, k2, h / 2)),
             k4 = rate(add(m, k3, h));
        for (int c = 0; c < 3; ++c) {
            m[static_cast<std::size_t>(c)] +=
                h / 6 * (k1[static_cast<std::size_t>(c)] + 2 * k2[static_cast<std::size_t>(c)] +
                         2 * k3[static_cast<std::size_t>(c)] + k4[static_cast<std::size_t>(c)]);
        }
    }
    return m;
}

// The transverse magnetisation in the signal convention (see the top of the file).
Complex signalOf(const Vec3& m) {
    const Vec3 z{0.0, 0.0, 1.0};
    const Vec3 u = cross(z, Vec3{1.0, 0.0, 0.0});  // on resonance the pulse about x tips z here
    const Vec3 precession = cross(u, z);            // free precession of u for dw > 0
    const Vec3 v{-precession[0], -precession[1], -precession[2]};
    return {dot(m, u), dot(m, v)};
}

TEST(OffResonanceKernel, InPhaseAndQuadratureFollowTheBlochEquation) {
    // One circular grid; the same B_R at every node (B_T is half of it without elliptical
    // polarization). |B_T| = 1 nT per ampere.
    const PolarGrid grid = polarGrid(1, 100.0, 0.0);
    const Complex receive(2e-9, 0.0);
    const double absTransmit = 1e-9;
    DepthFieldTable table;
    table.angles = grid.angles;
    table.receive.assign(static_cast<std::size_t>(grid.angles * kRadii), receive);
    table.transmit.assign(table.receive.size(), receive / 2.0);

    IntegrationSetup setup;
    setup.grid = &grid;
    setup.turns = 1;
    setup.pulseMs = 40.0;
    setup.larmorHz = 2000.0;
    const double tauS = setup.pulseMs * 1e-3;

    // Cases: on-resonance tipping angle theta0 = w1 tau and the offset as a multiple of w1.
    // Pulse moment 0 is a tiny on-resonance reference that normalises the others.
    struct Case {
        double theta0;
        double offsetPerW1;
    };
    const std::vector<Case> cases = {{1e-3, 0.0},  {0.5, 0.3},  {0.5, -0.3}, {1.5708, 1.0},
                                     {2.5, 0.2},   {2.5, 0.0},  {4.0, -2.0}, {1.0, 5.0},
                                     {6.0, 0.05}, {3.0, -0.7}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double w1 = cases[i].theta0 / tauS;
        // theta0 = gamma |B_T| (N q / tau) tau with q in A-ms.
        setup.pulseMomentsAms[i] = cases[i].theta0 / (kGammaProton * absTransmit * 1e-3);
        setup.offResonance[i] = cases[i].offsetPerW1 * w1;
        setup.computedPulses.push_back(static_cast<int>(i));
    }
    const std::vector<Complex> kernel = integrateDepth(setup, table);
    ASSERT_EQ(kernel.size(), cases.size());

    const double reference = signalOf(blochPulse(cases[0].theta0 / tauS, 0.0, tauS, 200)).real();
    ASSERT_GT(reference, 0.0);
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const double w1 = cases[i].theta0 / tauS;
        const Complex expected =
            signalOf(blochPulse(w1, cases[i].offsetPerW1 * w1, tauS, 20000)) / reference;
        const Complex got = kernel[i] / kernel[0];
        EXPECT_NEAR(got.real(), expected.real(), 1e-6)
            << "theta0 " << cases[i].theta0 << ", dw/w1 " << cases[i].offsetPerW1;
        EXPECT_NEAR(got.imag(), expected.imag(), 1e-6)
            << "theta0 " << cases[i].theta0 << ", dw/w1 " << cases[i].offsetPerW1;
    }
}

}  // namespace
}  // namespace mrs::kernel
