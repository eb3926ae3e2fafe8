// The synthetic signal of the HYDRUS export worked by hand on a constant kernel.
//
// Kernel stored as 2000 - 1000i at every depth and pulse moment (the export takes the stored
// integers as they are), Larmor frequency 2000 Hz (dt = 2 ms, dead time t_d = 40 ms,
// recovery time 2 ms (10 + 20 + 120 + 10 + 10) = 340 ms). Two layers: 1-5 m (40 dm) with 25 %
// water and 5-11 m (60 dm) with 10 %. The trapezoids of a constant kernel sum to
// K * thickness(dm) * 0.01, so G = 800 - 400i and 1200 - 600i, and
//   Re = 0.25 * 800 + 0.1 * 1200 = 320, Im = -160,
//   e0 = |320 - 160i| exp(-40 / 200) = 292.918019064314 nV,
//   phase: Re > 0, Im < 0 gives 360 - atan(0.5) = 333.43 degrees, truncated to 333,
//   FID1 at sample i: exp(-(2 i + 40) / 200) (320 - 160i): 261.993840985 at i = 0,
//   249.216250583 at i = 5;
//   FID2 = -(1 - exp(-340 / 400)) FID1: -150.013761269 + 75.006880635i at i = 0.
#include <gtest/gtest.h>

#include <cmath>

#include "mrs/hydconv/hydrus_export.h"
#include "mrs/synthetic_files.h"

namespace mrs::hyd {

TEST(SyntheticSignal, ConstantKernelByHand) {
    KernelMatrix m;
    m.inclinationDeg = -60;
    m.loopType = 1;
    m.loopSizeM = 100;
    m.larmorHz = 2000;
    for (int i = 0; i < kKernelGridSize; ++i) {
        m.depthsM[static_cast<std::size_t>(i)] = 0.05 + 0.5 * i;
        m.pulseMomentsAms[static_cast<std::size_t>(i)] = 1 + 40.0 * i;
    }
    for (int d = 0; d < kKernelGridSize; ++d)
        for (int j = 0; j < kKernelGridSize; ++j) m.setKernel(d, j, {0.2, -0.1});

    LayeredModel model;
    model.count = 2;
    model.topM[0] = 1;
    model.bottomM[0] = 5;
    model.water[0] = 0.25;
    model.topM[1] = 5;
    model.bottomM[1] = 11;
    model.water[1] = 0.1;

    ExportKernel kernel;
    ASSERT_EQ(prepareExportKernel(m, model, kernel), "");
    const SyntheticSounding s = synthesize(kernel, model);
    for (int k = 0; k < kExportPulseMoments; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_NEAR(s.re[i], 320.0, 1e-9) << k;
        EXPECT_NEAR(s.im[i], -160.0, 1e-9) << k;
        EXPECT_NEAR(s.e0Nv[i], 292.918019064314, 1e-9) << k;
        EXPECT_EQ(s.phaseDeg[i], 333) << k;
    }

    ExportNoise noise(1, 0);
    const SyntheticRecord r = makeExportRecord(kernel, s, 3, 0.0, noise);
    ASSERT_GE(r.sampleLines(), 6);
    EXPECT_NEAR(r.columns[kFid1Re][0], 261.9938409849542, 1e-9);
    EXPECT_NEAR(r.columns[kFid1Im][0], -130.9969204924771, 1e-9);
    EXPECT_NEAR(r.columns[kFid1Re][5], 249.21625058284957, 1e-9);
    EXPECT_NEAR(r.columns[kFid2Re][0], -150.01376126938447, 1e-9);
    EXPECT_NEAR(r.columns[kFid2Im][0], 75.00688063469224, 1e-9);
}

}  // namespace mrs::hyd
