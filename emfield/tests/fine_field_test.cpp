// The finer field computation emfield_fine: the same field as EMFIELD where that one is
// accurate, the exact field of the wire right under it, and tables that converge in ln r.
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "block_builder.h"
#include "emfield.h"
#include "emfield_fine.h"

namespace {

using emfield_test::Point;

struct Fine {
    std::vector<double> vx, vy, bottom, rho;
    double freqHz = 2000.0;
    int sub = 4;
    double step = 0.01;

    // H at (x, y, z): Re and Im of x, y, z.
    std::vector<double> at(const std::vector<Point>& points) const {
        std::vector<double> rx, ry, rz;
        for (const Point& p : points) {
            rx.push_back(p[0]);
            ry.push_back(p[1]);
            rz.push_back(p[2]);
        }
        EmfieldFineRequest q{static_cast<int>(vx.size()), vx.data(), vy.data(), 0.01,
                             static_cast<int>(rho.size()), bottom.data(), rho.data(), freqHz,
                             static_cast<int>(points.size()), rx.data(), ry.data(), rz.data(), sub, step};
        std::vector<double> out(6 * points.size());
        EXPECT_EQ(emfield_fine(&q, out.data()), 0);
        return out;
    }
};

// A square of side s with its corners on the axes, as the kernel program lays it.
Fine square(double side, double rho) {
    Fine f;
    const double a = side * std::sqrt(2.0) / 2.0;
    const double cx[5] = {a, 0, -a, 0, a}, cy[5] = {0, a, 0, -a, 0};
    f.vx.assign(cx, cx + 5);
    f.vy.assign(cy, cy + 5);
    f.bottom = {0.02, 200.0};
    f.rho = {1e8, rho};
    return f;
}

double magnitude(const std::vector<double>& h, std::size_t k) {
    double s = 0.0;
    for (int c = 0; c < 6; ++c) s += h[6 * k + c] * h[6 * k + c];
    return std::sqrt(s);
}

TEST(FineField, AgreesWithTheEntryAwayFromTheWire) {
    const Fine f = square(50.0, 100.0);
    const std::vector<Point> points = {{10, 5, 5}, {30, 0, 5}, {80, 40, 12}, {-5, -20, 30}};
    emfield_test::Request r;
    r.layers = {{0.02f, 1e8f}, {200.0f, 100.0f}};
    for (std::size_t v = 0; v < f.vx.size(); ++v) r.vertices.push_back({f.vx[v], f.vy[v], 0.01});
    r.receivers = points;
    std::vector<float> block = emfield_test::buildBlock(r);
    EMFIELD(block.data(), nullptr, 0);
    ASSERT_EQ(block[EMFIELD_WORD_STATUS], 0.0f);
    const std::vector<double> fine = f.at(points);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double size = magnitude(fine, k);
        for (int c = 0; c < 6; ++c) {
            EXPECT_NEAR(block[static_cast<std::size_t>(emfield_result_word(static_cast<int>(k)) + c)],
                        fine[6 * k + static_cast<std::size_t>(c)], 1e-2 * size)
                << "receiver " << k << " part " << c;
        }
    }
}

// 4 cm under the middle of a 100 m side, below the loop's layer: the field is that of a
// long straight wire, I / (2 pi d) = 3.979 A/m across it (the other sides and the ground
// add well under 1 %).
TEST(FineField, ExactJustUnderTheWire) {
    const Fine f = square(100.0, 100.0);
    const double a = 100.0 * std::sqrt(2.0) / 2.0;
    const std::vector<Point> points = {{a / 2.0, a / 2.0, 0.05}};  // middle of the side from (a,0) to (0,a)
    const std::vector<double> h = f.at(points);
    EXPECT_NEAR(magnitude(h, 0), 1.0 / (2.0 * M_PI * 0.04), 0.01 / (2.0 * M_PI * 0.04));
    // Across the wire and horizontal: along the side's normal (1, 1)/sqrt 2.
    EXPECT_NEAR(std::fabs(h[0] + h[1]) / std::sqrt(2.0), magnitude(h, 0), 0.01 * magnitude(h, 0));
}

// Static field (A/m per ampere) at p of the closed polygon (vx, vy) at height z0, by the
// Biot-Savart law for straight segments: H = (a x b)(|a| + |b|) / (4 pi |a||b| (|a||b| + a.b))
// with a, b from p to the ends of a segment.
std::array<double, 3> polygonStaticField(const Fine& f, double z0, const Point& p) {
    std::array<double, 3> h{0, 0, 0};
    for (std::size_t v = 0; v + 1 < f.vx.size(); ++v) {
        const double a[3] = {f.vx[v] - p[0], f.vy[v] - p[1], z0 - p[2]};
        const double b[3] = {f.vx[v + 1] - p[0], f.vy[v + 1] - p[1], z0 - p[2]};
        const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        const double k = (la + lb) / (4.0 * M_PI * la * lb * (la * lb + a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
        h[0] += k * (a[1] * b[2] - a[2] * b[1]);
        h[1] += k * (a[2] * b[0] - a[0] * b[2]);
        h[2] += k * (a[0] * b[1] - a[1] * b[0]);
    }
    return h;
}

// Over an insulating earth (1E8 ohm-m throughout: at 2000 Hz the skin depth is 110 km) the
// field is the static field of the wire, which the library integrates in closed form along
// each side: with elements of the coarsest length allowed, it agrees with the Biot-Savart
// sum within 3E-6 from 2 mm under a side to 30 m out at 20 m (1.3E-6 measured, at the centre:
// the single-precision transforms, which should hold nothing here; taken by elements alone,
// the field is 5E-5 to 2E-4 off at these points).
TEST(FineField, StaticFieldOfTheWireOverAnInsulatingEarth) {
    Fine f = square(100.0, 1e8);
    f.step = 0.05;
    const double a = 100.0 * std::sqrt(2.0) / 2.0;
    const std::vector<Point> points = {{a / 2.0, a / 2.0, 0.012}, {a / 2.0 + 0.3, a / 2.0, 0.05}, {0, 0, 2.0},
                                       {30.0, -10.0, 20.0}};
    const std::vector<double> h = f.at(points);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::array<double, 3> expected = polygonStaticField(f, 0.01, points[k]);
        const double size = std::sqrt(expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2]);
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(h[6 * k + c], expected[c], 3e-6 * size) << "receiver " << k << " component " << c;
        }
    }
}

// Many skin depths from the loop (250 m over 10 ohm-m at 2000 Hz, skin depth 36 m) the
// field decays fast between the table points: halving the step in ln r from 0.05 changes
// the field by well under 1 %.
TEST(FineField, TablesConvergeInLnR) {
    Fine f = square(50.0, 10.0);
    const std::vector<Point> points = {{250, 0, 1.0}, {0, 180, 5.0}};
    const std::vector<double> coarse = f.at(points);
    f.sub = 8;
    const std::vector<double> fine = f.at(points);
    for (std::size_t k = 0; k < points.size(); ++k) {
        double diff = 0.0;
        for (int c = 0; c < 6; ++c) diff += std::pow(coarse[6 * k + c] - fine[6 * k + c], 2);
        EXPECT_LT(std::sqrt(diff), 5e-3 * magnitude(fine, k)) << "receiver " << k;
    }
}

TEST(FineField, RefusesWhatTheEntryRefuses) {
    Fine f = square(50.0, 100.0);
    f.vx.back() += 1.0;  // open path
    std::vector<double> rx{1}, ry{1}, rz{1}, out(6);
    EmfieldFineRequest q{5, f.vx.data(), f.vy.data(), 0.01, 2, f.bottom.data(), f.rho.data(), 2000.0, 1,
                         rx.data(), ry.data(), rz.data(), 4, 0.01};
    EXPECT_EQ(emfield_fine(&q, out.data()), EMFIELD_ERR_OPEN_PATH);
    f.vx.back() = f.vx.front();
    rz[0] = 0.0;
    EXPECT_EQ(emfield_fine(&q, out.data()), EMFIELD_ERR_RECEIVER_DEPTH);
    rz[0] = 1.0;
    q.ln_subdivision = 0;
    EXPECT_EQ(emfield_fine(&q, out.data()), EMFIELD_ERR_SWITCH);
}

}  // namespace
