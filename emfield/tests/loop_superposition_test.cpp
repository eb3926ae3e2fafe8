// The vertical field of a large loop on a uniform conducting half-space, outside the loop,
// against an independent truth: the loop as a sheet of vertical magnetic dipoles spread over
// its area, each with the closed-form surface field of a dipole on a half-space (Ward and
// Hohmann 1988, "Electromagnetic theory for geophysical applications", eq. 4.69):
//   Hz = m / (2 pi k^2 rho^5) [9 - (9 + 9 i k rho - 4 k^2 rho^2 - i k^3 rho^3) e^{-i k rho}],
// k = sqrt(-i omega mu0 sigma) with Re k > 0, time dependence e^{+i omega t}. The area
// integral uses Gauss-Legendre points on the 30 triangles of the polygon; outside the loop
// its integrand is smooth and 16 points per direction reproduce it to 1e-12.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "block_builder.h"

using namespace emfield_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

void gaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
    x.assign(static_cast<std::size_t>(n), 0.0);
    w.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double t = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = t;
            for (int k = 2; k <= n; ++k) {
                double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (t * p1 - p0) / (t * t - 1.0);
            double step = p1 / dp;
            t -= step;
            if (std::fabs(step) < 1e-15) break;
        }
        x[static_cast<std::size_t>(i)] = t;
        w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - t * t) * dp * dp);
    }
}

// Hz per unit moment of a vertical dipole on the surface, at distance rho.
cd dipoleHz(cd k, double rho) {
    const cd i(0.0, 1.0);
    const cd kr = k * rho;
    return (9.0 - (9.0 + 9.0 * i * kr - 4.0 * kr * kr - i * kr * kr * kr) * std::exp(-i * kr)) /
           (2.0 * kPi * k * k * std::pow(rho, 5));
}

// Hz at (px, 0) of the polygon v (closed, around the origin) as a sheet of dipoles.
cd sheetHz(const std::vector<Point>& v, double resistivity, double f, double px) {
    const double mu0 = 4e-7 * kPi;
    cd k = std::sqrt(cd(0.0, -2.0 * kPi * f * mu0 / resistivity));
    if (k.real() < 0) k = -k;
    std::vector<double> x, w;
    gaussLegendre(16, x, w);
    cd sum = 0.0;
    for (std::size_t s = 0; s + 1 < v.size(); ++s) {
        const double x1 = v[s][0], y1 = v[s][1], x2 = v[s + 1][0], y2 = v[s + 1][1];
        const double twiceArea = std::fabs(x1 * y2 - x2 * y1);
        for (std::size_t a = 0; a < x.size(); ++a) {
            const double u = (x[a] + 1.0) / 2.0;
            for (std::size_t b = 0; b < x.size(); ++b) {
                const double t = (x[b] + 1.0) / 2.0;
                const double qx = u * (x1 + t * (x2 - x1)), qy = u * (y1 + t * (y2 - y1));
                sum += w[a] * w[b] / 4.0 * u * twiceArea * dipoleHz(k, std::hypot(px - qx, qy));
            }
        }
    }
    return sum;
}

TEST(ConductiveEarth, LargeLoopOutsideMatchesADipoleSheet) {
    // A 100 m 30-gon on the surface of a half-space, receivers 1 cm deep outside the loop,
    // out to where the field has fallen by about four skin depths beyond the wire.
    struct Row {
        double resistivity;
        double offsetM;
    };
    const Row rows[] = {{1, 52},   {1, 60},   {1, 75},   {10, 52},  {10, 75},  {10, 100},
                        {10, 150}, {100, 60}, {100, 150}, {100, 300}, {100, 400}};
    const double f = 2000.0;
    const std::vector<Point> loop = circleLoop(30, 100.0, 0.0);
    // The sign convention of the dipole sheet against the library's: both must give the
    // static field of the polygon over a nearly insulating earth.
    const Point far{120.0, 0.0, 0.01};
    const double sign = sheetHz(loop, 1e9, f, far[0]).real() * biotSavart(loop, far)[2] > 0 ? 1.0 : -1.0;
    double worstMagnitude = 0.0, worstPhaseDeg = 0.0;
    for (const Row& row : rows) {
        Request r;
        r.layers = {{0.0f, static_cast<float>(row.resistivity)}};
        r.freqHz = static_cast<float>(f);
        r.vertices = loop;
        r.receivers = {{row.offsetM, 0.0, 0.01}};
        std::vector<float> b = buildBlock(r);
        EMFIELD(b.data(), nullptr, 512);
        ASSERT_EQ(b[0], 0.0f);
        const cd got = fieldAt(b, 0)[2];
        const cd expect = sign * sheetHz(loop, row.resistivity, f, row.offsetM);
        const double magnitude = std::abs(got) / std::abs(expect) - 1.0;
        const double phaseDeg = std::arg(got / expect) * 180.0 / kPi;
        EXPECT_LT(std::fabs(magnitude), 5e-3) << row.resistivity << " ohm-m at " << row.offsetM << " m";
        EXPECT_LT(std::fabs(phaseDeg), 0.5) << row.resistivity << " ohm-m at " << row.offsetM << " m";
        worstMagnitude = std::max(worstMagnitude, std::fabs(magnitude));
        worstPhaseDeg = std::max(worstPhaseDeg, std::fabs(phaseDeg));
    }
    std::printf("worst |Hz| error %.2e, worst phase error %.3f degrees\n", worstMagnitude, worstPhaseDeg);
}

}  // namespace
