// Dead-time and recovery factors of the forward model with header counts that are all
// distinct (the dead time after pulse 2 differs from the one after pulse 1, and the counts
// are not multiples of their divisors) at F = 2050 Hz. Expected values are worked by hand
// (Python, double precision) from dt = 4000 / F ms, delta = dt / 16:
//   H = exp(-delta h3 / (1000 T2*)), J = exp(-delta h7 / (1000 T2*)),
//   tau = dt (h2 / 2 + h3 / 16 + h4 + h5 / 16 + h6 / 2) with integer divisions = 169 dt,
//   I = exp(-tau / (1000 T1)).
#include <gtest/gtest.h>

#include "mrs/modelling/forward_model.h"

namespace mrs::modelling {

TEST(CorrectionFactors, ForwardModelLayerFactors) {
    RecordHeader h;
    h.h = {100, 30, 21, 333, 120, 165, 19, 150, 110, 0, 0};
    const WaterLayer layer{10, 30, 0.3, 0.15, 0, 0.4};
    const LayerFactors f = layerFactors(layer, h, 2050.0);
    EXPECT_NEAR(f.h, 0.7628211282803201, 1e-13);
    EXPECT_NEAR(f.j, 0.8851915475249607, 1e-13);
    EXPECT_NEAR(f.i, 0.43850229040876304, 1e-13);  // tau = 329.75609756 ms
}

}  // namespace mrs::modelling
