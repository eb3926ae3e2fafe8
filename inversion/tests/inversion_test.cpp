#include "mrs/inversion/inversion.h"

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "synthetic_inversion.h"

namespace mrs::inversion {
namespace {

using testing::ModelLayer;

// One aquifer of 30 % water between 15 and 45 m in dry ground, T2* 200 ms, T1 400 ms.
const std::vector<ModelLayer> kAquifer = {
    {0.0, 15.0, 0.0, 100.0, 300.0},
    {15.0, 45.0, 0.30, 200.0, 400.0},
    {45.0, 150.0, 0.0, 100.0, 300.0},
};

testing::SoundingSpec aquiferSpec(double noise) {
    testing::SoundingSpec spec;
    spec.q1 = testing::logSpaced(30.0, 9000.0, 24);
    spec.header = testing::inversionHeader(300);  // dt = 2 ms, tau = 640 ms
    spec.windowSamples = 100;
    spec.relativeNoise = noise;
    return spec;
}

// Water-weighted mean of a per-layer value over the layers inside [top, bottom].
double weightedMean(const InversionResult& r, double top, double bottom, double LayerResult::*x) {
    double sw = 0, swx = 0;
    for (const LayerResult& l : r.layers) {
        if (l.topM < top || l.bottomM > bottom) continue;
        sw += l.w;
        swx += l.w * (l.*x);
    }
    return sw > 0 ? swx / sw : 0.0;
}

struct Recovery {
    double noise;
    double t1Parameter;     // negative: automatic
    double waterTolerance;  // on the mean water content of 20..40 m (fraction)
    double t2Tolerance;     // relative, on the water-weighted T2* of the aquifer's layers
    double t1Tolerance;     // relative, on the water-weighted T1
};

// The known model comes back. Measured (24 records, 24 layers, W = 100, automatic water
// parameter):
//   noise-free, T1 parameter 10:  w(20..40 m) 0.301, T2* 196.8 ms, T1 428 ms
//   5 % noise,  T1 parameter 10:  w(20..40 m) 0.305, T2* 196.8 ms, T1 417 ms
//   noise-free, T1 automatic:     T1 542 ms: the automatic parameter of the water pass
//   (130) damps the recovery factors towards 0 and so lengthens T1.
TEST(InvertSounding, RecoversAKnownAquifer) {
    const KernelMatrix m = testing::makeLoopKernel({});
    const Recovery cases[] = {{0.0, 10.0, 0.015, 0.05, 0.10},
                              {0.05, 10.0, 0.03, 0.05, 0.10},
                              {0.0, -1.0, 0.015, 0.05, 0.40}};
    for (const Recovery& c : cases) {
        const Sounding s = testing::makeSounding(m, kAquifer, aquiferSpec(c.noise));
        InversionSettings settings;
        settings.regularizationT1 = c.t1Parameter;
        const InversionOutcome out = invertSounding(s, m, settings);
        ASSERT_EQ(out.errorCode, 0) << out.detail;
        const InversionResult& r = out.result;
        ASSERT_EQ(r.layers.size(), 24u);
        const double w = testing::meanWater(r, 20.0, 40.0);
        const double t2 = weightedMean(r, 15.0, 45.0, &LayerResult::t2StarMs);
        const double t1 = weightedMean(r, 15.0, 45.0, &LayerResult::t1Ms);
        std::printf("noise %.2f, T1 parameter %g: w(20..40 m) = %.4f, T2* %.1f ms, T1 %.1f ms; "
                    "RMSE FID1 %.2f nV, FID2 %.2f nV, water parameter %.1f\n",
                    c.noise, c.t1Parameter, w, t2, t1, r.rmseFid1, r.rmseFid2, r.parameterW);
        EXPECT_NEAR(w, 0.30, c.waterTolerance) << "noise " << c.noise;
        EXPECT_NEAR(t2, 200.0, 200.0 * c.t2Tolerance) << "noise " << c.noise;
        EXPECT_NEAR(t1, 400.0, 400.0 * c.t1Tolerance) << "noise " << c.noise;

        for (const LayerResult& l : r.layers) {
            EXPECT_GE(l.w, 0.0);
            if (l.w > 0) {
                EXPECT_GE(l.t1Ms, 50.0);
                EXPECT_LE(l.t1Ms, 3000.0);
            } else {
                EXPECT_EQ(l.t2StarMs, 0.0);
                EXPECT_EQ(l.t1Ms, 0.0);
            }
        }
        ASSERT_EQ(r.tradeOff.size(), 101u);
        EXPECT_EQ(r.tradeOff[100].parameter, 2000.0);
        // Row 0 has parameter 0: no regularisation, so the smallest misfit of the scan.
        EXPECT_EQ(r.tradeOff[0].parameter, 0.0);
        for (const TradeOffRow& row : r.tradeOff) {
            EXPECT_LE(r.tradeOff[0].rmseNv, row.rmseNv * (1 + 1e-9));
        }
    }
}

TEST(InvertSounding, LoopSizeAndTypeOfTheMatrix) {
    testing::LoopKernel spec;
    spec.loopSizeM = 75.0;
    const KernelMatrix m = testing::makeLoopKernel(spec);
    const Sounding s = testing::makeSounding(m, kAquifer, aquiferSpec(0.0));
    InversionSettings settings;
    settings.layers = 6;
    settings.dataLoopSizeM = 100.0;
    InversionOutcome out = invertSounding(s, m, settings);
    EXPECT_EQ(out.errorCode, 6);
    EXPECT_TRUE(out.result.layers.empty());

    settings.dataLoopSizeM = 75.0;
    EXPECT_EQ(invertSounding(s, m, settings).errorCode, 0);
    settings.dataLoopSizeM = -1.0;  // a synthetic sounding carries no loop size
    EXPECT_EQ(invertSounding(s, m, settings).errorCode, 0);

    settings.dataLoopType = 2;
    EXPECT_EQ(invertSounding(s, m, settings).errorCode, 4);
}

TEST(InvertSounding, ShortFid1AndTooFewRecords) {
    const KernelMatrix m = testing::makeLoopKernel({});
    testing::SoundingSpec spec = aquiferSpec(0.0);
    Sounding s = testing::makeSounding(m, kAquifer, spec);
    s.header[4] = 20;
    InversionSettings settings;
    settings.layers = 4;
    InversionOutcome out = invertSounding(s, m, settings);
    EXPECT_EQ(out.errorCode, 0);
    EXPECT_TRUE(out.result.shortFid1);
    ASSERT_EQ(out.result.layers.size(), 4u);
    EXPECT_EQ(out.result.layers[2].topM, 3.0);
    EXPECT_EQ(out.result.layers[2].bottomM, 6.0);
    EXPECT_EQ(out.result.layers[2].w, 0.0);
    EXPECT_EQ(out.result.records.size(), 24u);
    EXPECT_EQ(out.result.inclinationDeg, -60);
    EXPECT_TRUE(out.result.tradeOff.empty());

    s = testing::makeSounding(m, kAquifer, spec);
    s.count = 1;
    out = invertSounding(s, m, settings);
    EXPECT_EQ(out.errorCode, 2);
    EXPECT_NE(out.detail.find("at least 2"), std::string::npos);
}

// One layer uses the closed formula; T1 follows the ratio of the FID2 and FID1 amplitudes.
TEST(InvertSounding, SingleLayer) {
    const KernelMatrix m = testing::makeLoopKernel({});
    const std::vector<ModelLayer> uniform = {{0.0, 150.0, 0.2, 250.0, 600.0}};
    const Sounding s = testing::makeSounding(m, uniform, aquiferSpec(0.0));
    InversionSettings settings;
    settings.layers = 1;
    settings.regularizationW = 0.0;
    settings.regularizationT1 = 0.0;
    const InversionOutcome out = invertSounding(s, m, settings);
    ASSERT_EQ(out.errorCode, 0) << out.detail;
    ASSERT_EQ(out.result.layers.size(), 1u);
    const LayerResult& l = out.result.layers[0];
    EXPECT_NEAR(l.w, 0.2, 0.002);
    EXPECT_NEAR(l.t2StarMs, 250.0, 5.0);
    EXPECT_NEAR(l.t1Ms, 600.0, 12.0);
    EXPECT_EQ(out.result.parameterW, 0.0);
}

TEST(ApparentT1, RuleAndLimits) {
    const double tau = 640.0;
    EXPECT_NEAR(apparentT1(1.0, 1.0 - std::exp(-640.0 / 400.0), tau, 300), 400.0, 1e-9);
    EXPECT_EQ(apparentT1(1.0, 0.0, tau, 300), 3000.0);     // nothing recovered: longest
    EXPECT_EQ(apparentT1(1.0, 1.2, tau, 300), 50.0);       // fully recovered: shortest
    EXPECT_EQ(apparentT1(0.0, 0.5, tau, 300), 50.0);
    EXPECT_EQ(apparentT1(1.0, 0.5, tau, 10), 50.0);        // no second FID
    EXPECT_EQ(apparentT1(1.0, 1e-9, tau, 300), 3000.0);
    EXPECT_EQ(apparentT1(1.0, 0.999999, tau, 300), 50.0);
}

}  // namespace
}  // namespace mrs::inversion
