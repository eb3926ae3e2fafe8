// Requests outside the library's domain are refused with a negative status, and no result
// word is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "block_builder.h"

using namespace emfield_test;

namespace {

Request valid() {
    Request r;
    r.layers = skinOver({{10.0f, 100.0f}, {0.0f, 20.0f}});
    r.vertices = circleLoop(30, 100.0, 0.01);
    r.receivers = {{0, 0, 5}, {30, 10, 20}};
    return r;
}

struct Case {
    const char* what;
    std::function<void(std::vector<float>&)> spoil;
    float status;
};

}  // namespace

TEST(Refusals, OutOfDomainBlocksWriteOnlyANegativeStatus) {
    const Request base = valid();
    const int nl = 3, ns = 30;
    const int vw = emfield_vertex_word(nl), rw = emfield_receiver_word(nl, ns);
    const std::vector<Case> cases = {
        {"NS = 0", [](auto& b) { b[0] = 0; }, EMFIELD_ERR_SEGMENTS},
        {"NS = 31", [](auto& b) { b[0] = 31; }, EMFIELD_ERR_SEGMENTS},
        {"NS not a number", [](auto& b) { b[0] = std::nanf(""); }, EMFIELD_ERR_SEGMENTS},
        {"NL = 0", [](auto& b) { b[1] = 0; }, EMFIELD_ERR_LAYERS},
        {"NL = 8", [](auto& b) { b[1] = 8; }, EMFIELD_ERR_LAYERS},
        {"NR = -1", [](auto& b) { b[2] = -1; }, EMFIELD_ERR_RECEIVERS},
        {"NR = 76", [](auto& b) { b[2] = 76; }, EMFIELD_ERR_RECEIVERS},
        {"DBG infinite", [](auto& b) { b[5] = INFINITY; }, EMFIELD_ERR_SWITCH},
        {"bottoms not increasing", [](auto& b) { b[8] = 0.02f; }, EMFIELD_ERR_DEPTHS},
        {"open path", [vw](auto& b) { b[vw + 3 * 30] += 0.5f; }, EMFIELD_ERR_OPEN_PATH},
        {"loop above ground", [vw](auto& b) { b[vw + 2] = -0.01f; }, EMFIELD_ERR_LOOP_POSITION},
        {"loop at bottom of layer 1", [vw](auto& b) { b[vw + 2] = 0.02f; },
         EMFIELD_ERR_LOOP_POSITION},
        {"receiver on the surface", [rw](auto& b) { b[rw + 5] = 0.0f; },
         EMFIELD_ERR_RECEIVER_DEPTH},
        {"receiver in the air", [rw](auto& b) { b[rw + 2] = -3.0f; }, EMFIELD_ERR_RECEIVER_DEPTH},
        {"receiver beyond the grids", [rw](auto& b) { b[rw + 3] = 3e6f; }, EMFIELD_ERR_DISTANCE},
        {"receiver not a number", [rw](auto& b) { b[rw] = std::nanf(""); }, EMFIELD_ERR_DISTANCE},
    };
    for (const Case& c : cases) {
        std::vector<float> b = buildBlock(base);
        c.spoil(b);
        const std::vector<float> before = b;
        std::string path(512, ' ');
        EMFIELD(b.data(), path.data(), 512);
        EXPECT_EQ(b[0], c.status) << c.what;
        // Bit for bit (a spoilt word may be NaN).
        EXPECT_EQ(std::memcmp(b.data() + 1, before.data() + 1, (b.size() - 1) * sizeof(float)), 0)
            << c.what;
    }
}

// The edges that are still inside: one layer (its bottom not used, the loop anywhere at or
// below the surface), the loop on the ground, 30 segments and 75 receivers.
TEST(Refusals, EdgesOfTheDomainAreComputed) {
    Request r = valid();
    r.layers = {{0.0f, 100.0f}};
    r.vertices = circleLoop(30, 100.0, 0.0);
    r.receivers.clear();
    for (int k = 0; k < 75; ++k) r.receivers.push_back({2.0 * k, 1.0, 3.0});
    std::vector<float> b = buildBlock(r);
    EMFIELD(b.data(), nullptr, 512);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_NE(b[emfield_result_word(74) + 2], 0.0f);
}
