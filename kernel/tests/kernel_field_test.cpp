// The kernel computation with the real field library.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_inputs.h"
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

TEST(KernelWithFieldLibrary, ThreadsGiveTheSameMatrix) {
    std::string dir = testing::freshFolder();
    KernelInputs in = example(3, 30.0);
    in.shiftTable = {1, 100, 2001, 8000, 2004};
    ComputeOptions serial{fieldLibrary(), nullptr, 1, dir};
    ComputeOptions parallel{fieldLibrary(), nullptr, 6, dir};
    ASSERT_TRUE(ComputeKernel(dir + "/serial.mrm", in, serial).ok);
    ASSERT_TRUE(ComputeKernel(dir + "/parallel.mrm", in, parallel).ok);
    EXPECT_TRUE(*readWholeFile(dir + "/serial.mrm") == *readWholeFile(dir + "/parallel.mrm"));
}

// The kernel of the example job: largest near the surface at small pulse moments, and
// reaching deeper as the pulse moment grows.
TEST(KernelWithFieldLibrary, SensitivityMovesDownWithThePulseMoment) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    KernelMatrix m;
    ASSERT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 0, "."}, m).ok);
    auto peakDepth = [&](int j) {
        int best = 0;
        for (int i = 0; i < kGridNodes; ++i) {
            if (std::abs(m.kernel(i, j)) > std::abs(m.kernel(best, j))) best = i;
        }
        return m.depthsM[best];
    };
    double previous = 0.0;
    for (int j : {10, 30, 50, 70, 90}) {
        double z = peakDepth(j);
        EXPECT_GT(z, previous) << "pulse index " << j;
        previous = z;
    }
    EXPECT_GT(previous, 20.0);
}

}  // namespace
}  // namespace mrs::kernel
