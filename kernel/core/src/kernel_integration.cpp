#include "mrs/kernel/kernel_integration.h"

#include <algorithm>
#include <cmath>

namespace mrs::kernel {
namespace {

struct ComplexParabola {
    Parabola re, im;
    Complex at(double x) const { return {re.at(x), im.at(x)}; }
};

ComplexParabola fitComplex(double x0, Complex y0, double x1, Complex y1, double x2, Complex y2) {
    return {fitParabola(x0, y0.real(), x1, y1.real(), x2, y2.real()),
            fitParabola(x0, y0.imag(), x1, y1.imag(), x2, y2.imag())};
}

// Parabolas through consecutive node triples: interval i uses nodes i, i+1, i+2 for
// i = 0 .. n-3; interval n-2 reuses interval n-3.
void fitIntervals(const double* x, const Complex* y, int n, ComplexParabola* out) {
    for (int i = 0; i + 2 < n; ++i) {
        out[i] = fitComplex(x[i], y[i], x[i + 1], y[i + 1], x[i + 2], y[i + 2]);
    }
    out[n - 2] = out[n - 3];
}

int stepCount(double change) {
    const double threshold = 10.0 * kPi / 180.0;
    double steps = std::floor(std::fabs(change) / threshold) + 1.0;
    if (!(steps >= 1.0)) return 1;  // a field without a finite value gives one step
    return steps > 1e6 ? 1000000 : static_cast<int>(steps);
}

// A point of a ring: the magnitudes of B_R and B_T and the phase factor exp(i(psi_R+psi_T)).
struct RingPoint {
    double absReceive;
    double absTransmit;
    double cosPsi;
    double sinPsi;
};

RingPoint ringPoint(Complex br, Complex bt) {
    double psi = kernelPhase(br.real(), br.imag()) + kernelPhase(bt.real(), bt.imag());
    return {std::abs(br), std::abs(bt), std::cos(psi), std::sin(psi)};
}

// One ring sub-step: its points in order along the ring and the weight of each pair of
// neighbouring points (pair m joins points m and m+1).
struct Ring {
    std::vector<RingPoint> points;
    std::vector<double> pairWeights;
};

}  // namespace

Parabola fitParabola(double x0, double y0, double x1, double y1, double x2, double y2) {
    double s01 = (y1 - y0) / (x1 - x0);
    double s12 = (y2 - y1) / (x2 - x1);
    Parabola p;
    p.a = (s12 - s01) / (x2 - x0);
    p.b = s01 - p.a * (x0 + x1);
    p.c = y0 - (p.a * x0 + p.b) * x0;
    return p;
}

double kernelScale(int turns, double larmorHz) {
    return turns * 0.5 * 1920000.0 * kPi * std::pow(0.0004 * larmorHz, 2);
}

std::array<Complex, kGridNodes> interpolateComputed(const std::array<double, kGridNodes>& x,
                                                    const std::vector<int>& computed,
                                                    const std::vector<Complex>& values) {
    const int n = static_cast<int>(computed.size());
    std::vector<double> xs(computed.size());
    for (std::size_t i = 0; i < computed.size(); ++i) xs[i] = x[static_cast<std::size_t>(computed[i])];
    std::vector<ComplexParabola> fits(computed.size());
    fitIntervals(xs.data(), values.data(), n, fits.data());
    std::array<Complex, kGridNodes> out{};
    for (int j = 0; j < kGridNodes; ++j) {
        int m = std::min(j / 2, n - 2);
        out[static_cast<std::size_t>(j)] = fits[static_cast<std::size_t>(m)].at(x[static_cast<std::size_t>(j)]);
    }
    return out;
}

std::vector<Complex> integrateDepth(const IntegrationSetup& setup, const DepthFieldTable& table,
                                    SubSteps* stepsOut) {
    const PolarGrid& grid = *setup.grid;
    const int na = grid.angles;
    const int intervals = kRadii - 1;  // radial intervals 0..73
    const double* r = grid.r.data();
    const double tau = setup.pulseMs;

    // 1. Radial parabolas of every angle, for B_R and (with elliptical polarization) B_T.
    std::vector<ComplexParabola> radialR(static_cast<std::size_t>(na * intervals));
    std::vector<ComplexParabola> radialT(setup.elliptical ? radialR.size() : 0);
    for (int a = 0; a < na; ++a) {
        const Complex* br = &table.receive[static_cast<std::size_t>(a * kRadii)];
        fitIntervals(r, br, kRadii, &radialR[static_cast<std::size_t>(a * intervals)]);
        if (setup.elliptical) {
            const Complex* bt = &table.transmit[static_cast<std::size_t>(a * kRadii)];
            fitIntervals(r, bt, kRadii, &radialT[static_cast<std::size_t>(a * intervals)]);
        }
    }
    auto radialAt = [&](const std::vector<ComplexParabola>& fits, int a, int j) -> const ComplexParabola& {
        return fits[static_cast<std::size_t>(a * intervals + j)];
    };

    // Tip-rate rows of the last two angles and the sub-step counts of each interval.
    const double tipScale = kGammaProton * tau * 0.001 / 2.0;
    auto tipRow = [&](int a, std::array<double, kRadii>& t) {
        for (int j = 0; j < kRadii; ++j) {
            Complex b = j == 0 ? Complex(radialAt(radialR, a, 0).re.c, radialAt(radialR, a, 0).im.c)
                               : radialAt(radialR, a, j - 1).at(r[j]);
            t[static_cast<std::size_t>(j)] = tipScale * std::abs(b);
        }
    };
    std::array<double, kRadii> t0{}, t1{};
    tipRow(na - 2, t0);
    tipRow(na - 1, t1);
    SubSteps steps;
    for (int j = 0; j < intervals; ++j) {
        std::size_t u = static_cast<std::size_t>(j);
        steps.radial[u] = stepCount(t0[u + 1] - t0[u]);
        steps.angular[u] = stepCount(t1[u + 1] - t0[u + 1]);
    }
    if (stepsOut) *stepsOut = steps;

    // 2. The rings and their points do not depend on the pulse moment: build them once.
    std::vector<Ring> rings;
    std::vector<Complex> nodeR(static_cast<std::size_t>(na)), nodeT(static_cast<std::size_t>(na));
    std::vector<ComplexParabola> angR(static_cast<std::size_t>(na - 1)), angT(static_cast<std::size_t>(na - 1));
    const double* phi = grid.phi.data();
    for (int j = 0; j < intervals; ++j) {
        const int nr = steps.radial[static_cast<std::size_t>(j)];
        const int nAng = steps.angular[static_cast<std::size_t>(j)];
        const double h = (r[j + 1] - r[j]) / nr;
        if (h <= 0.001) continue;
        double s = r[j];
        for (int sub = 0; sub < nr; ++sub) {
            const double ringWeight = h * (s + h / 2.0) * 0.001;
            s += h / 2.0;
            for (int a = 0; a < na; ++a) {
                nodeR[static_cast<std::size_t>(a)] = radialAt(radialR, a, j).at(s);
                nodeT[static_cast<std::size_t>(a)] = setup.elliptical
                                                         ? radialAt(radialT, a, j).at(s)
                                                         : nodeR[static_cast<std::size_t>(a)] / 2.0;
            }
            fitIntervals(phi, nodeR.data(), na, angR.data());
            if (setup.elliptical) fitIntervals(phi, nodeT.data(), na, angT.data());
            auto pointAt = [&](int k, double angle) {
                Complex br = angR[static_cast<std::size_t>(k)].at(angle);
                Complex bt = setup.elliptical ? angT[static_cast<std::size_t>(k)].at(angle) : br / 2.0;
                return ringPoint(br, bt);
            };
            Ring ring;
            ring.points.reserve(static_cast<std::size_t>((na - 1) * nAng + 1));
            ring.points.push_back(pointAt(0, phi[0]));
            for (int k = 0; k < na - 1; ++k) {
                const double e = (phi[k + 1] - phi[k]) / nAng;
                const double w = e * ringWeight;
                double angle = phi[k] + e;
                for (int m = 0; m < nAng; ++m) {
                    ring.points.push_back(pointAt(k, angle));
                    ring.pairWeights.push_back(w);
                    angle += e;
                }
            }
            rings.push_back(std::move(ring));
            s += h / 2.0;
        }
    }

    // 3. For every computed pulse moment, the contributions of all pairs of points.
    const double scale = kernelScale(setup.turns, setup.larmorHz);
    std::vector<Complex> result;
    result.reserve(setup.computedPulses.size());
    std::vector<double> inPhase, quadrature;
    for (int jq : setup.computedPulses) {
        const double current = setup.turns * setup.pulseMomentsAms[static_cast<std::size_t>(jq)] / tau;
        const double dw = setup.offResonance[static_cast<std::size_t>(jq)];
        double sr = 0.0, si = 0.0;
        for (const Ring& ring : rings) {
            const std::size_t np = ring.points.size();
            inPhase.resize(np);
            quadrature.resize(np);
            for (std::size_t p = 0; p < np; ++p) {
                const RingPoint& pt = ring.points[p];
                double w1 = kGammaProton * pt.absTransmit * current;
                double w2 = dw * dw + w1 * w1;
                if (w2 == 0.0) {  // no pulse field and on resonance: no tipping
                    inPhase[p] = quadrature[p] = 0.0;
                    continue;
                }
                double w = std::sqrt(w2);
                double theta = w * tau * 0.001;
                inPhase[p] = std::sin(theta) * pt.absReceive * w1 / w;
                quadrature[p] = -(1.0 - std::cos(theta)) * pt.absReceive * w1 * dw / w2;
            }
            double pr = 0.0, pi = 0.0;
            for (std::size_t m = 0; m + 1 < np; ++m) {
                double half = 0.5 * ring.pairWeights[m];
                double vr = half * (inPhase[m] + inPhase[m + 1]);
                double vi = half * (quadrature[m] + quadrature[m + 1]);
                const RingPoint& prev = ring.points[m];
                pr += vr * prev.cosPsi - vi * prev.sinPsi;
                pi += vr * prev.sinPsi + vi * prev.cosPsi;
            }
            sr += pr;
            si += pi;
        }
        result.emplace_back(scale * sr, scale * si);
    }
    return result;
}

}  // namespace mrs::kernel
