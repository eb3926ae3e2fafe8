#include "mrs/hydconv/layering.h"

#include <gtest/gtest.h>

#include "hydrus_fixtures.h"

namespace mrs::hyd {
namespace {

using testing::nodInfText;

TEST(MakeLayers, FortyLayersOverTwentyMetresAreHalfAMetreEach) {
    LayeredModel model;
    ASSERT_TRUE(makeLayers(40, 20.0, model));
    EXPECT_EQ(model.count, 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_DOUBLE_EQ(model.topM[static_cast<std::size_t>(i)], 0.5 * i) << i;
        EXPECT_DOUBLE_EQ(model.bottomM[static_cast<std::size_t>(i)], 0.5 * (i + 1)) << i;
    }
}

TEST(MakeLayers, CubicBottomsBelowTheThinLayers) {
    // Eight layers down to 80 m, the coarse models at the observation nodes:
    // bottom_i = 80 (i/8)^3, the first raised to 0.5 m.
    LayeredModel model;
    ASSERT_TRUE(makeLayers(8, 80.0, model));
    const double bottoms[] = {0.5, 1.25, 4.21875, 10, 19.53125, 33.75, 53.59375, 80};
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(model.bottomM[static_cast<std::size_t>(i)], bottoms[i]) << i;
        if (i > 0) {
            EXPECT_EQ(model.topM[static_cast<std::size_t>(i)], bottoms[i - 1]);
        }
    }
    // A shallow profile is layered down to 20 m.
    ASSERT_TRUE(makeLayers(8, 12.0, model));
    EXPECT_DOUBLE_EQ(model.bottomM[7], 20.0);
    EXPECT_DOUBLE_EQ(model.bottomM[5], 20.0 * 27 / 64);

    EXPECT_FALSE(makeLayers(0, 20, model));
    EXPECT_FALSE(makeLayers(43, 20, model));
    EXPECT_EQ(model.count, 8);
}

// Nodes every 25 cm down to 12 m, theta rising with depth and time.
HydrusRun twelveMetreProfile() {
    HydrusRun run;
    EXPECT_EQ(readNodInf(nodInfText("cm", {0, 1}, 49, 25,
                                    [](int j, int t) { return 0.1 + 0.001 * j + 0.1 * t; }),
                         run)
                  .code,
              0);
    return run;
}

TEST(AverageProfile, MeanOverTheNodesOfEachLayer) {
    const HydrusRun run = twelveMetreProfile();
    LayeredModel model;
    makeLayers(40, run.deepestDepthM(), model);
    EXPECT_DOUBLE_EQ(model.bottomM[39], 20.0);  // 12 m profile, layered to 20 m
    averageProfile(run, 0, model);
    // Layer 0 (0 .. 0.5 m): nodes 0 and 1; the node at 0.5 m belongs to the layer below.
    EXPECT_DOUBLE_EQ(model.water[0], (0.1 + 0.101) / 2);
    EXPECT_DOUBLE_EQ(model.water[1], (0.102 + 0.103) / 2);
    // Layer 23 (11.5 .. 12 m) is the last one the profile reaches.
    EXPECT_DOUBLE_EQ(model.water[23], (0.146 + 0.147) / 2);
    for (int i = 24; i < 40; ++i) EXPECT_EQ(model.water[static_cast<std::size_t>(i)], 0.0) << i;

    // Layers below the profile keep the water content of the previous print time.
    model.water[30] = 0.25;
    averageProfile(run, 1, model);
    EXPECT_DOUBLE_EQ(model.water[0], (0.2 + 0.201) / 2);
    EXPECT_EQ(model.water[30], 0.25);
}

TEST(AverageProfile, TiesGoToTheFirstNodeAndOneNodeLayersTakeItsValue) {
    HydrusRun run;
    // Nodes at 0, 0.25, 0.75, 1.25 ... m: the bottom 0.5 m of layer 0 lies half-way between
    // nodes 1 and 2, and node 1 wins.
    run.nodeCount = 3;
    run.nodeDepth = {0, -0.25, -0.75};
    run.printTimes = {0};
    run.thetaByTime = {{0.1, 0.2, 0.3}};
    LayeredModel model;
    model.count = 2;
    model.topM[0] = 0;
    model.bottomM[0] = 0.5;
    model.topM[1] = 0.5;
    model.bottomM[1] = 0.7;
    averageProfile(run, 0, model);
    EXPECT_DOUBLE_EQ(model.water[0], 0.1);  // node 0 only
    // Layer 1 (0.5 .. 0.7 m): its top ties between nodes 1 and 2 (node 1 wins), its bottom is
    // nearest to node 2, so only node 1 counts.
    EXPECT_DOUBLE_EQ(model.water[1], 0.2);
}

TEST(LayerContaining, TopInclusiveBottomExclusive) {
    LayeredModel model;
    makeLayers(8, 80, model);
    EXPECT_EQ(layerContaining(model, 0.0), 0);
    EXPECT_EQ(layerContaining(model, 0.5), 1);
    EXPECT_EQ(layerContaining(model, 79.9), 7);
    EXPECT_EQ(layerContaining(model, 80.0), -1);
}

}  // namespace
}  // namespace mrs::hyd
