#include "field_driver.h"

#include <algorithm>
#include <cmath>

namespace emfield {

namespace {

constexpr float kStepFraction = 0.05f;  // element length / distance to the receiver
constexpr float kMinRadius = 0.1f;      // m; horizontal distances below use the table at 0.1 m
// A receiver on the wire itself is a singular point of the field; these floors (m) keep the
// step length and the whole-space term finite there and only act within 1 mm of the wire.
constexpr float kMinStepDistance = 1e-3f;
constexpr float kMinElementDistance = 1e-3f;
constexpr float kFourPi = 12.566371f;

struct Segment {
    float ex, ey;    // unit vector along the wire
    float t0, t1;    // along-coordinates of the end points relative to the receiver
    float p;         // across offset of the receiver
};

// Segment a -> a+1 seen from (x, y); false for a zero-length segment, which carries no field.
bool segmentFrom(const FieldRequest& q, int a, float x, float y, Segment& s) {
    const float d0x = q.vx[a] - x, d0y = q.vy[a] - y;
    const float d1x = q.vx[a + 1] - x, d1y = q.vy[a + 1] - y;
    const float lx = d1x - d0x, ly = d1y - d0y;
    const float len = std::sqrt(lx * lx + ly * ly);
    if (!(len > 0.0f)) return false;
    s.ex = lx / len;
    s.ey = ly / len;
    s.t0 = d0x * s.ex + d0y * s.ey;
    s.t1 = d1x * s.ex + d1y * s.ey;
    s.p = s.ex * d0y - s.ey * d0x;
    return true;
}

// Smallest and largest horizontal distance between the receivers and the wire; false when a
// coordinate is not a finite number.
bool distanceRange(const FieldRequest& q, float& rMin, float& rMax) {
    rMin = 1e8f;
    rMax = 0.0f;
    for (int a = 0; a <= q.segments; ++a)
        if (!std::isfinite(q.vx[a]) || !std::isfinite(q.vy[a])) return false;
    for (int k = 0; k < q.receivers; ++k) {
        const float x = q.rx[k], y = q.ry[k];
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        for (int a = 0; a < q.segments; ++a) {
            Segment s;
            if (!segmentFrom(q, a, x, y, s)) continue;
            const float pp = s.p * s.p;
            const float r0 = std::sqrt(s.t0 * s.t0 + pp), r1 = std::sqrt(s.t1 * s.t1 + pp);
            const float nearest = (s.t0 <= 0.0f && s.t1 >= 0.0f) ? std::fabs(s.p) : std::min(r0, r1);
            rMin = std::min(rMin, nearest);
            rMax = std::max(rMax, std::max(r0, r1));
        }
    }
    return std::isfinite(rMax);
}

// Field of the whole wire at receiver k, from the transform table of its depth.
void integrateReceiver(const FieldRequest& q, const RadialGrid& g, const TransformTable& tab,
                       int k, cfloat* out) {
    const float x = q.rx[k], y = q.ry[k], z = q.rz[k];
    const float dz = z - q.z0;
    const float dz2 = dz * dz;
    const int layer = layerAt(q.earth, z);
    // The whole-space field of the element belongs to the receiver only when it shares the
    // loop's layer (layer 1); elsewhere the transmitted waves carry all of it.
    const bool sameLayer = layer == 1;
    const float omegaMu0 = q.freqHz * 6.2831855f * 1.2566371e-6f;
    // k = sqrt(-i omega mu0 / rho) = kq (1 - i), with Re k >= 0.
    const float kq = std::sqrt(omegaMu0 / (2.0f * q.earth.rho[layer - 1]));
    const int jHi = g.count - 4;

    std::complex<double> hx, hy, hz;
    for (int a = 0; a < q.segments; ++a) {
        Segment s;
        if (!segmentFrom(q, a, x, y, s)) continue;
        const float pp = s.p * s.p;
        std::complex<double> sv, sc;  // vertical and across sums (the along sum stays 0)
        float t = s.t0;
        int j = -1;
        for (;;) {
            const float dist = std::sqrt(t * t + pp + dz2);
            float step = kStepFraction * std::max(dist, kMinStepDistance);
            const float rest = s.t1 - t;
            const bool last = std::fabs(rest) <= step;
            if (last) step = std::fabs(rest);
            const float tm = t + 0.5f * step;
            const float rh2 = tm * tm + pp;
            const float r = std::max(std::sqrt(rh2), kMinRadius);

            // Newton base point, followed from step to step.
            if (j < 0) {
                j = newtonBase(g, r);
            } else {
                while (j < jHi && g.r[j + 1] <= r) ++j;
                while (j > 1 && g.r[j] > r) --j;
            }
            const cfloat tc = newtonValue(tab.tc, g.r, j, r);
            const cfloat td = newtonValue(tab.td, g.r, j, r);
            const float invR = 1.0f / r;
            cfloat fc = tc * invR;
            cfloat fv = (s.p * invR * invR) * td;
            if (sameLayer) {
                const float big = std::max(std::sqrt(rh2 + dz2), kMinElementDistance);
                // G = (1 + ikR) e^{-ikR} / R^3 with k = kq (1 - i).
                const float qr = kq * big;
                const float damp = std::exp(-qr) / (big * big * big);
                const float c = std::cos(qr), sn = std::sin(qr);
                const float gr = ((1.0f + qr) * c + qr * sn) * damp;
                const float gi = (qr * c - (1.0f + qr) * sn) * damp;
                const cfloat gw(gr, gi);
                fc += -dz * gw;
                fv += s.p * gw;
            }
            sv -= static_cast<double>(step) * std::complex<double>(fv);
            sc += static_cast<double>(step) * std::complex<double>(fc);
            t += step;
            if (last) break;
        }
        // Across direction n = (-e_y, e_x).
        hx += -static_cast<double>(s.ey) * sc;
        hy += static_cast<double>(s.ex) * sc;
        hz += sv;
    }
    const double scale = static_cast<double>(q.currentA) / static_cast<double>(kFourPi);
    out[0] = cfloat(hx * scale);
    out[1] = cfloat(hy * scale);
    out[2] = cfloat(hz * scale);
}

}  // namespace

FieldStatus computeField(const FieldRequest& q, FieldWorkspace& ws, cfloat (*h)[kMaxReceivers]) {
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < q.receivers; ++k) h[c][k] = cfloat();
    if (q.receivers == 0) return FieldStatus::Ok;

    float rMin = 0.0f, rMax = 0.0f;
    if (!distanceRange(q, rMin, rMax)) return FieldStatus::DistanceOutOfRange;
    if (buildRadialGrid(rMin, rMax, ws.grid) != GridStatus::Ok)
        return FieldStatus::DistanceOutOfRange;

    prepareWavenumbers(q.earth, q.freqHz, q.z0, firstWavenumberFor(ws.grid),
                       lastWavenumberFor(ws.grid), ws.waves);

    // One transform table per distinct receiver depth, built when the depth first appears.
    std::fill(ws.done, ws.done + q.receivers, false);
    for (int k = 0; k < q.receivers; ++k) {
        if (ws.done[k]) continue;
        const float z = q.rz[k];
        kernelsAtDepth(q.earth, ws.waves, q.z0, z, ws.kc, ws.kd);
        buildTransformTable(ws.grid, ws.kc, ws.kd, ws.table);
        for (int i = k; i < q.receivers; ++i) {
            if (ws.done[i] || q.rz[i] != z) continue;
            cfloat out[3];
            integrateReceiver(q, ws.grid, ws.table, i, out);
            for (int c = 0; c < 3; ++c) h[c][i] = out[c];
            ws.done[i] = true;
        }
    }
    return FieldStatus::Ok;
}

}  // namespace emfield
