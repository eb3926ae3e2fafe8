// The accurate kernel: against a brute-force integration of the same integrand, converged in
// its own settings, and written in the matrix format by the same run sequence.
#include <cmath>

#include <gtest/gtest.h>

#include "emfield_fine.h"
#include "mrs/file_io.h"
#include "mrs/kernel/accurate_kernel.h"
#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/kernel/rotating_fields.h"
#include "mrs/kernel/run_sequence.h"
#include "circle_static_field.h"
#include "test_files.h"

namespace mrs::kernel {
namespace {

// A 100 m circle, 2000 Hz, 60 degrees north, 40 ms pulses up to 10000 A-ms, over 1000 ohm-m.
KernelInputs resistiveCircle(double signedDepthM) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    in.layers = 1;
    in.bottomM = {150.0};
    in.resistivityOhmM = {1000.0};
    in.signedMaxDepthM = signedDepthM;
    return in;
}

// The largest |K| over the depths at every pulse moment, from the standard matrix: the scale
// against which the accurate kernel's errors are measured.
std::array<double, kGridNodes> rowMaxima(const KernelInputs& in) {
    KernelInputs all = in;
    all.signedMaxDepthM = 100.0;
    KernelMatrix m;
    EXPECT_TRUE(computeKernelMatrix(all, {fieldLibrary(), nullptr, 0, "."}, m).ok);
    std::array<double, kGridNodes> row{};
    for (int j = 0; j < kGridNodes; ++j) {
        for (int i = 0; i < kGridNodes; ++i) row[j] = std::max(row[j], std::abs(m.kernel(i, j)));
    }
    return row;
}

std::array<Complex, kGridNodes> accurateAt(const KernelInputs& in, double depthM, const AccurateSettings& s) {
    AccurateDepthField field;
    EXPECT_TRUE(accurateDepthField(in, depthM, s, field));
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    return accurateDepthKernel(in, field, q, std::array<double, kGridNodes>{}, s);
}

// Brute force: the field computed at every one of 6700 radii (a circle's field is one ray
// turned), the integrand evaluated on 720 angles of each ring, a plain midpoint rule. The
// steps (2.5 cm out to 150 m, 0.5 degree) keep the change of the tipping angle per step
// under about 0.5 rad at the largest pulse moment, where the midpoint rule's error is
// 1E-2 of a step's contribution and alternates in sign from step to step.
TEST(AccurateKernel, AgreesWithABruteForceIntegralWhereTheKernelOscillates) {
    const double depthM = 4.0;
    KernelInputs in = resistiveCircle(-depthM);
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    const int pulses[] = {60, 80, 99};
    const std::array<double, kGridNodes> row = rowMaxima(in);

    std::vector<double> radii;
    for (double r = 0.0125; r < 150.0; r += 0.025) radii.push_back(r);
    for (double r = 150.25; r < 500.0; r += 0.5) radii.push_back(r);
    std::vector<double> wx, wy;
    accurateWire(1, in.sizeM, 0.0, 1440, wx, wy);
    std::vector<double> ry(radii.size(), 0.0), rz(radii.size(), depthM), h(6 * radii.size());
    const double bottom[2] = {0.02, 150.0}, rho[2] = {1e8, 1000.0};
    EmfieldFineRequest request{static_cast<int>(wx.size()), wx.data(), wy.data(), 0.01, 2, bottom, rho,
                               in.larmorHz, static_cast<int>(radii.size()), radii.data(), ry.data(), rz.data(),
                               4, 0.01};
    ASSERT_EQ(emfield_fine(&request, h.data()), 0);

    const int angles = 720;
    const EarthFieldFrame frame = earthFieldFrame(in.inclinationDeg * kDegToRad, 0.0);
    const double tau = in.pulseMs * 0.001;
    std::array<Complex, 3> sums{};
    for (std::size_t i = 0; i < radii.size(); ++i) {
        const double dr = radii[i] < 150.0 ? 0.025 : 0.5;
        const double* v = &h[6 * i];
        for (int k = 0; k < angles; ++k) {
            const double phi = 2.0 * kPi * (k + 0.5) / angles;
            FieldVector f{v[0] * std::cos(phi), v[0] * std::sin(phi), v[2],
                          v[3] * std::cos(phi), v[3] * std::sin(phi), v[5]};
            Complex br, bt;
            rotatingParts(f, frame, br, bt);
            const double psi = kernelPhase(br.real(), br.imag()) + kernelPhase(bt.real(), bt.imag());
            const double area = radii[i] * dr * 2.0 * kPi / angles * 0.001;
            for (std::size_t p = 0; p < 3; ++p) {
                const double current = q[static_cast<std::size_t>(pulses[p])] / in.pulseMs;
                const double theta = kGammaProton * std::abs(bt) * current * tau;
                sums[p] += area * std::sin(theta) * std::abs(br) * std::polar(1.0, psi);
            }
        }
    }
    const std::array<Complex, kGridNodes> k = accurateAt(in, depthM, AccurateSettings{});
    for (std::size_t p = 0; p < 3; ++p) {
        const std::size_t j = static_cast<std::size_t>(pulses[p]);
        const Complex brute = kernelScale(in.turns, in.larmorHz) * sums[p];
        EXPECT_LT(std::abs(k[j] - brute), 1e-3 * row[j]) << "q = " << q[j] << " brute " << brute << " accurate " << k[j];
    }
}

// Halving every step of the accurate computation (grids, sub-steps, wire sides, field
// tables, wire elements) changes the kernel by less than 1E-4 of the row maximum. At 2 m
// the kernel oscillates fastest within the depths that the accuracy is held to. An eight's
// lobes with twice the sides change it by less than 5E-5 at 5 m (1E-5 measured; lobes
// inscribed in their circles instead of having their area: beyond 5E-5 at most moments).
TEST(AccurateKernel, FinerSettingsChangeNothing) {
    struct Case {
        int type;
        double depthM, tolerance;
        bool sidesOnly;
    };
    for (const Case& c : {Case{1, 2.0, 1e-4, false}, Case{3, 5.0, 5e-5, true}}) {
        KernelInputs in = resistiveCircle(-c.depthM);
        if (c.type == 3) {  // 50 m lobes over the example job's layers
            in = kernelInputsFromJob(exampleJob());
            in.loopType = 3;
            in.sizeM = 50.0;
        }
        AccurateSettings doubled = finer(AccurateSettings{});
        if (c.sidesOnly) {
            doubled = AccurateSettings{};
            doubled.circleVertices *= 2;
        }
        const std::array<double, kGridNodes> row = rowMaxima(in);
        const std::array<Complex, kGridNodes> a = accurateAt(in, c.depthM, AccurateSettings{});
        const std::array<Complex, kGridNodes> b = accurateAt(in, c.depthM, doubled);
        for (int j = 0; j < kGridNodes; j += c.sidesOnly ? 1 : 3) {
            EXPECT_LT(std::abs(a[j] - b[j]), c.tolerance * row[j]) << "type " << c.type << " z = " << c.depthM << " j = " << j;
        }
    }
}

// The kernel of a 100 m circle over an insulating earth (1E6 ohm-m: at 2000 Hz its field is
// the static field of the wire to 1E-5) at the shallow cells, where the wire lies 4 cm to 2 m
// above the water and the largest pulse moments turn the protons through thousands of
// radians close under it, against the plane integral of the field of the true circle
// (closed form, circle_static_field.h) done here:
//   K(q) = c ∫∫ |B_perp| sin(gamma |B_perp|/2 q) r dr dphi,
// the wire 0.01 m deep as in the computation. Radially 8-point Gauss panels no wider than a
// quarter of the distance to the wire nor than 2 rad of the largest tipping angle, out to
// 2000 m; around each ring the trapezoidal rule on [0, pi] (the integrand is even in phi)
// with 32 + 0.4 x (largest tipping angle in rad) intervals. Halving the panels and doubling
// the angles changes the reference by less than 1E-8 of the row maximum.
// Tolerances (of the row maximum), with what was measured: 1E-4 from 0.5 m down (3E-5), 5E-4
// at 0.2 m (1.6E-4), 1E-3 at 5 cm up to 2500 A-ms (3.5E-4) and 5E-3 at 4300 A-ms (3.3E-4;
// 2E-3 to 4E-2 above, as at 0.1 m beyond 5000 A-ms, where the points that the computation can
// afford no longer follow the tipping angle). At 5 cm no closer agreement means anything: the
// wire 5 mm higher or lower changes that cell's kernel by a third of the row maximum, and the
// cell at 0.2 m by 2 to 6 %.
TEST(AccurateKernel, ShallowCellsAgreeWithTheFieldOfTheTrueCircle) {
    struct Case {
        double depthM;
        std::vector<int> pulses;
        double tolerance;
    };
    const Case cases[] = {{0.05, {20, 40, 60, 70}, 1e-3}, {0.05, {80}, 5e-3}, {0.2, {40, 75, 90, 99}, 5e-4},
                          {0.5, {60, 80, 99}, 1e-4}, {2.0, {20, 75, 90, 99}, 1e-4}};
    KernelInputs in = resistiveCircle(-1.0);
    in.resistivityOhmM = {1e6};
    const std::array<double, kGridNodes> row = rowMaxima(in);
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    const double a = in.sizeM / 2.0, inc = in.inclinationDeg * kPi / 180.0;
    const double bx = std::cos(inc), bz = -std::sin(inc);  // the Earth's field, x north, z down
    const double gx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                          0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    const double gw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                          0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    for (const Case& c : cases) {
        const double dz = c.depthM - 0.01;
        double largest = 0.0;
        for (int j : c.pulses) largest = std::max(largest, q[static_cast<std::size_t>(j)]);
        auto tipPerTesla = [&](double qAms) { return kGammaProton / 2.0 * qAms * 1e-3; };  // one turn: I tau = q
        std::vector<double> sums(c.pulses.size(), 0.0);
        for (double lo = 0.0; lo < 2000.0;) {
            double hr, hz;
            test::circleStaticField(a, lo, dz, hr, hz);
            const double distance = std::sqrt((lo - a) * (lo - a) + dz * dz);
            const double tip = tipPerTesla(largest) * kMu0 * std::hypot(hr, hz);
            const double width = std::min({0.25 * distance, 2.0 * distance / std::max(tip, 1e-9), 0.1 * std::max(lo, 1.0), 5.0});
            for (int g = 0; g < 8; ++g) {
                const double r = lo + width * (1.0 + gx[g]) / 2.0;
                test::circleStaticField(a, r, dz, hr, hz);
                const double b2 = kMu0 * kMu0 * (hr * hr + hz * hz);
                const int n = 32 + static_cast<int>(0.4 * tipPerTesla(largest) * std::sqrt(b2));
                for (int k = 0; k <= n; ++k) {
                    const double phi = kPi * k / n;
                    const double along = kMu0 * (bx * hr * std::cos(phi) + bz * hz);
                    const double perp = std::sqrt(std::max(b2 - along * along, 0.0));
                    const double w = gw[g] * width / 2.0 * r * (k == 0 || k == n ? 1.0 : 2.0) * kPi / n * 0.001;
                    for (std::size_t p = 0; p < c.pulses.size(); ++p) {
                        sums[p] += w * perp * std::sin(tipPerTesla(q[static_cast<std::size_t>(c.pulses[p])]) * perp);
                    }
                }
            }
            lo += width;
        }
        const std::array<Complex, kGridNodes> k = accurateAt(in, c.depthM, AccurateSettings{});
        for (std::size_t p = 0; p < c.pulses.size(); ++p) {
            const std::size_t j = static_cast<std::size_t>(c.pulses[p]);
            const double reference = kernelScale(in.turns, in.larmorHz) * sums[p];
            EXPECT_LT(std::abs(k[j] - reference), c.tolerance * row[j])
                << "z " << c.depthM << " q " << q[j] << ": accurate " << k[j] << " reference " << reference;
        }
    }
}

// Squares and eights take one quadrant of rays from the field library and mirror the rest;
// over a layered earth that must give what a call per ray gives.
TEST(AccurateKernel, MirroredRaysAgreeWithCalls) {
    AccurateSettings s;
    s.shapedRadialRefine = 1;
    s.angularRefine = s.squareAngularRefine = 1;
    s.circleVertices = 120;
    for (int type : {2, 3}) {
        KernelInputs in = resistiveCircle(-3.0);
        in.loopType = type;
        in.sizeM = 50.0;
        in.halfSeparationM = 5.0;
        in.layers = 2;
        in.bottomM = {10.0, 100.0};
        in.resistivityOhmM = {30.0, 300.0};
        AccurateDepthField mirrored, called;
        ASSERT_TRUE(accurateDepthField(in, 3.0, s, mirrored));
        s.mirrorRays = false;
        ASSERT_TRUE(accurateDepthField(in, 3.0, s, called));
        s.mirrorRays = true;
        double worst = 0.0, size = 0.0;
        for (std::size_t i = 0; i < called.real.size(); ++i) {
            for (std::size_t e = 0; e < 6; ++e) {
                worst = std::max(worst, std::fabs(mirrored.real[i][e] - called.real[i][e]));
                size = std::max(size, std::fabs(called.real[i][e]));
            }
        }
        EXPECT_LT(worst, 1e-5 * size) << "type " << type;  // single-precision tables: 1.4E-6 seen
    }
}

// mrs kernel --accurate and the Run button in accurate mode go through the same sequence:
// the matrix file has the standard layout, the single-depth run its signal file.
TEST(AccurateKernel, RunWritesTheMatrixFormat) {
    const std::string dir = testing::freshFolder();
    KernelInputs in = resistiveCircle(-6.0);
    ComputeOptions options{fieldLibrary(), nullptr, 2, dir};
    options.accurate = true;
    ComputeResult r = ComputeKernel(dir + "/acc.mrm", in, options);
    ASSERT_TRUE(r.ok) << r.message;
    std::string error;
    std::optional<KernelMatrix> m = readKernelMatrix(dir + "/acc.mrm", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->depthsM[0], 6.0);
    EXPECT_TRUE(readWholeFile(dir + "/acc.dat").has_value());
    const std::array<Complex, kGridNodes> k = accurateAt(in, 6.0, AccurateSettings{});
    for (int j : {0, 50, 99}) {
        EXPECT_EQ(m->re[KernelMatrix::index(0, j)], scaledKernelValue(k[static_cast<std::size_t>(j)].real()));
    }
}

// Depths are computed on worker threads, each with its own working storage: the matrix is
// the same bit for bit on one thread and on several (coarse settings keep the run short).
TEST(AccurateKernel, ThreadsGiveTheSameMatrix) {
    AccurateSettings coarse;
    coarse.radialRefine = coarse.shapedRadialRefine = 1;
    coarse.angularRefine = coarse.squareAngularRefine = 1;
    coarse.circleVertices = 120;
    coarse.lnSubdivision = 1;
    coarse.stepFraction = coarse.shapedStepFraction = 0.05;
    coarse.maxPointsPerPulse = 20000;
    KernelInputs in = resistiveCircle(20.0);
    in.resistivityOhmM = {10.0};
    in.shiftTable = {1, 100, 2001, 8000, 2004};
    KernelMatrix one, several;
    ComputeOptions options{fieldLibrary(), nullptr, 1, "."};
    options.accurate = true;
    options.accurateSettings = coarse;
    ASSERT_TRUE(computeKernelMatrix(in, options, one).ok);
    options.threads = 6;
    ASSERT_TRUE(computeKernelMatrix(in, options, several).ok);
    EXPECT_TRUE(one.re == several.re && one.im == several.im);
}

}  // namespace
}  // namespace mrs::kernel
