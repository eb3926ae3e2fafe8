// Wavenumber-domain quantities of a horizontally layered earth and the transverse-electric
// kernels of a horizontal current element in the top layer.
//
// Frame: z down, ground surface z = 0, air above; time dependence exp(+i omega t), so a wave
// travelling down in layer j is exp(-u_j z) with u_j = sqrt(lam^2 + i omega mu0 sigma_j),
// Re u_j >= 0. Only decaying exponentials are ever formed (every exponent is minus a
// non-negative distance times u), so nothing overflows.
//
// The loop lies in layer 1 (0 <= z0 < d1); a receiver in layer n >= 1 sees
//   KC(lam) = -lam (u_n / u_1) (Dn - Up)      (horizontal field across the element, J0)
//   KD(lam) = (lam^2 / u_1) (Dn + Up)         (vertical field, J1)
// where Dn and Up are the down- and up-going TE potentials at the receiver, without the
// whole-space part in layer 1. References: S. H. Ward and G. W. Hohmann (1988),
// "Electromagnetic theory for geophysical applications", in Electromagnetic Methods in
// Applied Geophysics, vol. 1, SEG, ch. 4 (TE mode, reflection recursion).
#pragma once

#include <complex>

#include "hankel_filters.h"

namespace emfield {

using cfloat = std::complex<float>;

inline constexpr int kMaxLayers = 7;

// Bottom depths d_1 ... d_{NL-1} (m, increasing) and resistivities rho_1 ... rho_NL (ohm-m),
// index 0 for layer 1. bottom[NL - 1] is not used.
struct EarthSection {
    int layers = 0;
    float bottom[kMaxLayers] = {};
    float rho[kMaxLayers] = {};
};

// Layer of a point at depth z: 0 in the air (z <= 0), else 1 + the number of bottom depths
// not greater than z (a point on an interface belongs to the layer below).
int layerAt(const EarthSection& earth, float z);

// Per-call quantities on the wavenumber grid (index m - 1), for a loop at height z0 in layer 1.
struct WavenumberTables {
    int mFirst = 0;  // first and last 0-based wavenumber index prepared
    int mLast = -1;
    float lambda[kWavenumbers];
    cfloat u[kMaxLayers][kWavenumbers];
    cfloat lamOverU1[kWavenumbers];       // lam / u_1
    cfloat reflectDown[kMaxLayers][kWavenumbers];  // R_dn(j): looking down from layer j
    cfloat transmitDown[kMaxLayers][kWavenumbers]; // 1 + R_dn(j), formed without cancellation
    // Receiver in layer 1: Dn = dnFactor e^{-u1 (z + z0)}, Up = upFactor e^{-u1 (2 d1 - z - z0)}.
    cfloat dnFactor[kWavenumbers];
    cfloat upFactor[kWavenumbers];
    // Receiver in layer n >= 2: Dn = belowFactor[n-1] e^{-u_n (z - d_{n-1})}.
    cfloat belowFactor[kMaxLayers][kWavenumbers];
};

// Wavenumber lam_m for the 0-based index m0 (m = m0 + 1).
double wavenumber(int m0);

// Fills the tables for wavenumber indices mFirst ... mLast (0-based) at frequency freqHz.
// lnScale scales every wavenumber by exp(lnScale): the filter sums over the scaled grid give
// the transforms at the radii r_i exp(-lnScale), between the points of the radial grid.
void prepareWavenumbers(const EarthSection& earth, float freqHz, float z0, int mFirst,
                        int mLast, WavenumberTables& tables, double lnScale = 0.0);

// KC and KD (per unit current moment, before the factor 1/(4 pi)) for a receiver at depth
// z > 0, at the prepared wavenumbers.
void kernelsAtDepth(const EarthSection& earth, const WavenumberTables& tables, float z0, float z,
                    cfloat* kc, cfloat* kd);

}  // namespace emfield
