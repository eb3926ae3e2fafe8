#include "mrs/inversion/layer_kernel.h"

#include <cmath>

#include "mrs/text_format.h"

namespace mrs::inversion {
namespace {

constexpr int N = kKernelGridSize;

double lerp(double x, double x0, double y0, double x1, double y1) {
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// Amplitudes at the 100 grid depths for pulse moment q: linear in q around the nearest
// grid moment among the 2nd to the 99th, so that both neighbours exist (moments beyond the
// grid are extrapolated from the end pair).
void profileAt(const KernelMatrix& m, std::span<const double> amplitude, double q,
               std::span<double> profile) {
    const auto& grid = m.pulseMomentsAms;
    int nearest = 1;
    for (int j = 1; j <= N - 2; ++j) {
        if (std::fabs(q - grid[static_cast<std::size_t>(j)]) <
            std::fabs(q - grid[static_cast<std::size_t>(nearest)])) {
            nearest = j;
        }
    }
    const double qj = grid[static_cast<std::size_t>(nearest)];
    const int lo = q > qj ? nearest : nearest - 1;
    const int hi = lo + 1;
    for (int i = 0; i < N; ++i) {
        const double a0 = amplitude[static_cast<std::size_t>(KernelMatrix::index(i, lo))];
        const double a1 = amplitude[static_cast<std::size_t>(KernelMatrix::index(i, hi))];
        double value;
        if (q == qj) {
            value = amplitude[static_cast<std::size_t>(KernelMatrix::index(i, nearest))];
        } else {
            value = lerp(q, grid[static_cast<std::size_t>(lo)], a0,
                         grid[static_cast<std::size_t>(hi)], a1);
        }
        profile[static_cast<std::size_t>(i)] = value;
    }
}

// Trapezoidal integral of the profile over [a, b] in dm (t = 10 z): nodes f..e+1 of the
// grid with the first replaced by a and the last by b, their values interpolated.
double integrate(std::span<const double> t, std::span<const double> K, double a, double b) {
    auto firstAtOrBeyond = [&](double x, int none) {
        for (int i = 1; i < N; ++i) {
            if (t[static_cast<std::size_t>(i)] >= x) return i - 1;
        }
        return none;
    };
    const int f = firstAtOrBeyond(a, 0);
    const int e = firstAtOrBeyond(b, N - 2);
    auto node = [&](int i, double& ti, double& Ki) {
        if (i == f) {
            ti = a;
            Ki = lerp(a, t[static_cast<std::size_t>(f)], K[static_cast<std::size_t>(f)],
                      t[static_cast<std::size_t>(f + 1)], K[static_cast<std::size_t>(f + 1)]);
        } else if (i == e + 1) {
            ti = b;
            Ki = lerp(b, t[static_cast<std::size_t>(e)], K[static_cast<std::size_t>(e)],
                      t[static_cast<std::size_t>(e + 1)], K[static_cast<std::size_t>(e + 1)]);
        } else {
            ti = t[static_cast<std::size_t>(i)];
            Ki = K[static_cast<std::size_t>(i)];
        }
    };
    double sum = 0.0;
    for (int i = f; i <= e; ++i) {
        double t0, K0, t1, K1;
        node(i, t0, K0);
        node(i + 1, t1, K1);
        sum += (K0 + K1) * (t1 - t0) * 0.005;
    }
    return sum;
}

}  // namespace

LayerGeometry automaticLayers(int L, double D) {
    LayerGeometry g;
    if (L < 1) return g;
    auto add = [&](double top, double bottom) {
        g.topM.push_back(top);
        g.bottomM.push_back(bottom);
    };
    if (L <= 3) {
        for (int k = 0; k < L; ++k) add(D * k / L, k + 1 == L ? D : D * (k + 1) / L);
        return g;
    }
    add(0.0, 1.0);
    if (1.0 >= D) {
        g.bottomM[0] = D;
        return g;
    }
    const double logDepth = std::log(D + 1.0);
    for (int k = 2; k <= L - 1; ++k) {
        const double top = g.bottomM.back();
        const double above = g.bottomM.back() - g.topM.back();
        double bottom = std::exp(k * logDepth / L);
        if (bottom - top < above) bottom = top + above;
        if (bottom >= D) {
            add(top, D);
            return g;
        }
        add(top, bottom);
    }
    add(g.bottomM.back(), D);
    return g;
}

std::optional<std::string> matrixUnusableForInversion(const KernelMatrix& m) {
    for (int j = 1; j < N; ++j) {
        if (!(m.pulseMomentsAms[static_cast<std::size_t>(j)] >
              m.pulseMomentsAms[static_cast<std::size_t>(j - 1)])) {
            return formatC("the pulse moments of the matrix do not increase (grid line %d)",
                           j + 1);
        }
        if (!(m.depthsM[static_cast<std::size_t>(j)] > m.depthsM[static_cast<std::size_t>(j - 1)])) {
            return formatC("the depths of the matrix do not increase (grid line %d); a "
                           "single-depth matrix cannot be inverted",
                           j + 1);
        }
    }
    if (!(m.maxDepthM() > 0.0) || !std::isfinite(m.maxDepthM()) ||
        !std::isfinite(m.qmaxAms())) {
        return std::string("the maximum depth of the matrix is not a positive number");
    }
    return std::nullopt;
}

std::vector<double> kernelAmplitudes(const KernelMatrix& m) {
    std::vector<double> a(m.re.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double re = m.re[k], im = m.im[k];
        a[k] = std::sqrt(re * re + im * im);
    }
    return a;
}

LayerKernel integrateLayerKernel(const KernelMatrix& m, std::span<const double> amplitudes,
                                 std::span<const double> q, const LayerGeometry& layers) {
    const int n = static_cast<int>(q.size());
    LayerKernel G(n, layers.count());
    double t[N], profile[N];
    for (int i = 0; i < N; ++i) t[i] = 10.0 * m.depthsM[static_cast<std::size_t>(i)];
    for (int r = 0; r < n; ++r) {
        profileAt(m, amplitudes, q[static_cast<std::size_t>(r)], profile);
        for (int k = 0; k < layers.count(); ++k) {
            G.at(r, k) = integrate(t, profile, 10.0 * layers.topM[static_cast<std::size_t>(k)],
                                   10.0 * layers.bottomM[static_cast<std::size_t>(k)]);
        }
    }
    return G;
}

LayerKernelBuild buildLayerKernel(const std::string& matrixPath, std::span<const double> q,
                                  int L, int dataLoopType) {
    LayerKernelBuild out;
    std::string error;
    std::optional<KernelMatrix> m = readKernelMatrix(matrixPath, &error);
    if (!m) {
        out.errorCode = 3;
        out.detail = error;
        return out;
    }
    out.inclinationDeg = m->inclinationDeg;
    out.loopSizeM = m->loopSizeM;
    out.larmorHz = m->larmorHz;
    if (m->loopType != dataLoopType) {
        out.errorCode = 4;
        out.detail = formatC("the matrix is for loop type %d, the records for loop type %d",
                             m->loopType, dataLoopType);
        return out;
    }
    if (std::optional<std::string> why = matrixUnusableForInversion(*m)) {
        out.errorCode = 3;
        out.detail = matrixPath + ": " + *why;
        return out;
    }
    out.layers = automaticLayers(L, m->maxDepthM());
    out.G = integrateLayerKernel(*m, kernelAmplitudes(*m), q, out.layers);
    return out;
}

}  // namespace mrs::inversion
