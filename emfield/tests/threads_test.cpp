// Calls from several threads at once give the results of the same calls made one by one.
#include <gtest/gtest.h>

#include <thread>

#include "block_builder.h"

using namespace emfield_test;

TEST(Threads, ConcurrentCallsMatchSerialCallsBitForBit) {
    // One request per thread, each on a different depth and section.
    std::vector<Request> requests;
    for (int t = 0; t < 6; ++t) {
        Request r;
        r.layers = skinOver({{5.0f + t, 30.0f * (t + 1)}, {0.0f, 10.0f}});
        r.vertices = circleLoop(30, 80.0, 0.01);
        for (int k = 0; k < 75; ++k) r.receivers.push_back({1.5 * k, 0.3 * k, 2.0 + 3.0 * t});
        requests.push_back(r);
    }
    std::vector<std::vector<float>> serial;
    for (const Request& r : requests) {
        std::vector<float> b = buildBlock(r);
        EMFIELD(b.data(), nullptr, 512);
        serial.push_back(b);
    }
    std::vector<std::vector<float>> parallel(requests.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < requests.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int repeat = 0; repeat < 5; ++repeat) {
                std::vector<float> b = buildBlock(requests[t]);
                EMFIELD(b.data(), nullptr, 512);
                if (repeat == 0 || b != parallel[t]) parallel[t] = b;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (std::size_t t = 0; t < requests.size(); ++t) EXPECT_EQ(parallel[t], serial[t]) << t;
}
