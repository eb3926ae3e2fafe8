// The wavenumber kernels of the layered earth: limits with closed forms, equal layers, and
// continuity of the fields across interfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "layered_earth.h"

using namespace emfield;

namespace {

EarthSection section(std::initializer_list<std::pair<float, float>> rows) {
    EarthSection e;
    for (const auto& [bottom, rho] : rows) {
        e.bottom[e.layers] = bottom;
        e.rho[e.layers] = rho;
        ++e.layers;
    }
    return e;
}

struct Kernels {
    cfloat kc[kWavenumbers];
    cfloat kd[kWavenumbers];
};

// Wavenumbers that carry the fields of metres-scale geometry.
constexpr int kFirst = 150, kLast = 260;

void kernels(const EarthSection& e, float f, float z0, float z, Kernels& out) {
    static WavenumberTables t;
    prepareWavenumbers(e, f, z0, kFirst, kLast, t);
    kernelsAtDepth(e, t, z0, z, out.kc, out.kd);
}

// In layer 1 the kernels leave out the whole-space part of the element, which the driver
// adds in closed form; below layer 1 the transmitted kernels carry all of it. To compare the
// two, add the whole-space kernels of a receiver below the source in layer 1:
// Dn = e^{-u1 (z - z0)}, Up = 0.
void addWholeSpace(const EarthSection& e, float f, float z0, float z, Kernels& k) {
    static WavenumberTables t;
    prepareWavenumbers(e, f, z0, kFirst, kLast, t);
    for (int m = kFirst; m <= kLast; ++m) {
        const cfloat u = t.u[0][m];
        const float lam = t.lambda[m];
        const cfloat dn = std::exp(-u * (z - z0));
        k.kc[m] += -lam * dn;
        k.kd[m] += lam * lam / u * dn;
    }
}

float relDiff(cfloat a, cfloat b) {
    const float scale = std::max(std::abs(a), std::abs(b));
    return scale == 0.0f ? 0.0f : std::abs(a - b) / scale;
}

// Largest difference of two kernel sets relative to each kernel's peak, the measure that
// matters for their transforms. (Pointwise, the tail where e^{-lam z} nears the end of single
// precision, and the smallest wavenumbers where over a good conductor the sum of incident and
// reflected wave in layer 1 cancels to 1 + R_dn, carry larger relative errors.)
float peakRelativeDifference(const Kernels& a, const Kernels& b) {
    float peakC = 0.0f, peakD = 0.0f;
    for (int m = kFirst; m <= kLast; ++m) {
        peakC = std::max(peakC, std::abs(a.kc[m]));
        peakD = std::max(peakD, std::abs(a.kd[m]));
    }
    float worst = 0.0f;
    for (int m = kFirst; m <= kLast; ++m) {
        worst = std::max(worst, std::abs(a.kc[m] - b.kc[m]) / peakC);
        worst = std::max(worst, std::abs(a.kd[m] - b.kd[m]) / peakD);
    }
    return worst;
}

}  // namespace

TEST(LayerAt, AnInterfaceBelongsToTheLayerBelow) {
    const EarthSection e = section({{0.02f, 1e8f}, {10.0f, 100.0f}, {0.0f, 10.0f}});
    EXPECT_EQ(layerAt(e, 0.0f), 0);
    EXPECT_EQ(layerAt(e, 0.01f), 1);
    EXPECT_EQ(layerAt(e, 0.02f), 2);
    EXPECT_EQ(layerAt(e, 9.99f), 2);
    EXPECT_EQ(layerAt(e, 10.0f), 3);
    EXPECT_EQ(layerAt(e, 1e4f), 3);
}

// Below an insulating skin layer over an insulating earth, the transmitted kernels are those
// of the static element field: KC = -lam e^{-lam dz}, KD = lam e^{-lam dz}, dz = z - z0
// (Sommerfeld: 1/R = int e^{-lam |dz|} J0(lam r) dlam); at zero frequency exactly.
TEST(TransmittedKernels, StaticLimitBelowTheSourceLayer) {
    const EarthSection e = section({{0.02f, 1e8f}, {5.0f, 1e8f}, {0.0f, 1e8f}});
    Kernels k;
    for (float z : {0.05f, 1.0f, 7.0f}) {
        kernels(e, 0.0f, 0.01f, z, k);
        for (int m = kFirst; m <= kLast; ++m) {
            const double lam = wavenumber(m);
            const double ex = lam * std::exp(-lam * (z - 0.01));
            if (ex < 1e-30) continue;
            EXPECT_LT(relDiff(k.kc[m], cfloat(static_cast<float>(-ex), 0.0f)), 2e-5f) << z << " " << m;
            EXPECT_LT(relDiff(k.kd[m], cfloat(static_cast<float>(ex), 0.0f)), 2e-5f) << z << " " << m;
        }
    }
}

// Layers of one resistivity are one uniform earth, wherever the receiver lies (below
// layer 1 with the whole-space part included).
TEST(LayeredKernels, EqualLayersAreTheUniformEarth) {
    const EarthSection uniform = section({{0.0f, 20.0f}});
    const EarthSection split = section({{0.5f, 20.0f}, {3.0f, 20.0f}, {12.0f, 20.0f}, {0.0f, 20.0f}});
    Kernels a, b;
    for (float z : {0.2f, 0.5f, 2.0f, 3.0f, 8.0f, 20.0f}) {
        kernels(uniform, 5000.0f, 0.1f, z, a);
        if (layerAt(split, z) > 1) addWholeSpace(uniform, 5000.0f, 0.1f, z, a);
        kernels(split, 5000.0f, 0.1f, z, b);
        EXPECT_LT(peakRelativeDifference(a, b), 1e-5f) << "z = " << z << " layer " << layerAt(split, z);
    }
}

// H is continuous across every interface (no magnetic contrast), so both kernels are, when
// the receiver moves from just above to just below a bottom depth; strong contrasts on
// both sides.
TEST(LayeredKernels, ContinuousAcrossInterfaces) {
    const EarthSection e =
        section({{0.02f, 1e8f}, {4.0f, 1.0f}, {9.0f, 1000.0f}, {15.0f, 3.0f}, {0.0f, 300.0f}});
    Kernels above, below;
    for (float d : {0.02f, 4.0f, 9.0f, 15.0f}) {
        const float zAbove = std::nextafter(d, 0.0f);
        kernels(e, 2000.0f, 0.01f, zAbove, above);
        if (layerAt(e, zAbove) == 1) addWholeSpace(e, 2000.0f, 0.01f, zAbove, above);
        kernels(e, 2000.0f, 0.01f, d, below);
        EXPECT_LT(peakRelativeDifference(above, below), 1e-5f) << "interface at " << d;
    }
}
