#include "layered_earth.h"

#include <cmath>

namespace emfield {

namespace {

// Exponentials below e^-95 are dropped (they are far below single precision of any term
// they are added to) so that no denormal enters the sums.
constexpr float kExpCut = 95.0f;

inline cfloat decay(cfloat w) {
    if (w.real() > kExpCut) return cfloat(0.0f, 0.0f);
    const float m = std::exp(-w.real());
    return cfloat(m * std::cos(w.imag()), -m * std::sin(w.imag()));
}

// Principal root (Re >= 0) of a + i b, formed in double precision: t = sqrt((|z| + |a|)/2).
inline cfloat principalRoot(double a, double b) {
    if (a == 0.0 && b == 0.0) return cfloat(0.0f, 0.0f);
    const double t = std::sqrt(0.5 * (std::sqrt(a * a + b * b) + std::fabs(a)));
    if (a >= 0.0) return cfloat(static_cast<float>(t), static_cast<float>(b / (2.0 * t)));
    return cfloat(static_cast<float>(std::fabs(b) / (2.0 * t)),
                  static_cast<float>(std::copysign(t, b)));
}

// Root of lam^2 + i a with Re >= 0; for large lam the expansion keeps the small imaginary
// part that lam^2 + i a would lose.
inline cfloat layerRoot(float lam, float a) {
    if (lam > 1e8f) return cfloat(lam, a / (2.0f * lam));
    const double l = lam;
    return principalRoot(l * l, a);
}

}  // namespace

int layerAt(const EarthSection& earth, float z) {
    if (!(z > 0.0f)) return 0;
    int n = 1;
    for (int j = 0; j < earth.layers - 1; ++j) {
        if (earth.bottom[j] <= z) ++n;
    }
    return n;
}

double wavenumber(int m0) {
    return std::exp(kLnStep * (m0 + 1) - kWavenumberLnOffset);
}

void prepareWavenumbers(const EarthSection& earth, float freqHz, float z0, int mFirst,
                        int mLast, WavenumberTables& t, double lnScale) {
    const int nl = earth.layers;
    const float omega = 6.283185f * freqHz;
    const float omegaMu0 = omega * 3.1415925f * 4e-7f;  // omega mu0, H/m per s
    const float omegaEps0 = omega * 8.8534e-12f;         // omega eps0 (air)
    const float k0Squared = omegaMu0 * omegaEps0;         // real wavenumber^2 of the air

    float iwms[kMaxLayers];  // omega mu0 sigma_j
    float thickness[kMaxLayers] = {};
    for (int j = 0; j < nl; ++j) {
        iwms[j] = omegaMu0 / earth.rho[j];
        if (j < nl - 1) thickness[j] = earth.bottom[j] - (j > 0 ? earth.bottom[j - 1] : 0.0f);
    }
    const float d1 = earth.bottom[0];

    t.mFirst = mFirst;
    t.mLast = mLast;
    for (int m = mFirst; m <= mLast; ++m) {
        const float lam = static_cast<float>(lnScale == 0.0 ? wavenumber(m)
                                                            : wavenumber(m) * std::exp(lnScale));
        t.lambda[m] = lam;
        const cfloat u0 = lam > 1e8f ? cfloat(lam, 0.0f)
                                     : principalRoot(double(lam) * lam - k0Squared, 0.0);
        cfloat e1[kMaxLayers];  // e^{-u_j h_j}
        cfloat e2[kMaxLayers];  // e^{-2 u_j h_j}
        for (int j = 0; j < nl; ++j) {
            const cfloat u = layerRoot(lam, iwms[j]);
            t.u[j][m] = u;
            if (j < nl - 1) {
                e1[j] = decay(u * thickness[j]);
                e2[j] = e1[j] * e1[j];
            } else {
                e1[j] = e2[j] = cfloat(0.0f, 0.0f);
            }
        }
        const cfloat u1 = t.u[0][m];
        t.lamOverU1[m] = lam / u1;

        // Reflection coefficients looking down, from the half-space upward (the apparent
        // admittance recursion in its reflection form, which only uses e^{-2 u h}).
        // 1 + R_dn = (1 + r)(1 + x)/(1 + r x) with 1 + r = 2 u_j/(u_j + u_{j+1}): over a good
        // conductor R_dn is close to -1 and 1 + R_dn would lose its digits.
        t.reflectDown[nl - 1][m] = cfloat(0.0f, 0.0f);
        t.transmitDown[nl - 1][m] = cfloat(1.0f, 0.0f);
        for (int j = nl - 2; j >= 0; --j) {
            const cfloat uj = t.u[j][m];
            const cfloat ub = t.u[j + 1][m];
            const cfloat sum = uj + ub;
            const cfloat r = (uj - ub) / sum;
            const cfloat x = t.reflectDown[j + 1][m] * e2[j + 1];
            const cfloat den = 1.0f + r * x;
            t.reflectDown[j][m] = (r + x) / den;
            t.transmitDown[j][m] = (2.0f * uj / sum) * (1.0f + x) / den;
        }
        // Reflection at the ground surface seen from layer 1.
        const cfloat rUp = (u1 - u0) / (u1 + u0);

        if (nl == 1) {
            t.dnFactor[m] = rUp;
            t.upFactor[m] = cfloat(0.0f, 0.0f);
            continue;
        }
        const cfloat rDn = t.reflectDown[0][m];
        const cfloat invDs = 1.0f / (1.0f - rUp * rDn * e2[0]);
        const cfloat bs = 1.0f + rUp * decay(2.0f * u1 * z0);
        const cfloat toBottom = decay(u1 * (d1 - z0));  // e^{-u1 (d1 - z0)}
        t.dnFactor[m] = rUp * (1.0f + rDn * toBottom * toBottom) * invDs;
        t.upFactor[m] = rDn * bs * invDs;

        // Waves leaving layer 1 downward: amplitude at d1 is Bs/Ds e^{-u1 (d1 - z0)}, then the
        // transmission product through the layers above the receiver layer.
        cfloat a = bs * invDs * toBottom;
        for (int n = 1; n < nl; ++n) {  // n: 0-based receiver layer
            if (n >= 2) a *= e1[n - 1];
            const cfloat below = (n < nl - 1) ? t.reflectDown[n][m] * e2[n] : cfloat(0.0f, 0.0f);
            a *= t.transmitDown[n - 1][m] / (1.0f + below);
            t.belowFactor[n][m] = a;
        }
    }
}

void kernelsAtDepth(const EarthSection& earth, const WavenumberTables& t, float z0, float z,
                    cfloat* kc, cfloat* kd) {
    const int nl = earth.layers;
    const int n = layerAt(earth, z) - 1;  // 0-based receiver layer; z > 0 so n >= 0
    for (int m = t.mFirst; m <= t.mLast; ++m) {
        const float lam = t.lambda[m];
        cfloat dn;
        cfloat up(0.0f, 0.0f);
        if (n == 0) {
            const cfloat u1 = t.u[0][m];
            dn = t.dnFactor[m] * decay(u1 * (z + z0));
            if (nl > 1) up = t.upFactor[m] * decay(u1 * (2.0f * earth.bottom[0] - z - z0));
        } else {
            const cfloat un = t.u[n][m];
            const cfloat w = un * (z - earth.bottom[n - 1]);
            if (w.real() > kExpCut) {
                dn = cfloat(0.0f, 0.0f);
            } else {
                dn = t.belowFactor[n][m] * std::exp(-w);
                if (n < nl - 1)
                    up = dn * t.reflectDown[n][m] * decay(2.0f * un * (earth.bottom[n] - z));
            }
        }
        const cfloat lu = t.lamOverU1[m];
        const cfloat ratio = (n == 0) ? cfloat(1.0f, 0.0f) : t.u[n][m] / t.u[0][m];
        kc[m] = -lam * ratio * (dn - up);
        kd[m] = lam * lu * (dn + up);
    }
}

}  // namespace emfield
