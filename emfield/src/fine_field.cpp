// The finer field computation behind emfield_fine: the same layered-earth kernels and
// filters as the entry, with tables finer in ln r, the whole-space part of every element in
// closed form, any number of wire vertices and double-precision wire integration.
#include "emfield_fine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <new>
#include <vector>

#include "emfield.h"
#include "layered_earth.h"
#include "radial_table.h"

namespace emfield {
namespace {

using cdouble = std::complex<double>;

constexpr double kMinRadius = 0.1;         // m; the smooth remainder is taken at 0.1 m inside
constexpr double kMinDistance = 1e-3;      // m; floors on the wire itself
constexpr double kFourPiExact = 12.566370614359172;
constexpr int kMaxSubdivision = 16;
constexpr double kExpCut = 95.0;

// Transforms on the fine radial grid with the divided differences of cubic Newton
// interpolation.
struct FineTable {
    std::vector<double> r;
    double lnFirst = 0.0;  // ln r[0]
    double perLn = 1.0;    // points per unit of ln r
    std::vector<cdouble> f[2], d1[2], d2[2], d3[2];  // [0] TC, [1] TD
};

struct FineWorkspace {
    std::vector<WavenumberTables> waves;  // one per scaling of the wavenumber grid
    cfloat kc[kWavenumbers];
    cfloat kd[kWavenumbers];
    RadialGrid grid;
    FineTable table;
};

FineWorkspace* workspace() {
    thread_local std::unique_ptr<FineWorkspace> ws;
    if (!ws) ws.reset(new (std::nothrow) FineWorkspace());
    return ws.get();
}

int check(const EmfieldFineRequest& q, EarthSection& earth) {
    if (q.vertices < 3 || !q.vx || !q.vy) return EMFIELD_ERR_SEGMENTS;
    if (q.layers < 1 || q.layers > kMaxLayers || !q.bottom || !q.rho) return EMFIELD_ERR_LAYERS;
    if (q.receivers < 0 || (q.receivers > 0 && (!q.rx || !q.ry || !q.rz))) return EMFIELD_ERR_RECEIVERS;
    if (!(q.ln_subdivision >= 1 && q.ln_subdivision <= kMaxSubdivision) ||
        !(q.step_fraction >= 0.001 && q.step_fraction <= 0.05) || !std::isfinite(q.freq_hz)) {
        return EMFIELD_ERR_SWITCH;
    }
    earth.layers = q.layers;
    for (int j = 0; j < q.layers; ++j) {
        earth.bottom[j] = static_cast<float>(q.bottom[j]);
        earth.rho[j] = static_cast<float>(q.rho[j]);
    }
    for (int j = 1; j < q.layers - 1; ++j) {
        if (!(earth.bottom[j] > earth.bottom[j - 1])) return EMFIELD_ERR_DEPTHS;
    }
    const int last = q.vertices - 1;
    if (!(q.vx[last] == q.vx[0] && q.vy[last] == q.vy[0])) return EMFIELD_ERR_OPEN_PATH;
    for (int a = 0; a < q.vertices; ++a) {
        if (!std::isfinite(q.vx[a]) || !std::isfinite(q.vy[a])) return EMFIELD_ERR_DISTANCE;
    }
    if (!(q.z0 >= 0.0 && std::isfinite(q.z0)) || (q.layers > 1 && !(q.z0 < q.bottom[0]))) {
        return EMFIELD_ERR_LOOP_POSITION;
    }
    for (int k = 0; k < q.receivers; ++k) {
        if (!(q.rz[k] > 0.0 && std::isfinite(q.rz[k]))) return EMFIELD_ERR_RECEIVER_DEPTH;
        if (!std::isfinite(q.rx[k]) || !std::isfinite(q.ry[k])) return EMFIELD_ERR_DISTANCE;
    }
    return 0;
}

struct Segment {
    double ex, ey, t0, t1, p;
};

bool segmentFrom(const EmfieldFineRequest& q, int a, double x, double y, Segment& s) {
    const double d0x = q.vx[a] - x, d0y = q.vy[a] - y;
    const double d1x = q.vx[a + 1] - x, d1y = q.vy[a + 1] - y;
    const double lx = d1x - d0x, ly = d1y - d0y;
    const double len = std::sqrt(lx * lx + ly * ly);
    if (!(len > 0.0)) return false;
    s.ex = lx / len;
    s.ey = ly / len;
    s.t0 = d0x * s.ex + d0y * s.ey;
    s.t1 = d1x * s.ex + d1y * s.ey;
    s.p = s.ex * d0y - s.ey * d0x;
    return true;
}

void distanceRange(const EmfieldFineRequest& q, double& rMin, double& rMax) {
    rMin = 1e8;
    rMax = 0.0;
    for (int k = 0; k < q.receivers; ++k) {
        for (int a = 0; a + 1 < q.vertices; ++a) {
            Segment s;
            if (!segmentFrom(q, a, q.rx[k], q.ry[k], s)) continue;
            const double r0 = std::sqrt(s.t0 * s.t0 + s.p * s.p), r1 = std::sqrt(s.t1 * s.t1 + s.p * s.p);
            const double nearest = (s.t0 <= 0.0 && s.t1 >= 0.0) ? std::fabs(s.p) : std::min(r0, r1);
            rMin = std::min(rMin, nearest);
            rMax = std::max({rMax, r0, r1});
        }
    }
}

void dividedDifferences(const std::vector<double>& r, const std::vector<cdouble>& f,
                        std::vector<cdouble>& d1, std::vector<cdouble>& d2, std::vector<cdouble>& d3) {
    const std::size_t n = r.size();
    d1.assign(n, cdouble());
    d2.assign(n, cdouble());
    d3.assign(n, cdouble());
    for (std::size_t i = 0; i + 1 < n; ++i) d1[i] = (f[i + 1] - f[i]) / (r[i + 1] - r[i]);
    for (std::size_t i = 0; i + 2 < n; ++i) d2[i] = (d1[i + 1] - d1[i]) / (r[i + 2] - r[i]);
    for (std::size_t i = 0; i + 3 < n; ++i) d3[i] = (d2[i + 1] - d2[i]) / (r[i + 3] - r[i]);
}

// The transforms of one receiver depth on the grid refined `sub` times in ln r. Below the
// loop's layer the whole-space part of layer 1 is removed from the kernels; the wire
// integration adds it back in closed form.
void buildFineTable(const EarthSection& earth, double z0, double z, int sub, FineWorkspace& ws) {
    const RadialGrid& g = ws.grid;
    FineTable& t = ws.table;
    const std::size_t n = static_cast<std::size_t>(g.count * sub);
    t.r.assign(n, 0.0);
    for (int c = 0; c < 2; ++c) t.f[c].assign(n, cdouble());
    const bool below = layerAt(earth, static_cast<float>(z)) != 1;
    const double dz = z - z0;
    for (int s = 0; s < sub; ++s) {
        const WavenumberTables& w = ws.waves[static_cast<std::size_t>(s)];
        kernelsAtDepth(earth, w, static_cast<float>(z0), static_cast<float>(z), ws.kc, ws.kd);
        if (below) {
            for (int m = w.mFirst; m <= w.mLast; ++m) {
                const cdouble u1(w.u[0][m]);
                const double lam = w.lambda[m];
                const cdouble x = u1 * dz;
                const cdouble e = x.real() > kExpCut ? cdouble() : std::exp(-x);
                ws.kc[m] += cfloat(lam * e);
                ws.kd[m] -= cfloat(lam * lam / u1 * e);
            }
        }
        const double scale = std::exp(kLnStep * s / sub);
        for (int p = 0; p < g.count; ++p) {
            const std::size_t i = static_cast<std::size_t>(p * sub + s);
            t.r[i] = static_cast<double>(g.r[p]) * scale;
            t.f[0][i] = cdouble(laggedFilterSum(kHankelW0, ws.kc, g.first + p));
            t.f[1][i] = cdouble(laggedFilterSum(kHankelW1, ws.kd, g.first + p));
        }
    }
    for (int c = 0; c < 2; ++c) dividedDifferences(t.r, t.f[c], t.d1[c], t.d2[c], t.d3[c]);
    t.lnFirst = std::log(t.r[0]);
    t.perLn = sub / kLnStep;
}

// Base point of the cubic through the four table points around r (two on each side where
// there are): the point below the largest r_j <= r. The points are uniform in ln r up to
// rounding, so the search starts from the logarithm and steps to the exact neighbour.
std::size_t fineBase(const FineTable& t, double r) {
    const std::size_t n = t.r.size();
    const double guess = std::floor((std::log(r) - t.lnFirst) * t.perLn) + 1.0;
    std::size_t u = guess <= 0.0 ? 0 : std::min(static_cast<std::size_t>(guess), n);  // first r_u > r
    while (u > 0 && t.r[u - 1] > r) --u;
    while (u < n && t.r[u] <= r) ++u;
    std::size_t j = u == 0 ? 0 : u - 1;  // largest with r_j <= r
    j = j == 0 ? 0 : j - 1;              // one point below it
    return std::min(j, n - 4);
}

cdouble fineValue(const FineTable& t, int c, std::size_t j, double r) {
    const double a = r - t.r[j], b = r - t.r[j + 1], d = r - t.r[j + 2];
    return t.f[c][j] + a * (t.d1[c][j] + b * (t.d2[c][j] + d * t.d3[c][j]));
}

// (1 + x) e^-x - 1 for x = i k R, the whole-space factor less its static limit: by its series
// while |x| is small (inside the resistive layer of the loop it stays below 1E-2), so that
// no cancellation is left in it.
cdouble dynamicPart(cdouble x) {
    if (std::norm(x) < 0.01) {  // |x| < 0.1
        // sum over m >= 2 of (-1)^m (1 - m) x^m / m!
        return x * x * (-1.0 / 2 + x * (1.0 / 3 + x * (-1.0 / 8 + x * (1.0 / 30 + x * (-1.0 / 144 + x * (1.0 / 840))))));
    }
    return (1.0 + x) * std::exp(-x) - 1.0;
}

// The integral of (t^2 + rho2)^(-3/2) over t0 ... t1 (the static whole-space field of a
// straight element, Biot-Savart), in a form free of cancellation when both ends lie on one
// side far beyond the foot of the perpendicular.
double staticLine(double t0, double t1, double rho2) {
    const double r0 = std::sqrt(t0 * t0 + rho2), r1 = std::sqrt(t1 * t1 + rho2);
    if (t0 * t1 > 0.0) return (t1 - t0) * (t1 + t0) / ((t1 * r0 + t0 * r1) * r0 * r1);
    return (t1 / r1 - t0 / r0) / rho2;
}

void integrateReceiver(const EmfieldFineRequest& q, const FineTable& tab, double kq, int k,
                       double* out) {
    const double x = q.rx[k], y = q.ry[k], z = q.rz[k];
    const double dz = z - q.z0, dz2 = dz * dz;
    const cdouble ikUnit(kq, kq);  // i k per metre, k = kq (1 - i)
    cdouble hx, hy, hz;
    for (int a = 0; a + 1 < q.vertices; ++a) {
        Segment s;
        if (!segmentFrom(q, a, x, y, s)) continue;
        const double pp = s.p * s.p;
        // Whole space of layer 1: G = (1 + ikR) e^{-ikR} / R^3, k = kq (1 - i). Its static
        // part 1/R^3, singular at the wire, is integrated along the element in closed form;
        // the elements below carry the transforms and the rest of G, both smooth.
        const bool closedForm = pp + dz2 >= kMinDistance * kMinDistance;
        cdouble sv, sc;
        if (closedForm) {
            const double line = staticLine(s.t0, s.t1, pp + dz2);
            sc += -dz * line;
            sv -= s.p * line;
        }
        double t = s.t0;
        for (;;) {
            const double dist = std::sqrt(t * t + pp + dz2);
            double step = q.step_fraction * std::max(dist, kMinDistance);
            const double rest = s.t1 - t;
            const bool last = std::fabs(rest) <= step;
            if (last) step = std::fabs(rest);
            const double tm = t + 0.5 * step;
            const double rh2 = tm * tm + pp;
            const double r = std::max(std::sqrt(rh2), kMinRadius);
            const std::size_t j = fineBase(tab, r);
            cdouble fc = fineValue(tab, 0, j, r) / r;
            cdouble fv = (s.p / (r * r)) * fineValue(tab, 1, j, r);
            const double big = std::max(std::sqrt(rh2 + dz2), kMinDistance);
            const cdouble ik = ikUnit * big;  // i k R
            const cdouble gw = closedForm ? dynamicPart(ik) / (big * big * big)
                                          : (1.0 + ik) * std::exp(-ik) / (big * big * big);
            fc += -dz * gw;
            fv += s.p * gw;
            sv -= step * fv;
            sc += step * fc;
            t += step;
            if (last) break;
        }
        hx += -s.ey * sc;
        hy += s.ex * sc;
        hz += sv;
    }
    const cdouble h[3] = {hx / kFourPiExact, hy / kFourPiExact, hz / kFourPiExact};
    for (int c = 0; c < 3; ++c) {
        out[c] = h[c].real();
        out[3 + c] = h[c].imag();
    }
}

int computeFine(const EmfieldFineRequest& q, double* out) {
    EarthSection earth;
    const int refusal = check(q, earth);
    if (refusal != 0) return refusal;
    if (q.receivers == 0) return 0;
    FineWorkspace* ws = workspace();
    if (ws == nullptr) return EMFIELD_ERR_SWITCH;
    double rMin = 0.0, rMax = 0.0;
    distanceRange(q, rMin, rMax);
    if (buildRadialGrid(static_cast<float>(rMin), static_cast<float>(rMax), ws->grid) != GridStatus::Ok) {
        return EMFIELD_ERR_DISTANCE;
    }
    const int sub = q.ln_subdivision;
    try {
        ws->waves.resize(static_cast<std::size_t>(sub));
        for (int s = 0; s < sub; ++s) {
            prepareWavenumbers(earth, static_cast<float>(q.freq_hz), static_cast<float>(q.z0),
                               firstWavenumberFor(ws->grid), lastWavenumberFor(ws->grid),
                               ws->waves[static_cast<std::size_t>(s)], -kLnStep * s / sub);
        }
        // The whole-space term belongs to the loop's layer, the transforms hold the rest.
        const double omegaMu0 = 2.0 * 3.141592653589793 * q.freq_hz * 4e-7 * 3.141592653589793;
        const double kq = std::sqrt(omegaMu0 / (2.0 * q.rho[0]));
        std::vector<char> done(static_cast<std::size_t>(q.receivers), 0);
        for (int k = 0; k < q.receivers; ++k) {
            if (done[static_cast<std::size_t>(k)]) continue;
            const double z = q.rz[k];
            buildFineTable(earth, q.z0, z, sub, *ws);
            for (int i = k; i < q.receivers; ++i) {
                if (done[static_cast<std::size_t>(i)] || q.rz[i] != z) continue;
                integrateReceiver(q, ws->table, kq, i, out + 6 * i);
                done[static_cast<std::size_t>(i)] = 1;
            }
        }
    } catch (const std::bad_alloc&) {
        return EMFIELD_ERR_SWITCH;
    }
    return 0;
}

}  // namespace
}  // namespace emfield

namespace emfield {
int runFine(const EmfieldFineRequest* request, double* out) {
    if (request == nullptr || (request->receivers > 0 && out == nullptr)) return EMFIELD_ERR_RECEIVERS;
    return computeFine(*request, out);
}
}  // namespace emfield
