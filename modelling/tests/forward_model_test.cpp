#include "mrs/modelling/forward_model.h"

#include <cmath>

#include <gtest/gtest.h>

#include "mrs/modelling/model_settings.h"
#include "mrs/text_reader.h"
#include "test_kernels.h"

namespace mrs::modelling {
namespace {

using testing::integerMatrix;

// The integer matrix is linear in j along q (re = 4 (j + 1) (100 - i)), so interpolation in
// q between grid nodes must reproduce the linear law in j exactly up to truncation.
TEST(KernelInterpolation, LinearBetweenTheNodesOnTheSideOfQ) {
    const KernelMatrix m = integerMatrix();  // q_j = 1 + j^2
    const int depth = 10;                    // re = 360 (j + 1)
    struct Case {
        double q;
        int expected;
    };
    const Case cases[] = {
        {1.0 + 25 * 25, 360 * 26},              // on node 25
        {1.0 + 25 * 25 + 25.5, 360 * 26 + 180},  // halfway to node 26: 360 (j + 1) + 360 / 2
        {1.0 + 25 * 25 - 24.5, 360 * 26 - 180},  // halfway back to node 24
        {1.0, 360},                              // node 0, reached from the pair (0, 1)
        {0.0, 0},                                // below the grid: extrapolated from (0, 1)
        {1.0 + 99 * 99, 36000},                  // node 99, from the pair (98, 99)
        {1.0 + 99 * 99 + 197, 36000 + 360},      // beyond the grid: extrapolated from (98, 99)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kernelAtPulseMoment(m, m.re, depth, c.q), c.expected) << "q = " << c.q;
    }
    // Truncation toward zero of a negative value: im = 11 (j + 1) - 2500 at depth 10.
    EXPECT_EQ(kernelAtPulseMoment(m, m.im, depth, 1.0 + 25 * 25 + 25.5), -2208);  // -2208.5
}

TEST(LayerIntegration, ConstantKernelGivesItsValueTimesThicknessInDecimetres) {
    // 0.005 sum (K + K) dt = 0.01 K (b - a) with a, b in dm.
    std::vector<int> t(100), k(100, 1234);
    for (int i = 0; i < 100; ++i) t[static_cast<std::size_t>(i)] = 10 * i;  // 0 .. 99 m
    EXPECT_EQ(integrateLayer(t, k, 10.0, 30.0), truncToInt(0.01 * 1234 * 200 + 0.5));
    EXPECT_EQ(integrateLayer(t, k, 10.25, 10.75), truncToInt(0.01 * 1234 * 5 + 0.5));  // one interval
    EXPECT_EQ(integrateLayer(t, k, 0.5, 98.0), truncToInt(0.01 * 1234 * 975 + 0.5));
}

TEST(LayerIntegration, LinearKernelIsIntegratedExactly) {
    // K = 2 t (t in dm): the trapezoids are exact, 0.01 (b^2 - a^2) for the integral of
    // 2 t dt times 0.005 / 0.5.
    std::vector<int> t(100), k(100);
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(i)] = 10 * i;
        k[static_cast<std::size_t>(i)] = 20 * i;
    }
    EXPECT_EQ(integrateLayer(t, k, 12.3, 45.6), truncToInt(0.01 * (456.0 * 456 - 123.0 * 123) + 0.5));
}

TEST(LayerIntegration, RepeatedTruncatedDepthsDoNotDivideByZero) {
    // Near the surface several depth nodes truncate to the same decimetre.
    std::vector<int> t(100), k(100, 1000);
    for (int i = 0; i < 100; ++i) t[static_cast<std::size_t>(i)] = i < 3 ? 0 : 10 * (i - 2);
    EXPECT_EQ(integrateLayer(t, k, 0.0, 2.0), 200);
}

TEST(LayerKernel, AdjacentLayersAddUpToTheirUnion) {
    const KernelMatrix m = integerMatrix();
    const std::vector<double> q = pulseMoments(12, 9000);
    const WaterModel split{{{10, 20, 1, 0.2, 0, 0.5}, {20, 35, 1, 0.2, 0, 0.5}}};
    const WaterModel whole{{{10, 35, 1, 0.2, 0, 0.5}}};
    const LayerKernel a = layerKernel(m, split, q), b = layerKernel(m, whole, q);
    for (int k = 0; k < 12; ++k) {
        const std::complex<double> sum = a.at(k, 0) + a.at(k, 1);
        // Each integral is rounded once, so the sum may differ by a unit per part.
        EXPECT_NEAR(sum.real(), b.at(k, 0).real(), 2.0) << k;
        EXPECT_NEAR(sum.imag(), b.at(k, 0).imag(), 2.0) << k;
        EXPECT_GT(b.at(k, 0).real(), 1000);
    }
}

TEST(LayerKernel, WaterContentScalesTheIntegratedKernel) {
    const KernelMatrix m = integerMatrix();
    const std::vector<double> q = pulseMoments(6, 5000);
    const WaterModel model{{{5, 15, 0.25, 0.2, 0, 0.5}}};
    const LayerKernel lk = layerKernel(m, model, q);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(lk.at(k, 0), 0.25 * lk.raw[static_cast<std::size_t>(k)]);
        EXPECT_EQ(lk.raw[static_cast<std::size_t>(k)].real(), std::trunc(lk.raw[static_cast<std::size_t>(k)].real()));
    }
}

TEST(LayerKernel, CapacityOfTheLayerKernel) {
    EXPECT_TRUE(layerKernelProblem(40, 47).empty());   // 41 x 47 = 1927
    EXPECT_FALSE(layerKernelProblem(40, 48).empty());  // 1968
    EXPECT_TRUE(layerKernelProblem(40, 40).empty());
}

TEST(ForwardModel, DeadTimeAndRecoveryFactors) {
    // 2000 Hz default timing: dead times 320 / 16 samples of 2 ms = 40 ms; the recovery
    // time tau = 2 ms (20 / 2 + 320 / 16 + 120 + 160 / 16 + 20 / 2) = 340 ms.
    const RecordHeader h = headerFromTiming(SoundingTiming{}, 2000);
    const WaterLayer layer{10, 30, 0.3, 0.2, 0, 0.5};
    const LayerFactors f = layerFactors(layer, h, 2000);
    EXPECT_NEAR(f.h, std::exp(-40.0 / 200.0), 1e-15);
    EXPECT_NEAR(f.j, std::exp(-40.0 / 200.0), 1e-15);
    EXPECT_NEAR(f.i, std::exp(-340.0 / 500.0), 1e-15);

    const KernelMatrix m = integerMatrix();
    const std::vector<double> q = pulseMoments(8, 9000);
    const WaterModel model{{layer, {40, 50, 0.1, 0.05, 0, 2.0}}};
    const LayerKernel lk = layerKernel(m, model, q);
    const Amplitudes a = forwardModel(model, lk, h, 2000);
    const LayerFactors f2 = layerFactors(model.layers[1], h, 2000);
    for (int k = 0; k < 8; ++k) {
        const std::complex<double> e1 = f.h * lk.at(k, 0) + f2.h * lk.at(k, 1);
        const std::complex<double> e2 = (1 - f.i) * f.j * lk.at(k, 0) + (1 - f2.i) * f2.j * lk.at(k, 1);
        EXPECT_NEAR(std::abs(a.e1[static_cast<std::size_t>(k)] - e1), 0, 1e-9);
        EXPECT_NEAR(std::abs(a.e2[static_cast<std::size_t>(k)] - e2), 0, 1e-9);
    }
}

TEST(ForwardModel, DryModelGivesNoSignal) {
    const KernelMatrix m = integerMatrix();
    const WaterModel model{{{5, 50, 0, 0.2, 0, 0.5}}};
    const std::vector<double> q = pulseMoments(10, 9000);
    const Amplitudes a = forwardModel(model, layerKernel(m, model, q), headerFromTiming({}, 2000), 2000);
    for (const auto& e : a.e1) EXPECT_EQ(e, std::complex<double>(0, 0));
    for (const auto& e : a.e2) EXPECT_EQ(e, std::complex<double>(0, 0));
}

// A results file of two layers and four records; the columns the model takes are 1, 2, 11
// and 19.
std::string resultsText(int h8) {
    std::string s = "  120  112   20  320  120  160   20  320  " + std::to_string(h8) + "    0    0\n";
    s += "   2    4 -60 2000.0   1 100.0 \n";
    s += "0.0 10.0 5.0 10.0000 200.0 12.0000   500.0 1.0e-05 1.0e-04\n";
    s += "10.0 100.0 55.0 0.0000 0.0 0.0000   0.0 0.0e+00 0.0e+00\n";
    const double q1[] = {60, 200, 900, 4000}, e1[] = {50, 150, 300, 200};
    const double q2[] = {61, 201, 901, 4001}, e2[] = {20, 60, 120, 80};
    for (int r = 0; r < 4; ++r) {
        s += std::to_string(q1[r]) + " " + std::to_string(e1[r]) +
             " 1 1 1 1 1 1 1 1 " + std::to_string(q2[r]) + " 1 1 1 1 1 1 1 " +
             std::to_string(e2[r]) + "\n";
    }
    return s;
}

TEST(ModelData, ColumnsOfTheResultsFile) {
    std::string error;
    std::optional<ModelData> d = parseModelData(resultsText(120), &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->records(), 4);
    EXPECT_EQ(d->q1, (std::vector<double>{60, 200, 900, 4000}));
    EXPECT_EQ(d->e0Fid1, (std::vector<double>{50, 150, 300, 200}));
    EXPECT_EQ(d->q2, (std::vector<double>{61, 201, 901, 4001}));
    EXPECT_EQ(d->e0Fid2, (std::vector<double>{20, 60, 120, 80}));
    EXPECT_EQ(d->header[3], 320);
    EXPECT_EQ(d->loopType, 1);
    EXPECT_EQ(d->loopSizeM, 100.0);
    EXPECT_EQ(d->f0Hz, 2000.0);
    EXPECT_EQ(d->qmaxAms(), 4001);

    // Without a second FID (h8 below 10) the second pulse moments are 0.
    d = parseModelData(resultsText(8), &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->q2, (std::vector<double>(4, 0.0)));
    EXPECT_EQ(d->qmaxAms(), 4000);
}

TEST(ModelData, DamagedResultsFileIsRefused) {
    std::string text = resultsText(120);
    std::string error;
    EXPECT_FALSE(parseModelData(text.substr(0, text.size() / 2), &error));
    EXPECT_NE(error.find("results file ends"), std::string::npos) << error;
    // More records than a sounding holds.
    std::string many = text;
    many.replace(many.find("   2    4 "), 10, "   2   41 ");
    EXPECT_FALSE(parseModelData(many, &error));
    EXPECT_NE(error.find("41"), std::string::npos) << error;
}

TEST(Comparison, MeanAbsoluteDifferenceOfTheModuli) {
    ModelData d;
    d.q1 = {1, 2};
    d.e0Fid1 = {10, 20};
    d.e0Fid2 = {5, 5};
    Amplitudes a;
    a.e1 = {{6, 8}, {0, 24}};  // moduli 10 and 24
    a.e2 = {{3, 4}, {0, 1}};   // 5 and 1
    const Comparison c = compareWithData(a, d);
    EXPECT_DOUBLE_EQ(c.fid1, 2.0);
    EXPECT_DOUBLE_EQ(c.fid2, 2.0);
}

}  // namespace
}  // namespace mrs::modelling
