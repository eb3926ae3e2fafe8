// The accurate kernel over a conducting half-space against the field of the loop computed here
// as a Sommerfeld (Hankel) integral, with the tipping and receive parts taken as the co- and
// counter-rotating components of that complex field.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "mrs/kernel/accurate_kernel.h"
#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/field_library.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/kernel/run_sequence.h"
#include "circle_static_field.h"

namespace mrs::kernel {
namespace {

using CVec = std::array<Complex, 3>;

// Bessel functions J0 and J1 by the polynomial approximations of Abramowitz and Stegun
// (1964, 9.4.1 to 9.4.6; absolute error below 1E-7, times sqrt(x) beyond x = 3).
double besselJ0(double x) {
    x = std::fabs(x);
    if (x <= 3.0) {
        const double t = x * x / 9.0;
        return 1.0 + t * (-2.2499997 + t * (1.2656208 + t * (-0.3163866 + t * (0.0444479 + t * (-0.0039444 + t * 0.0002100)))));
    }
    const double t = 3.0 / x;
    const double f = 0.79788456 + t * (-0.00000077 + t * (-0.00552740 + t * (-0.00009512 + t * (0.00137237 + t * (-0.00072805 + t * 0.00014476)))));
    const double th = x - 0.78539816 + t * (-0.04166397 + t * (-0.00003954 + t * (0.00262573 + t * (-0.00054125 + t * (-0.00029333 + t * 0.00013558)))));
    return f * std::cos(th) / std::sqrt(x);
}

double besselJ1(double x) {
    const double sign = x < 0.0 ? -1.0 : 1.0;
    x = std::fabs(x);
    if (x <= 3.0) {
        const double t = x * x / 9.0;
        return sign * x * (0.5 + t * (-0.56249985 + t * (0.21093573 + t * (-0.03954289 + t * (0.00443319 + t * (-0.00031761 + t * 0.00001109))))));
    }
    const double t = 3.0 / x;
    const double f = 0.79788456 + t * (0.00000156 + t * (0.01659667 + t * (0.00017105 + t * (-0.00249511 + t * (0.00113653 - t * 0.00020033)))));
    const double th = x - 2.35619449 + t * (0.12499612 + t * (0.00005650 + t * (-0.00637879 + t * (0.00074348 + t * (0.00079824 - t * 0.00029166)))));
    return sign * f * std::cos(th) / std::sqrt(x);
}


// Radial and vertical field (A/m per ampere, time dependence exp(+i omega t)) of a circle of
// radius a carrying current that turns from x toward y, h above a uniform half-space of
// conductivity sigma, at depth d below its top and distance rho from the axis (z down):
//   Hz   = a/2 Int lambda T exp(-lambda h - u d) J1(lambda a) J0(lambda rho) dlambda,
//   Hrho = a/2 Int u      T exp(-lambda h - u d) J1(lambda a) J1(lambda rho) dlambda,
// T = 2 lambda / (lambda + u), u = sqrt(lambda^2 + i omega mu0 sigma) (the transverse-electric
// field transmitted through the surface; Ward and Hohmann 1988). The free-space field at the
// same distance (h + d) is taken in closed form and the integrals hold the difference, which
// decays like exp(-lambda (h + d)); they run on 8-point Gauss panels of half the shortest
// period of the Bessel products out to lambda (h + d) = 18.
class HalfSpaceLoop {
public:
    HalfSpaceLoop(double radius, double heightM, double depthM, double sigma, double freqHz, double rhoMax)
        : a_(radius), h_(heightM), d_(depthM) {
        const double gx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                              0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
        const double gw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                              0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
        const double top = 18.0 / (heightM + depthM), width = std::min(kPi / (radius + rhoMax), top / 8.0);
        const Complex iwms(0.0, 2.0 * kPi * freqHz * 4e-7 * kPi * sigma);
        for (double lo = 0.0; lo < top; lo += width) {
            for (int g = 0; g < 8; ++g) {
                const double lam = lo + width * (1.0 + gx[g]) / 2.0;
                const Complex u = std::sqrt(lam * lam + iwms);
                const Complex t = 2.0 * lam / (lam + u) * std::exp(-u * depthM);
                const double free = std::exp(-lam * depthM), up = std::exp(-lam * heightM);
                const double w = gw[g] * width / 2.0 * radius / 2.0 * besselJ1(lam * radius);
                lambda_.push_back(lam);
                dz_.push_back(w * lam * up * (t - free));
                drho_.push_back(w * up * (u * t - lam * free));
            }
        }
    }

    // (Hrho, Hz) at distance rho.
    std::array<Complex, 2> at(double rho) const {
        Complex hz, hr;
        for (std::size_t n = 0; n < lambda_.size(); ++n) {
            hz += dz_[n] * besselJ0(lambda_[n] * rho);
            hr += drho_[n] * besselJ1(lambda_[n] * rho);
        }
        double staticRho, staticZ;
        test::circleStaticField(a_, rho, h_ + d_, staticRho, staticZ);
        hz += staticZ;
        hr += staticRho;
        return {hr, hz};
    }

private:
    double a_, h_, d_;
    std::vector<double> lambda_;
    std::vector<Complex> dz_, drho_;
};

// Tipping and receive parts of the complex field H (library phasors, exp(+i omega t)) as the
// literature defines them in exp(-i omega t): with B = mu0 conj(H) on axes alpha, beta
// perpendicular to the Earth's field b (alpha x beta = b), B_T = (B_alpha + i B_beta)/2 turns
// with the protons (clockwise about b), B_R = B_alpha - i B_beta. `sense` -1 swaps them: the
// protons taken to precess the wrong way.
struct Parts {
    double absR, absT, phase;
};
Parts parts(const CVec& h, double inclinationDeg, double azimuthDeg, int sense) {
    const double i = inclinationDeg * kPi / 180.0, az = azimuthDeg * kPi / 180.0;
    // The Earth's field (north, east, down) in the frame of the loop whose axis points az
    // clockwise from north; alpha across it in the vertical plane, beta = b x alpha.
    const std::array<double, 3> b{std::cos(i) * std::cos(az), -std::cos(i) * std::sin(az), -std::sin(i)};
    const std::array<double, 3> alpha{std::sin(i) * std::cos(az), -std::sin(i) * std::sin(az), std::cos(i)};
    const std::array<double, 3> beta{b[1] * alpha[2] - b[2] * alpha[1], b[2] * alpha[0] - b[0] * alpha[2],
                                     b[0] * alpha[1] - b[1] * alpha[0]};
    Complex ba, bb;
    for (std::size_t c = 0; c < 3; ++c) {
        ba += kMu0 * std::conj(h[c]) * alpha[c];
        bb += kMu0 * std::conj(h[c]) * beta[c];
    }
    const Complex j(0.0, sense);
    const Complex bt = 0.5 * (ba + j * bb), br = ba - j * bb;
    return {std::abs(br), std::abs(bt), std::arg(br) + std::arg(bt)};
}

// The kernel at depth z of the field `field(x, y)` over the plane: 4-point Gauss panels in
// radius (`fine` m out to 100 m, 1 m to 150 m, 5 m to 250 m) and `angles` points around each
// ring; beyond 250 m the field of these loops adds less than 1E-5 of the kernel.
template <class Field>
std::vector<Complex> planeKernel(const Field& field, double inclinationDeg, double azimuthDeg, int sense,
                                 const std::vector<double>& pulsesAms, double fine, int angles) {
    const double gx[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    const double gw[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    std::vector<Complex> sums(pulsesAms.size());
    for (double lo = 0.0; lo < 250.0;) {
        const double width = lo < 100.0 ? fine : (lo < 150.0 ? 1.0 : 5.0);
        for (int g = 0; g < 4; ++g) {
            const double r = lo + width * (1.0 + gx[g]) / 2.0;
            const double area = gw[g] * width / 2.0 * r * 2.0 * kPi / angles * 0.001;
            for (int k = 0; k < angles; ++k) {
                const double phi = 2.0 * kPi * (k + 0.5) / angles;
                const Parts p = parts(field(r * std::cos(phi), r * std::sin(phi)), inclinationDeg, azimuthDeg, sense);
                for (std::size_t j = 0; j < pulsesAms.size(); ++j) {
                    const double tip = kGammaProton * p.absT * pulsesAms[j] * 0.001;  // one turn: I tau = q
                    sums[j] += area * p.absR * std::sin(tip) * std::polar(1.0, p.phase);
                }
            }
        }
        lo += width;
    }
    return sums;
}

// The loop's section as the field library sees it: the wire 0.01 m deep in a 0.02 m skin of
// 1E8 ohm-m, which holds no current, on a 10 ohm-m half-space.
constexpr double kWireHeightM = 0.01, kSkinM = 0.02, kRho = 10.0;

KernelInputs conductingEarth(int type, double sizeM, double azimuthDeg) {
    KernelInputs in = kernelInputsFromJob(exampleJob());
    in.loopType = type;
    in.sizeM = sizeM;
    in.azimuthDeg = azimuthDeg;
    in.layers = 1;
    in.bottomM = {150.0};
    in.resistivityOhmM = {kRho};
    return in;
}

std::array<double, kGridNodes> rowMaxima(const KernelInputs& in) {
    KernelMatrix m;
    EXPECT_TRUE(computeKernelMatrix(in, {fieldLibrary(), nullptr, 0, "."}, m).ok);
    std::array<double, kGridNodes> row{};
    for (int j = 0; j < kGridNodes; ++j) {
        for (int i = 0; i < kGridNodes; ++i) row[j] = std::max(row[j], std::abs(m.kernel(i, j)));
    }
    return row;
}

std::array<Complex, kGridNodes> accurateAt(const KernelInputs& in, double depthM) {
    AccurateDepthField field;
    EXPECT_TRUE(accurateDepthField(in, depthM, AccurateSettings{}, field));
    return accurateDepthKernel(in, field, pulseMomentGrid(in.qmaxAms), std::array<double, kGridNodes>{},
                               AccurateSettings{});
}

// A 100 m circle on 10 ohm-m (skin depth 36 m at 2000 Hz): amplitude within 2E-3 of the row
// maximum and phase within 1 degree where the kernel is a tenth of its row maximum or more.
TEST(ConductingEarth, CircleAgreesWithTheSommerfeldField) {
    const KernelInputs in = conductingEarth(1, 100.0, 0.0);
    const std::array<double, kGridNodes> row = rowMaxima(in);
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    const int pulses[] = {30, 55, 75, 90};
    std::vector<double> qs;
    for (int j : pulses) qs.push_back(q[static_cast<std::size_t>(j)]);
    for (double z : {5.0, 15.0, 40.0}) {
        const HalfSpaceLoop loop(50.0, kSkinM - kWireHeightM, z - kSkinM, 1.0 / kRho, in.larmorHz, 250.0);
        // The circle's field is one ray turned: one evaluation per ring of the quadrature.
        struct Ring {
            double r = -1;
            std::array<Complex, 2> h;
        };
        Ring ring;
        auto cached = [&](double x, double y) {
            const double r = std::sqrt(x * x + y * y);
            if (std::fabs(r - ring.r) > 1e-9 * r) ring = {r, loop.at(r)};
            return CVec{ring.h[0] * x / r, ring.h[0] * y / r, ring.h[1]};
        };
        const std::vector<Complex> expected = planeKernel(cached, in.inclinationDeg, 0.0, 1, qs, 0.25, 360);
        const std::array<Complex, kGridNodes> k = accurateAt(in, z);
        for (std::size_t p = 0; p < qs.size(); ++p) {
            const std::size_t j = static_cast<std::size_t>(pulses[p]);
            const Complex reference = kernelScale(in.turns, in.larmorHz) * expected[p];
            EXPECT_LT(std::abs(std::abs(k[j]) - std::abs(reference)), 2e-3 * row[j])
                << "z " << z << " q " << q[j] << ": accurate " << k[j] << " Sommerfeld " << reference;
            if (std::abs(reference) > 0.1 * row[j]) {
                EXPECT_LT(std::fabs(std::arg(k[j] / reference)) * 180.0 / kPi, 1.0)
                    << "z " << z << " q " << q[j] << ": accurate " << k[j] << " Sommerfeld " << reference;
            }
        }
    }
}

// An eight turned by 45 degrees has no mirror plane through the Earth's field, so the sense
// of the protons' precession shows in its kernel (a circle, a square at a multiple of 45 and
// an eight at a multiple of 90 hide it: their mirror image swaps the two rotating parts).
// Its field is that of two circles with opposite currents, each from the Sommerfeld integral
// tabulated every 0.1 m in distance. The accurate kernel follows the protons' sense within
// the circle's tolerances, and the wrong sense is well outside them.
TEST(ConductingEarth, EightShowsTheSenseOfPrecession) {
    const double azimuth = 45.0, depth = 10.0, lobe = 25.0;
    const KernelInputs in = conductingEarth(3, 2.0 * lobe, azimuth);
    const std::array<double, kGridNodes> row = rowMaxima(in);
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    const int pulses[] = {45, 60, 75};
    std::vector<double> qs;
    for (int j : pulses) qs.push_back(q[static_cast<std::size_t>(j)]);
    const HalfSpaceLoop loop(lobe, kSkinM - kWireHeightM, depth - kSkinM, 1.0 / kRho, in.larmorHz, 280.0);
    const double step = 0.1;
    std::vector<std::array<Complex, 2>> table;
    for (int n = 0; n * step <= 280.0; ++n) table.push_back(loop.at(n * step));
    auto lobeField = [&](double dx, double dy, double sense) {
        const double r = std::sqrt(dx * dx + dy * dy), x = r / step;
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(x - 1.0, 0.0)), table.size() - 4);
        const double u = x - static_cast<double>(n);  // nodes n .. n+3 at u = 0 .. 3
        std::array<Complex, 2> h{};
        for (std::size_t a = 0; a < 4; ++a) {
            double w = 1.0;
            for (std::size_t b = 0; b < 4; ++b) {
                if (b != a) w *= (u - static_cast<double>(b)) / (static_cast<double>(a) - static_cast<double>(b));
            }
            h[0] += w * table[n + a][0];
            h[1] += w * table[n + a][1];
        }
        const double c = r > 1e-9 ? dx / r : 0.0, s = r > 1e-9 ? dy / r : 0.0;
        return CVec{sense * h[0] * c, sense * h[0] * s, sense * h[1]};
    };
    // In the loop's own frame: lobes on its axis, the current of the one at +x turning from
    // x toward y; the Earth's field meets the frame turned by the azimuth.
    const double centre = 0.01 + lobe;
    auto eight = [&](double x, double y) {
        const CVec a = lobeField(x - centre, y, 1.0), b = lobeField(x + centre, y, -1.0);
        return CVec{a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    };
    const std::vector<Complex> right = planeKernel(eight, in.inclinationDeg, azimuth, 1, qs, 0.5, 1440);
    const std::vector<Complex> wrong = planeKernel(eight, in.inclinationDeg, azimuth, -1, qs, 0.5, 1440);
    const std::array<Complex, kGridNodes> k = accurateAt(in, depth);
    double wrongWorst = 0.0;
    for (std::size_t p = 0; p < qs.size(); ++p) {
        const std::size_t j = static_cast<std::size_t>(pulses[p]);
        const Complex reference = kernelScale(in.turns, in.larmorHz) * right[p];
        const Complex mirrored = kernelScale(in.turns, in.larmorHz) * wrong[p];
        EXPECT_LT(std::abs(std::abs(k[j]) - std::abs(reference)), 2e-3 * row[j])
            << "q " << q[j] << ": accurate " << k[j] << " Sommerfeld " << reference << " wrong sense " << mirrored;
        if (std::abs(reference) > 0.1 * row[j]) {
            EXPECT_LT(std::fabs(std::arg(k[j] / reference)) * 180.0 / kPi, 1.0)
                << "q " << q[j] << ": accurate " << k[j] << " Sommerfeld " << reference;
        }
        wrongWorst = std::max(wrongWorst, std::abs(k[j] - mirrored) / row[j]);
    }
    EXPECT_GT(wrongWorst, 1e-2) << "the wrong sense is not told apart";
}

}  // namespace
}  // namespace mrs::kernel
