// The field of a loop against independent truths: the static Biot-Savart field in the
// resistive limit, the closed-form field at the centre of a circular loop on a uniform
// half-space, the uniform earth written as several equal layers, and continuity of H across
// interfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "block_builder.h"

using namespace emfield_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> run(const Request& r) {
    std::vector<float> b = buildBlock(r);
    EMFIELD(b.data(), nullptr, 512);
    return b;
}

// Receivers of one call: offsets along a ray at 17 degrees (off every symmetry of the
// 30-gon) at one depth.
std::vector<Point> rayAt(double depthM, const std::vector<double>& offsetsM) {
    const double c = std::cos(17.0 * kPi / 180.0), s = std::sin(17.0 * kPi / 180.0);
    std::vector<Point> p;
    for (double r : offsetsM) p.push_back({r * c, r * s, depthM});
    return p;
}

const std::vector<double> kOffsets = {0, 5, 20, 35, 45, 48, 52, 55, 65, 80, 100, 150, 200, 250};

}  // namespace

// Over a nearly insulating earth the induced currents are negligible at 2000 Hz (skin depth
// about 3.6 km), so the field must be the static field of the polygon. Below the skin layer
// the whole field comes through the transmission kernels, without any whole-space term.
TEST(ResistiveLimit, MatchesBiotSavartBelowSkinLayer) {
    Request r;
    r.layers = skinOver({{0.0f, 1e5f}});
    r.vertices = circleLoop(30, 100.0, 0.01);
    double worst = 0.0;
    std::string worstRow;
    for (double depth : {0.05, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0}) {
        r.receivers = rayAt(depth, kOffsets);
        const std::vector<float> b = run(r);
        ASSERT_EQ(b[0], 0.0f);
        for (std::size_t k = 0; k < r.receivers.size(); ++k) {
            if (distanceToWire(r.vertices, r.receivers[k]) <= 1.0) continue;
            const auto hs = biotSavart(r.vertices, r.receivers[k]);
            const Field h = fieldAt(b, static_cast<int>(k));
            const double ref = std::sqrt(hs[0] * hs[0] + hs[1] * hs[1] + hs[2] * hs[2]);
            const double err = std::fabs(magnitude(h) - ref) / ref;
            if (err > worst) {
                worst = err;
                char buf[160];
                std::snprintf(buf, sizeof buf, "depth %g offset %g: |H| %.7g, Biot-Savart %.7g",
                              depth, kOffsets[k], magnitude(h), ref);
                worstRow = buf;
            }
        }
    }
    std::printf("worst relative |H| error %.3g at %s\n", worst, worstRow.c_str());
    EXPECT_LT(worst, 2e-3) << worstRow;
}

// Over a 10 ohm-m earth (skin depth 36 m at 2000 Hz) the induced currents oppose the
// primary field: on the loop's axis |Hz| falls below the static value and lags it in phase,
// both more with depth.
TEST(ConductiveEarth, AttenuatedAndDelayedWithDepth) {
    Request r;
    r.layers = skinOver({{0.0f, 10.0f}});
    r.vertices = circleLoop(30, 100.0, 0.01);
    double lastRatio = 1.0, lastLag = 0.0;
    for (double depth : {2.0, 5.0, 10.0, 20.0, 40.0, 80.0}) {
        r.receivers = {{0.0, 0.0, depth}};
        const std::vector<float> b = run(r);
        const double hs = biotSavart(r.vertices, r.receivers[0])[2];
        const std::complex<double> ratio = fieldAt(b, 0)[2] / hs;
        const double lag = -std::arg(ratio);
        EXPECT_LT(std::abs(ratio), lastRatio) << depth;
        EXPECT_GT(lag, lastLag) << depth;
        lastRatio = std::abs(ratio);
        lastLag = lag;
    }
    EXPECT_LT(lastRatio, 0.5);
    EXPECT_GT(lastLag, 1.0);  // radians, at 80 m: more than two skin depths
}

// Hz at the centre of a circular loop of radius a on a uniform half-space (Ward and
// Hohmann 1988, eq. 4.94, exp(+i omega t)): Hz = -I/(k^2 a^3) [3 - (3 + 3ika - k^2 a^2) e^{-ika}],
// k = sqrt(-i omega mu0 sigma). Its ratio to the static I/(2a) is compared with the ratio of
// the 30-gon's field to its own static field, for the circle of the polygon's area
// (a = 0.99635 times the circumradius; the circumscribed circle would differ by 0.5 %).
// Receiver and wire both lie in layer 1, so the whole-space term and the surface reflection
// are at work.
TEST(ConductiveEarth, LoopCentreOnAHalfSpace) {
    const double circumradius = 50.0, f = 2000.0, mu0 = 4e-7 * kPi;
    const double a = circumradius * std::sqrt(30.0 * std::sin(2 * kPi / 30) / (2 * kPi));
    for (double rho : {100.0, 10.0, 3.0}) {
        Request r;
        r.layers = {{0.0f, static_cast<float>(rho)}};
        r.freqHz = static_cast<float>(f);
        r.vertices = circleLoop(30, 2 * circumradius, 0.0);
        r.receivers = {{0.0, 0.0, 0.001}};
        const std::vector<float> b = run(r);
        const double hs = biotSavart(r.vertices, r.receivers[0])[2];
        const std::complex<double> got = fieldAt(b, 0)[2] / hs;

        const std::complex<double> i(0.0, 1.0);
        const std::complex<double> k = std::sqrt(-i * (2 * kPi * f * mu0 / rho));
        const std::complex<double> ka = k * a;
        const std::complex<double> expect =
            -2.0 / (ka * ka) * (3.0 - (3.0 + 3.0 * i * ka - ka * ka) * std::exp(-i * ka));
        EXPECT_LT(std::abs(got / expect - 1.0), 1.5e-3)
            << "rho " << rho << ": " << got << " vs " << expect;
    }
}

// A section of equal layers is the uniform earth; a receiver exactly on an interface lies in
// the layer below, where the field is the same (H is continuous).
TEST(LayeredEarth, EqualLayersAndReceiversOnInterfaces) {
    Request uniform;
    uniform.layers = skinOver({{0.0f, 30.0f}});
    uniform.vertices = circleLoop(30, 100.0, 0.01);
    Request split = uniform;
    split.layers = skinOver({{4.0f, 30.0f}, {9.0f, 30.0f}, {25.0f, 30.0f}, {0.0f, 30.0f}});
    for (double depth : {0.05, 2.0, 4.0, 9.0, 15.0, 25.0, 60.0}) {
        uniform.receivers = split.receivers = rayAt(depth, kOffsets);
        const std::vector<float> a = run(uniform), b = run(split);
        for (std::size_t k = 0; k < kOffsets.size(); ++k) {
            if (distanceToWire(uniform.vertices, uniform.receivers[k]) <= 1.0) continue;
            const Field ha = fieldAt(a, static_cast<int>(k)), hb = fieldAt(b, static_cast<int>(k));
            double diff = 0.0;
            for (int c = 0; c < 3; ++c) diff += std::norm(ha[c] - hb[c]);
            EXPECT_LT(std::sqrt(diff) / magnitude(ha), 1e-4) << depth << " " << kOffsets[k];
        }
    }
    // Strong contrasts: just above and exactly on each interface.
    Request contrast = uniform;
    contrast.layers = skinOver({{4.0f, 300.0f}, {9.0f, 2.0f}, {0.0f, 1000.0f}});
    for (float d : {0.02f, 4.0f, 9.0f}) {
        contrast.receivers = {{20.0, 5.0, std::nextafter(d, 0.0f)}, {20.0, 5.0, d}};
        const std::vector<float> b = run(contrast);
        const Field above = fieldAt(b, 0), on = fieldAt(b, 1);
        double diff = 0.0;
        for (int c = 0; c < 3; ++c) diff += std::norm(above[c] - on[c]);
        EXPECT_LT(std::sqrt(diff) / magnitude(on), 2e-3) << "interface " << d;
    }
}
