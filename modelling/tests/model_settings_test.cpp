#include "mrs/modelling/model_settings.h"

#include <cmath>

#include <gtest/gtest.h>

namespace mrs::modelling {
namespace {

struct LayerCase {
    const char* name;
    WaterLayer in;
    WaterLayer expected;
};

// Limits of the model grid, in stored units (m, fraction, s, Hz, s); maximum depth 100 m.
const LayerCase kLayerCases[] = {
    {"inside limits", {10, 30, 0.3, 0.2, 1.5, 0.5}, {10, 30, 0.3, 0.2, 1.5, 0.5}},
    {"top 0.2 m raised to 0.5", {0.2, 5, 0.1, 0.1, 0, 0.5}, {0.5, 5, 0.1, 0.1, 0, 0.5}},
    {"w 150 % becomes 100", {1, 5, 1.5, 0.1, 0, 0.5}, {1, 5, 1.0, 0.1, 0, 0.5}},
    {"negative w becomes 0", {1, 5, -0.2, 0.1, 0, 0.5}, {1, 5, 0.0, 0.1, 0, 0.5}},
    {"T2* 5 ms becomes 10 ms", {1, 5, 0.1, 0.005, 0, 0.5}, {1, 5, 0.1, 0.010, 0, 0.5}},
    {"T2* 2000 ms becomes 1000", {1, 5, 0.1, 2.0, 0, 0.5}, {1, 5, 0.1, 1.0, 0, 0.5}},
    {"T1 6000 ms becomes 5000", {1, 5, 0.1, 0.1, 0, 6.0}, {1, 5, 0.1, 0.1, 0, 5.0}},
    {"T1 20 ms becomes 50", {1, 5, 0.1, 0.1, 0, 0.02}, {1, 5, 0.1, 0.1, 0, 0.05}},
    {"DF held to +-10 Hz", {1, 5, 0.1, 0.1, -25, 0.5}, {1, 5, 0.1, 0.1, -10, 0.5}},
    {"bottom below the matrix", {50, 180, 0.1, 0.1, 0, 0.5}, {50, 100, 0.1, 0.1, 0, 0.5}},
    {"top below the matrix", {150, 180, 0.1, 0.1, 0, 0.5}, {100, 100.1, 0.1, 0.1, 0, 0.5}},
    {"negative thickness: bottom top + 0.1", {20, 10, 0.1, 0.1, 0, 0.5}, {20, 20.1, 0.1, 0.1, 0, 0.5}},
    {"zero thickness: bottom top + 0.1", {8, 8, 0.1, 0.1, 0, 0.5}, {8, 8.1, 0.1, 0.1, 0, 0.5}},
    {"two decimals of the grid", {1.234, 5.678, 0.123456, 0.1234567, 0.126, 0.4567}, {1.23, 5.68, 0.1235, 0.12346, 0.13, 0.4567}},
};

TEST(ModelLimits, GridValuesAreHeldToTheirLimits) {
    for (const LayerCase& c : kLayerCases) {
        WaterModel m{{c.in}};
        std::vector<std::string> notices;
        validateModel(m, 100.0, &notices);
        const WaterLayer& got = m.layers[0];
        EXPECT_NEAR(got.topM, c.expected.topM, 1e-12) << c.name;
        EXPECT_NEAR(got.bottomM, c.expected.bottomM, 1e-12) << c.name;
        EXPECT_NEAR(got.water, c.expected.water, 1e-12) << c.name;
        EXPECT_NEAR(got.t2StarS, c.expected.t2StarS, 1e-12) << c.name;
        EXPECT_NEAR(got.dfHz, c.expected.dfHz, 1e-12) << c.name;
        EXPECT_NEAR(got.t1S, c.expected.t1S, 1e-12) << c.name;
        if (std::string(c.name) == "inside limits") {
            EXPECT_TRUE(notices.empty());
        }
        if (std::string(c.name).find("becomes") != std::string::npos) {
            EXPECT_EQ(notices.size(), 1u) << c.name;
        }
    }
}

TEST(ModelLimits, NoticeNamesTheRowAndBothValues) {
    WaterModel m{{{1, 5, 0.1, 0.1, 0, 0.5}, {0.2, 5, 0.1, 0.1, 0, 0.5}}};
    std::vector<std::string> notices;
    validateModel(m, 100.0, &notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "layer 1: top (m) 0.2 -> 0.5");
}

TEST(TimingLimits, ZeroOrARange) {
    struct Case {
        SoundingTiming in, expected;
    };
    const Case cases[] = {
        {{{240, 40, 240, 20, 40, 240, 0, 0}}, {{240, 40, 240, 20, 40, 240, 0, 0}}},
        {{{0, 0, 0, 0, 0, 0, 0, 0}}, {{0, 10, 0, 0, 0, 0, 0, 0}}},  // only P1 has no zero
        {{{100, 5, 2000, 5, 5, 100, 6000, 50}}, {{140, 10, 1040, 10, 10, 140, 5000, 140}}},
        {{{5000, 90, -3, 9000, 100, 1041, 9, 2000}}, {{1040, 80, 140, 5000, 80, 1040, 10, 1040}}},
    };
    for (const Case& c : cases) {
        SoundingTiming t = c.in;
        validateTiming(t);
        EXPECT_EQ(t, c.expected);
    }
}

TEST(PulseSettings, CountAndLargestMoment) {
    EXPECT_EQ(limitPulseCount(3), 4);
    EXPECT_EQ(limitPulseCount(45), 40);
    EXPECT_EQ(limitPulseCount(0), 4);
    EXPECT_EQ(limitPulseCount(16), 16);
    EXPECT_EQ(limitQmax(500, 10000), 1000);
    EXPECT_EQ(limitQmax(0, 10000), 10000);
    EXPECT_EQ(limitQmax(20000, 9000), 9000);
    EXPECT_EQ(limitQmax(5000, 10000), 5000);
}

TEST(PulseSettings, MomentsSpacedEvenlyInLogarithmFrom60ToQmax) {
    const std::vector<double> q = pulseMoments(16, 10000);
    ASSERT_EQ(q.size(), 16u);
    EXPECT_NEAR(q.front(), 60.0, 1e-9);
    EXPECT_NEAR(q.back(), 10000.0, 1e-9);
    const double ratio = std::pow(10000.0 / 60.0, 1.0 / 15.0);
    for (std::size_t k = 1; k < q.size(); ++k) EXPECT_NEAR(q[k] / q[k - 1], ratio, 1e-12);
}

TEST(RecordHeaderFromTiming, At2000HzOfTheDefaultTiming) {
    // dt = 2 ms: N = 240 ms gives 120 samples, the 40 ms dead time 320 sixteenths.
    const RecordHeader h = headerFromTiming(SoundingTiming{}, 2000);
    const RecordHeader expected{{120, 112, 20, 320, 120, 160, 20, 320, 120, 0, 0}};
    EXPECT_EQ(h, expected);
}

TEST(RecordHeaderFromTiming, RoundedThenDownToAMultipleOfFour) {
    // 2100 Hz: dt = 1.90476 ms. N 240 -> 126.0 -> 124; 14 ms x 16 -> 117.6 -> 118 -> 116;
    // P1 40 -> 21 -> 20; 640 / dt = 336 -> 336; FID1 1040 -> 546 -> 544; D1 10 x 16 -> 84 -> 84;
    // SE 150 -> 78.75 -> 79 -> 76.
    const SoundingTiming t{{240, 40, 1040, 10, 40, 240, 0, 150}};
    const RecordHeader h = headerFromTiming(t, 2100);
    const RecordHeader expected{{124, 116, 20, 336, 544, 84, 20, 336, 124, 0, 76}};
    EXPECT_EQ(h, expected);
}

TEST(RecordHeaderFromTiming, BackFromADataHeader) {
    const RecordHeader h{{120, 112, 20, 320, 120, 160, 20, 320, 120, 160, 100}};
    const SoundingTiming t = timingFromHeader(h, 2000);
    const SoundingTiming expected{{240, 40, 240, 20, 40, 240, 20, 200}};
    EXPECT_EQ(t, expected);
    EXPECT_EQ(headerFromTiming(t, 2000)[9], 160);
}

TEST(NoiseDialog, OkRules) {
    NoiseOptions o;
    o.v = {1, 0.05, 5, 30, 2, 0, 1, 55};
    acceptNoiseOptions(o, 2000);
    EXPECT_EQ(o[NoiseOptions::ManualAmplitude], 1.0);
    EXPECT_EQ(o[NoiseOptions::ManualT2Ms], 10);
    EXPECT_EQ(o[NoiseOptions::FrequencyHz], 2000);
    EXPECT_EQ(o[NoiseOptions::NotchHz], 50);
    o[NoiseOptions::NotchHz] = 60;
    o[NoiseOptions::ManualAmplitude] = 0.5;
    acceptNoiseOptions(o, 300);
    EXPECT_EQ(o[NoiseOptions::FrequencyHz], 500);
    EXPECT_EQ(o[NoiseOptions::NotchHz], 60);
    EXPECT_EQ(o[NoiseOptions::ManualAmplitude], 0.5);
}

}  // namespace
}  // namespace mrs::modelling
