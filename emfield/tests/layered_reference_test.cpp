// The field of a square loop over two- and three-layer earths against a reference computed
// here from first principles, in double precision, with none of the library's filters,
// tables or recursion.
//
// Reference (quasi-static, exp(+i omega t), z down, loop in the air at height h above the
// earth's surface): a closed horizontal loop is a sheet of vertical magnetic dipoles over its
// area, and the vertical field of one dipole of unit moment at depth z and horizontal
// distance rho is
//     hz(rho, z) = 1/(4 pi) Int_0^inf lambda^2 G(lambda, z) J0(lambda rho) d lambda,
// where G is the TE response normalised to exp(-lambda |z - zs|) in free space:
//     G(lambda, z_top of layer 1) = exp(-lambda h) 2 lambda / (lambda + Y1),
// Y_j the surface admittance of layer j from the bottom up,
//     Y_N = u_N,  Y_j = u_j (Y_{j+1} + u_j t_j) / (u_j + Y_{j+1} t_j),  t_j = tanh(u_j d_j),
//     u_j = sqrt(lambda^2 + i omega mu0 sigma_j),
// and inside layer j, at distance s above its bottom,
//     G(z) / G(top) = [cosh(u s) + (Y_{j+1}/u) sinh(u s)] / [cosh(u d) + (Y_{j+1}/u) sinh(u d)]
// (written with decaying exponentials only). Since lambda^2 J0(lambda rho) is the divergence of
// lambda J1(lambda rho) in the plane, the area integral becomes an integral over the loop's
// edge of the angle it subtends (Stokes):
//     Hz(x) = I  Sum_edges Int K(rho(t)) / rho(t) ((P(t) - x) x P'(t))_z dt,
//     K(rho) = 1/(4 pi) Int_0^inf lambda J1(lambda rho) G(lambda, z) d lambda.
// Both integrals use composite Gauss-Legendre rules. The thin skin layer of the kernel's
// sections (0.02 m of 1E8 ohm-m) is taken as air: its sigma changes u by less than 1e-9.
// The free-space form of the same code reproduces Biot-Savart to 1e-9 (checked below), which
// fixes the sign and the normalisation independently of the earth.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "block_builder.h"

using namespace emfield_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 4e-7 * kPi;
using cd = std::complex<double>;

// 8-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 8> kGlX = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                        -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                        0.7966664774136267,  0.9602898564975363};
constexpr std::array<double, 8> kGlW = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                        0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                        0.2223810344533745, 0.1012285362903763};

// J1 by the polynomial approximations of Abramowitz and Stegun (1964), 9.4.4 and 9.4.6
// (absolute error below 1e-7): some thirty times quicker than std::cyl_bessel_j, which the
// test uses to check it.
double besselJ1(double x) {
    if (x <= 3.0) {
        const double t = (x / 3.0) * (x / 3.0);
        return x * (0.5 + t * (-0.56249985 + t * (0.21093573 + t * (-0.03954289 +
                    t * (0.00443319 + t * (-0.00031761 + t * 0.00001109))))));
    }
    const double t = 3.0 / x;
    const double f = 0.79788456 + t * (0.00000156 + t * (0.01659667 + t * (0.00017105 +
                     t * (-0.00249511 + t * (0.00113653 + t * -0.00020033)))));
    const double theta = x - 2.35619449 + t * (0.12499612 + t * (0.00005650 + t * (-0.00637879 +
                         t * (0.00074348 + t * (0.00079824 + t * -0.00029166)))));
    return f * std::cos(theta) / std::sqrt(x);
}

struct Earth {
    std::vector<double> bottomsM;  // depth of each layer's bottom below the surface; the last layer is a half-space
    std::vector<double> rhoOhmM;
    bool freeSpace = false;        // no earth at all: G = exp(-lambda (z - zs))
};

// G(lambda, z) for a receiver at depth zM below the earth's surface (zM > 0), source h above it.
cd response(const Earth& e, double lambda, double zM, double hM, double omega) {
    if (e.freeSpace) return std::exp(-lambda * (zM + hM));
    const std::size_t n = e.rhoOhmM.size();
    std::vector<cd> u(n), y(n + 1);
    for (std::size_t j = 0; j < n; ++j) u[j] = std::sqrt(cd(lambda * lambda, omega * kMu0 / e.rhoOhmM[j]));
    auto thickness = [&](std::size_t j) { return e.bottomsM[j] - (j == 0 ? 0.0 : e.bottomsM[j - 1]); };
    y[n - 1] = u[n - 1];
    for (std::size_t j = n - 1; j-- > 0;) {
        const cd q = std::exp(-2.0 * u[j] * thickness(j));
        const cd t = (1.0 - q) / (1.0 + q);
        y[j] = u[j] * (y[j + 1] + u[j] * t) / (u[j] + y[j + 1] * t);
    }
    cd g = std::exp(-lambda * hM) * 2.0 * lambda / (lambda + y[0]);
    double top = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const bool last = j + 1 == n;
        if (last || zM < e.bottomsM[j]) {
            if (last) return g * std::exp(-u[j] * (zM - top));
            const double d = thickness(j), s = e.bottomsM[j] - zM;
            const cd ratio = y[j + 1] / u[j];
            const cd num = (1.0 + std::exp(-2.0 * u[j] * s)) + ratio * (1.0 - std::exp(-2.0 * u[j] * s));
            const cd den = (1.0 + std::exp(-2.0 * u[j] * d)) + ratio * (1.0 - std::exp(-2.0 * u[j] * d));
            return g * std::exp(-u[j] * (d - s)) * num / den;
        }
        // Down to the next layer's top.
        const double d = thickness(j);
        const cd ratio = y[j + 1] / u[j];
        const cd den = (1.0 + std::exp(-2.0 * u[j] * d)) + ratio * (1.0 - std::exp(-2.0 * u[j] * d));
        g *= std::exp(-u[j] * d) * 2.0 / den;
        top = e.bottomsM[j];
    }
    return g;
}

// Hz (A/m per ampere) of the closed polygon (counter-clockwise seen from above) at receiver x.
cd referenceHz(const Earth& e, const std::vector<Point>& loop, const Point& x, double surfaceM,
               double freqHz) {
    const double omega = 2.0 * kPi * freqHz;
    const double z = x[2] - surfaceM, h = surfaceM - loop[0][2];
    // Distances from the receiver to the wire bound the oscillation of J1.
    double rhoMax = 0.0;
    for (const Point& p : loop) rhoMax = std::fmax(rhoMax, std::hypot(p[0] - x[0], p[1] - x[1]));
    const double lambdaMax = 40.0 / (z + h);  // exp(-40): far below single precision
    const double panel = std::fmin(0.5 / (z + h), 0.5 * kPi / rhoMax);
    std::vector<double> lambdas, weights;
    std::vector<cd> g;
    for (double a = 0.0; a < lambdaMax; a += panel) {
        for (std::size_t i = 0; i < kGlX.size(); ++i) {
            const double l = a + 0.5 * panel * (kGlX[i] + 1.0);
            lambdas.push_back(l);
            weights.push_back(0.5 * panel * kGlW[i]);
            g.push_back(response(e, l, z, h, omega));
        }
    }
    auto kernelK = [&](double rho) {
        cd sum = 0.0;
        for (std::size_t k = 0; k < lambdas.size(); ++k)
            sum += weights[k] * lambdas[k] * besselJ1(lambdas[k] * rho) * g[k];
        return sum / (4.0 * kPi);
    };
    // The edge integral: 4 x 8 Gauss-Legendre panels per edge.
    cd hz = 0.0;
    constexpr int kPanels = 4;
    for (std::size_t s = 0; s + 1 < loop.size(); ++s) {
        const double px = loop[s][0], py = loop[s][1];
        const double dx = loop[s + 1][0] - px, dy = loop[s + 1][1] - py;
        for (int p = 0; p < kPanels; ++p) {
            for (std::size_t i = 0; i < kGlX.size(); ++i) {
                const double t = (p + 0.5 * (kGlX[i] + 1.0)) / kPanels;
                const double rx = px + t * dx - x[0], ry = py + t * dy - x[1];
                const double rho = std::hypot(rx, ry);
                const double cross = rx * dy - ry * dx;
                hz += kGlW[i] * 0.5 / kPanels * kernelK(rho) / rho * cross;
            }
        }
    }
    return hz;
}

std::vector<Point> squareLoop(double sideM, double heightM) {
    const double s = 0.5 * sideM;
    return {{s, s, heightM}, {-s, s, heightM}, {-s, -s, heightM}, {s, -s, heightM}, {s, s, heightM}};
}

std::vector<float> run(const Request& r) {
    std::vector<float> b = buildBlock(r);
    EMFIELD(b.data(), nullptr, 512);
    return b;
}

struct Case {
    const char* name;
    std::vector<Layer> layers;  // below the skin layer
    Earth earth;                // the same section measured from the skin layer's bottom
};

}  // namespace

TEST(LayeredReference, BesselApproximation) {
    double worst = 0.0;
    for (double x = 0.0; x < 2000.0; x += 0.0137) worst = std::fmax(worst, std::fabs(besselJ1(x) - std::cyl_bessel_j(1.0, x)));
    EXPECT_LT(worst, 1e-7);
}

// The reference in free space is the static field of the polygon: this fixes its sign and
// scale without the library.
TEST(LayeredReference, FreeSpaceFormIsBiotSavart) {
    const std::vector<Point> loop = squareLoop(100.0, 0.01);
    Earth air;
    air.freeSpace = true;
    for (const Point& x : {Point{0, 0, 5}, Point{20, -10, 12}, Point{120, 30, 8}}) {
        const double hz = referenceHz(air, loop, x, 0.02, 2000.0).real();
        // Agreement to 1e-9 with the exact J1; the approximation above leaves a few 1e-8.
        EXPECT_NEAR(hz, biotSavart(loop, x)[2], 1e-7 * std::fabs(hz)) << x[0] << " " << x[2];
    }
}

// Hz of a 100 m square at 2000 Hz inside, below and beside the loop, in every layer of a
// two-layer and a three-layer earth with strong contrasts. The reference is converged (three
// times the panels and a larger wavenumber range change no printed digit); the library's
// error, set by its 0.2-spaced filters, measured 5e-4 to 2.3e-3 of |Hz| over these points.
TEST(LayeredReference, SquareLoopOverLayeredEarths) {
    const std::vector<Case> cases = {
        {"15 m of 100 ohm-m over 5 ohm-m", {{15.02f, 100.0f}, {0.0f, 5.0f}}, {{15.0, 0.0}, {100.0, 5.0}}},
        {"10 m of 20, 20 m of 500, then 2 ohm-m",
         {{10.02f, 20.0f}, {30.02f, 500.0f}, {0.0f, 2.0f}},
         {{10.0, 30.0, 0.0}, {20.0, 500.0, 2.0}}},
    };
    const std::vector<Point> loop = squareLoop(100.0, 0.01);
    double worst = 0.0;
    std::string worstRow;
    for (const Case& c : cases) {
        Request r;
        r.layers = skinOver(c.layers);
        r.vertices = loop;
        r.receivers = {{0, 0, 5.02},  {20, -10, 5.02},  {120, 30, 5.02}, {0, 0, 20.02},
                       {25, 15, 20.02}, {0, 0, 40.02}, {90, -40, 40.02}};
        const std::vector<float> b = run(r);
        ASSERT_EQ(b[0], 0.0f) << c.name;
        for (std::size_t k = 0; k < r.receivers.size(); ++k) {
            const cd expect = referenceHz(c.earth, loop, r.receivers[k], 0.02, 2000.0);
            const cd got = fieldAt(b, static_cast<int>(k))[2];
            const double err = std::abs(got - expect) / std::abs(expect);
            char row[200];
            std::snprintf(row, sizeof row, "%s, x %g y %g z %g: Hz %.6g%+.6gi, reference %.6g%+.6gi",
                          c.name, r.receivers[k][0], r.receivers[k][1], r.receivers[k][2], got.real(),
                          got.imag(), expect.real(), expect.imag());
            if (err > worst) {
                worst = err;
                worstRow = row;
            }
            EXPECT_LT(err, 4e-3) << row;
        }
    }
    std::printf("worst relative Hz error %.3g at %s\n", worst, worstRow.c_str());
}
