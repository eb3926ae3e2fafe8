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
// lobes (180 sides each) with twice the sides change it by less than 5E-5 at 5 m (2.5E-5
// measured; lobes inscribed in their circles instead of of their area: 1.5E-4).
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
