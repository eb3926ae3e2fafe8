#include "mrs/kernel/kernel_grids.h"

#include <cmath>

#include <gtest/gtest.h>

namespace mrs::kernel {
namespace {

TEST(DepthGrid, NormalAndSingleDepth) {
    DepthGrid g = depthGrid(100.0);
    EXPECT_EQ(g.count, 100);
    EXPECT_DOUBLE_EQ(g.z[0], 0.05);
    EXPECT_NEAR(g.z[99], 100.0, 1e-9);
    for (int i = 1; i < 100; ++i) EXPECT_GT(g.z[i], g.z[i - 1]);
    EXPECT_NEAR(depthGrid(0.5).z[99], 1.0, 1e-12);  // raised to 1 m
    DepthGrid single = depthGrid(-12.5);
    EXPECT_EQ(single.count, 1);
    EXPECT_EQ(single.z[0], 12.5);
    EXPECT_EQ(single.z[1], 0.0);
    EXPECT_EQ(depthGrid(-0.001).z[0], 0.01);
}

TEST(PulseMomentGrid, FromOneToQmax) {
    for (double qmax : {1000.0, 10000.0, 50.0}) {
        auto q = pulseMomentGrid(qmax);
        EXPECT_DOUBLE_EQ(q[0], 1.0);
        EXPECT_NEAR(q[99], qmax, 1e-9 * qmax);
        for (int j = 1; j < 100; ++j) EXPECT_GT(q[j], q[j - 1]);
    }
}

TEST(ComputedIndices, EverySecondAndTheLast) {
    std::vector<int> idx = computedIndices(100);
    ASSERT_EQ(idx.size(), 51u);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[49], 98);
    EXPECT_EQ(idx[50], 99);
    EXPECT_EQ(computedIndices(1), std::vector<int>{0});
}

TEST(WirePath, ShapesAreClosedAtLoopHeight) {
    struct Row {
        int type;
        int segments;
    };
    for (Row row : {Row{1, 30}, Row{2, 4}, Row{3, 30}, Row{4, 10}}) {
        WirePath w = wirePath(row.type, 100.0, 5.0);
        EXPECT_EQ(w.segments, row.segments) << row.type;
        EXPECT_EQ(w.x[w.segments], w.x[0]);
        EXPECT_EQ(w.y[w.segments], w.y[0]);
        EXPECT_EQ(w.z, 0.01);
    }
    WirePath square = wirePath(2, 100.0, 0.0);
    EXPECT_NEAR(square.x[0], 100.0 * std::sqrt(2.0) / 2.0, 1e-9);  // corners on the axes
    EXPECT_NEAR(square.y[1], 100.0 * std::sqrt(2.0) / 2.0, 1e-9);
    // An eight without separation: the lobes' inner ends 0.02 m apart.
    WirePath eight = wirePath(3, 50.0, 0.0);
    EXPECT_NEAR(eight.x[0], 0.01, 1e-12);
    EXPECT_NEAR(eight.x[14], 0.01, 1e-9);
    EXPECT_NEAR(eight.x[15], -0.01, 1e-12);
    EXPECT_NEAR(eight.x[7], 50.01, 1e-9);  // outer end of the first lobe
    EXPECT_NEAR(eight.x[22], -50.01, 1e-9);
}

TEST(PolarGrid, FirstAndLastRadii) {
    struct Row {
        int type;
        double size, halfSeparation;
        int angles;
        double last;
    };
    const Row rows[] = {{1, 100, 0, 33, 500},  {2, 80, 0, 33, 400},
                        {3, 60, 2, 61, 6 * 30}, {4, 60, 10, 61, 6 * 1.21 * 70}};
    for (const Row& r : rows) {
        PolarGrid g = polarGrid(r.type, r.size, r.halfSeparation);
        EXPECT_EQ(g.angles, r.angles);
        EXPECT_EQ(g.r[0], 0.0) << r.type;
        EXPECT_NEAR(g.r[74], r.last, 1e-9 * r.last) << r.type;
        for (int j = 1; j < 75; ++j) EXPECT_GT(g.r[j], g.r[j - 1]) << r.type << " " << j;
        EXPECT_DOUBLE_EQ(g.phi[g.angles - 1], 2 * kPi);
    }
    EXPECT_NEAR(polarGrid(1, 100, 0).r[30], 50.0, 1e-12);
    EXPECT_NEAR(polarGrid(2, 100, 0).r[52], 100.0, 1e-9);
}

}  // namespace
}  // namespace mrs::kernel
