// The kernel computation with the real field library.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/kernel/run_sequence.h"
#include "test_files.h"

namespace mrs::kernel {
namespace {

KernelInputs example(int type, double azimuth) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    in.loopType = type;
    in.azimuthDeg = azimuth;
    in.halfSeparationM = type >= 3 ? 5.0 : 0.0;
    if (type >= 3) in.sizeM = 50.0;
    in.elliptical = true;
    return in;
}

// Largest difference between two tables, relative to the largest receive field, over the
// angles that lie off the loop's axes. On an axis the across component of the field is zero
// by symmetry and the library returns rounding noise there, whose sign decides the sign of
// the elliptical correction; those angles are compared only without that correction.
double worstRelative(const DepthFieldTable& a, const DepthFieldTable& b, bool skipAxes) {
    double worst = 0.0, scale = 0.0;
    const int quarter = (a.angles - 1) / 4;
    for (int k = 0; k < a.angles; ++k) {
        if (skipAxes && k % quarter == 0) continue;
        for (int j = 0; j < kRadii; ++j) {
            worst = std::max({worst, std::abs(a.br(k, j) - b.br(k, j)), std::abs(a.bt(k, j) - b.bt(k, j))});
            scale = std::max(scale, std::abs(b.br(k, j)));
        }
    }
    return worst / scale;
}

// The symmetry rules replace field calls by reflections of angles already computed; over a
// layered conductive earth they must give what the calls give.
TEST(KernelWithFieldLibrary, SymmetryAgreesWithDirectCalls) {
    for (bool elliptical : {false, true}) {
        for (int type : {2, 3, 4}) {
            for (double depth : {0.5, 12.0, 60.0}) {
                KernelInputs sym = example(type, 0.0), direct = example(type, 2.5);
                sym.elliptical = direct.elliptical = elliptical;
                DepthFieldTable a, b;
                ASSERT_TRUE(computeDepthFields(makeFieldSetup(sym, "."), depth, fieldLibrary(), a));
                ASSERT_TRUE(computeDepthFields(makeFieldSetup(direct, "."), depth, fieldLibrary(), b));
                EXPECT_LT(worstRelative(a, b, elliptical), 1e-4)
                    << "type " << type << " depth " << depth << " elliptical " << elliptical;
            }
        }
    }
}

TEST(KernelWithFieldLibrary, CircleRingsUnderAVerticalField) {
    KernelInputs in = example(1, 17.0);
    in.inclinationDeg = -90.0;
    DepthFieldTable t;
    ASSERT_TRUE(computeDepthFields(makeFieldSetup(in, "."), 25.0, fieldLibrary(), t));
    for (int j = 1; j < kRadii; ++j) {
        double ring = std::abs(t.br(0, j));
        for (int k = 1; k < t.angles; ++k) ASSERT_NEAR(std::abs(t.br(k, j)), ring, 1e-6 * ring) << j;
    }
}

// Over a conducting half-space Re H . Im H changes sign across the plane (at 41 m under a
// 100 m circle over 1E4 ohm-m, between 85 and 90 m from the centre). The receive field must
// stay smooth across that line: the real part keeps its sign, and the parabola that the
// integration fits through the nodes stays near the field's size between them.
TEST(KernelWithFieldLibrary, ReceiveFieldSmoothWhereTheFieldPartsTurn) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    in.layers = 1;
    in.bottomM = {150.0};
    in.resistivityOhmM = {10000.0};
    std::vector<float> ray;
    FieldFunction recording = [&](float* block, char* path, int length) {
        fieldLibrary()(block, path, length);
        ray.assign(block + 1, block + 1 + 6 * kRadii);
    };
    FieldSetup setup = makeFieldSetup(in, ".");
    DepthFieldTable t;
    ASSERT_TRUE(computeDepthFields(setup, 41.0, recording, t));
    ASSERT_EQ(ray.size(), std::size_t{6 * kRadii});  // one call: the ray at angle 0
    auto cosine = [&](int j) {
        const float* h = &ray[static_cast<std::size_t>(6 * j)];
        return vectorCosine({h[0], h[1], h[2]}, {h[3], h[4], h[5]});
    };
    const double* r = setup.grid.r.data();
    int turns = 0;
    for (int j = 1; j + 2 < kRadii; ++j) {
        if ((cosine(j) > 0.0) == (cosine(j + 1) > 0.0)) continue;
        ++turns;
        Complex a = t.br(0, j), b = t.br(0, j + 1), c = t.br(0, j + 2);
        EXPECT_GT(a.real() * b.real(), 0.0) << "r = " << r[j];
        Parabola re = fitParabola(r[j], a.real(), r[j + 1], b.real(), r[j + 2], c.real());
        Parabola im = fitParabola(r[j], a.imag(), r[j + 1], b.imag(), r[j + 2], c.imag());
        double mid = 0.5 * (r[j] + r[j + 1]);
        double between = std::abs(Complex(re.at(mid), im.at(mid)));
        EXPECT_GT(between, 0.9 * std::min(std::abs(a), std::abs(b))) << "r = " << r[j];
        EXPECT_LT(between, 1.1 * std::max(std::abs(a), std::abs(b))) << "r = " << r[j];
    }
    EXPECT_GE(turns, 1);
}

// Worker threads each have their own working tables in the library; the matrix must not
// depend on how the depths fall to them. A square with the reference half-space alternating
// with the section keeps the calls few (ten per depth) but the tables changing between them.
TEST(KernelWithFieldLibrary, ThreadsGiveTheSameMatrix) {
    std::string dir = testing::freshFolder();
    KernelInputs in = example(2, 0.0);
    in.shiftTable = {1, 100, 2001, 8000, 2004};
    ComputeOptions serial{fieldLibrary(), nullptr, 1, dir};
    ComputeOptions parallel{fieldLibrary(), nullptr, 6, dir};
    ASSERT_TRUE(ComputeKernel(dir + "/serial.mrm", in, serial).ok);
    ASSERT_TRUE(ComputeKernel(dir + "/parallel.mrm", in, parallel).ok);
    EXPECT_TRUE(*readWholeFile(dir + "/serial.mrm") == *readWholeFile(dir + "/parallel.mrm"));
}

// The kernel of the example job: largest near the surface at small pulse moments, and
// reaching deeper as the pulse moment grows. At large moments the kernel oscillates in the
// top few metres faster than the depth grid resolves (the tipping angle there passes many
// turns), so the depth of its largest value is followed below 5 m, where it is resolved.
TEST(KernelWithFieldLibrary, SensitivityMovesDownWithThePulseMoment) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    KernelMatrix m;
    ASSERT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 0, "."}, m).ok);
    auto peakDepth = [&](int j, double fromM) {
        int best = -1;
        for (int i = 0; i < kGridNodes; ++i) {
            if (m.depthsM[i] < fromM) continue;
            if (best < 0 || std::abs(m.kernel(i, j)) > std::abs(m.kernel(best, j))) best = i;
        }
        return m.depthsM[best];
    };
    EXPECT_LT(peakDepth(10, 0.0), 0.5);
    double previous = 5.0;
    for (int j : {50, 60, 70, 80, 90}) {
        double z = peakDepth(j, 5.0);
        EXPECT_GT(z, previous) << "pulse index " << j;
        previous = z;
    }
    EXPECT_GT(previous, 40.0);
}

}  // namespace
}  // namespace mrs::kernel
