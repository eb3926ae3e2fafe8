// Loops turned against the Earth's field, against the kernel of the turned loop computed here
// from its free-space (Biot-Savart) field: over a very resistive earth the field of the loop
// is the static field of its wire, and the kernel of a shape with no rotational symmetry
// changes with the angle between the loop and the field's horizontal part.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "mrs/kernel/accurate_kernel.h"
#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/kernel/run_sequence.h"
#include "static_field_stub.h"
#include "circle_static_field.h"

namespace mrs::kernel {
namespace {

using Vec = std::array<double, 3>;

// H (A/m per ampere) at p of a circle of radius a centred at c (all at one height), current
// turning from x toward y (sense +1) or back (-1).
Vec circleField(const Vec& c, double a, double sense, const Vec& p) {
    const double dx = p[0] - c[0], dy = p[1] - c[1], z = p[2] - c[2];
    const double rho = std::sqrt(dx * dx + dy * dy);
    double hrho, hz;
    test::circleStaticField(a, rho, z, hrho, hz);
    return {sense * hrho * dx / std::max(rho, 1e-9), sense * hrho * dy / std::max(rho, 1e-9), sense * hz};
}

// The loops on the ground, north x, east y, down z, wire 0.01 m deep, the loop's axis turned
// clockwise from north by the azimuth: a circle; a square with its corners on its axes; an
// eight of two circles side by side along its axis, the current turning opposite ways.
Vec loopField(int type, double size, double azimuthDeg, const Vec& p) {
    const double az = azimuthDeg * kPi / 180.0, ca = std::cos(az), sa = std::sin(az);
    const double wire = 0.01;
    if (type == 1) return circleField({0, 0, wire}, size / 2, 1.0, p);
    if (type == 3) {
        const double a = size / 2, off = 0.01 + a;  // lobes touching at the centre, 0.02 m apart
        const Vec plus = circleField({off * ca, off * sa, wire}, a, 1.0, p);
        const Vec minus = circleField({-off * ca, -off * sa, wire}, a, -1.0, p);
        return {plus[0] + minus[0], plus[1] + minus[1], plus[2] + minus[2]};
    }
    const double r = size * std::sqrt(2.0) / 2;
    Vec h{};
    for (int i = 0; i < 4; ++i) {
        const double a0 = az + kPi / 2 * i, a1 = az + kPi / 2 * (i + 1);
        const double from[3] = {r * std::cos(a0), r * std::sin(a0), wire}, to[3] = {r * std::cos(a1), r * std::sin(a1), wire};
        const std::array<double, 3> d = test::segmentField(from, to, p.data());
        for (std::size_t c = 0; c < 3; ++c) h[c] += d[c];
    }
    return h;
}

// The kernel of the static field at depth z: sum over the plane of |B_perp| sin(gamma
// |B_perp|/2 I tau) (both rotating parts of a linearly polarized field are |B_perp| and
// |B_perp|/2, their phases cancel), on rings of 4-point Gauss panels (0.5 m to 120 m, 2 m
// beyond to 300 m) with 1440 points around each.
std::vector<double> freeSpaceKernel(int type, double size, double azimuthDeg, double inclinationDeg, double z,
                                    const std::vector<double>& pulsesAms, double pulseMs) {
    const double inc = inclinationDeg * kPi / 180.0;
    const Vec b{std::cos(inc), 0.0, -std::sin(inc)};  // north, east, down
    const double gx[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    const double gw[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    const int angles = 1440;
    std::vector<double> sums(pulsesAms.size(), 0.0);
    for (double lo = 0.0; lo < 300.0;) {
        const double width = lo < 120.0 ? 0.5 : 2.0;
        for (int g = 0; g < 4; ++g) {
            const double r = lo + width * (1.0 + gx[g]) / 2;
            const double area = gw[g] * width / 2 * r * 2.0 * kPi / angles * 0.001;
            for (int k = 0; k < angles; ++k) {
                const double phi = 2.0 * kPi * (k + 0.5) / angles;
                const Vec h = loopField(type, size, azimuthDeg, {r * std::cos(phi), r * std::sin(phi), z});
                const double along = h[0] * b[0] + h[1] * b[1] + h[2] * b[2];
                const Vec perp{h[0] - along * b[0], h[1] - along * b[1], h[2] - along * b[2]};
                const double bperp = kMu0 * std::sqrt(perp[0] * perp[0] + perp[1] * perp[1] + perp[2] * perp[2]);
                for (std::size_t j = 0; j < pulsesAms.size(); ++j) {
                    const double tip = kGammaProton * bperp / 2 * (pulsesAms[j] / pulseMs) * pulseMs * 0.001;
                    sums[j] += area * bperp * std::sin(tip);
                }
            }
        }
        lo += width;
    }
    return sums;
}

KernelInputs resistiveLoop(int type, double azimuthDeg) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    in.loopType = type;
    in.sizeM = type == 3 ? 50.0 : 100.0;
    in.azimuthDeg = azimuthDeg;
    in.layers = 1;
    in.bottomM = {150.0};
    in.resistivityOhmM = {1e6};
    return in;
}

std::array<double, kGridNodes> rowMaxima(const KernelMatrix& m) {
    std::array<double, kGridNodes> row{};
    for (int j = 0; j < kGridNodes; ++j) {
        for (int i = 0; i < kGridNodes; ++i) row[j] = std::max(row[j], std::abs(m.kernel(i, j)));
    }
    return row;
}

// The accurate kernel of an eight turned across the field, of a square turned by 45 degrees
// and of a circle (which no turn changes) agrees with the static kernel of the turned loop
// within 1 % of the row maximum. Turning only the points and not the field's components
// leaves the eight's kernel at its azimuth-0 value, 16 % of the maximum away near 20 m. The
// 100 m square at 5.3 m needs its 256 angles: with 64 it is off by 2 to 3 % above 2000 A-ms.
TEST(LoopAzimuth, AccurateKernelOfTheTurnedLoop) {
    struct Row {
        int type;
        double azimuth, depthM;
    };
    const Row rows[] = {{3, 90.0, 10.0}, {3, 90.0, 20.0}, {2, 45.0, 10.0}, {2, 0.0, 5.3}, {1, 37.0, 10.0}};
    const int pulses[] = {40, 60, 75};
    for (const Row& row : rows) {
        const KernelInputs in = resistiveLoop(row.type, row.azimuth);
        KernelMatrix standard;
        ASSERT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 0, "."}, standard).ok);
        const std::array<double, kGridNodes> row99 = rowMaxima(standard);
        const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
        AccurateDepthField field;
        ASSERT_TRUE(accurateDepthField(in, row.depthM, AccurateSettings{}, field));
        const std::array<Complex, kGridNodes> k =
            accurateDepthKernel(in, field, q, std::array<double, kGridNodes>{}, AccurateSettings{});
        std::vector<double> qs;
        for (int j : pulses) qs.push_back(q[static_cast<std::size_t>(j)]);
        const std::vector<double> expected =
            freeSpaceKernel(row.type, in.sizeM, row.azimuth, in.inclinationDeg, row.depthM, qs, in.pulseMs);
        for (std::size_t p = 0; p < qs.size(); ++p) {
            const std::size_t j = static_cast<std::size_t>(pulses[p]);
            const Complex reference = kernelScale(in.turns, in.larmorHz) * expected[p];
            EXPECT_LT(std::abs(k[j] - reference), 0.01 * row99[j])
                << "type " << row.type << " azimuth " << row.azimuth << " z " << row.depthM << " q " << q[j]
                << ": accurate " << k[j] << " static " << reference;
        }
    }
}

// The standard kernel of an eight turned across the field agrees with the same within 2 % of
// the row maximum at depths down to 10 m.
TEST(LoopAzimuth, StandardKernelOfATurnedEight) {
    const KernelInputs in = resistiveLoop(3, 90.0);
    KernelMatrix m;
    ASSERT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 0, "."}, m).ok);
    const std::array<double, kGridNodes> row = rowMaxima(m);
    const int pulses[] = {30, 45, 60};
    std::vector<double> qs;
    for (int j : pulses) qs.push_back(m.pulseMomentsAms[static_cast<std::size_t>(j)]);
    for (int i : {24, 30, 36}) {  // 3.8, 6.1 and 9.2 m
        const double z = m.depthsM[static_cast<std::size_t>(i)];
        ASSERT_LT(z, 10.0);
        const std::vector<double> expected = freeSpaceKernel(3, in.sizeM, 90.0, in.inclinationDeg, z, qs, in.pulseMs);
        for (std::size_t p = 0; p < qs.size(); ++p) {
            const int j = pulses[p];
            const double reference = kernelScale(in.turns, in.larmorHz) * expected[p];
            EXPECT_LT(std::abs(m.kernel(i, j) - reference), 0.02 * row[static_cast<std::size_t>(j)])
                << "z " << z << " q " << qs[p] << ": standard " << m.kernel(i, j) << " static " << reference;
        }
    }
}

}  // namespace
}  // namespace mrs::kernel
