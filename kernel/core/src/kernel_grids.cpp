#include "mrs/kernel/kernel_grids.h"

#include <algorithm>
#include <cmath>

namespace mrs::kernel {

DepthGrid depthGrid(double signedMaxDepthM) {
    DepthGrid g;
    if (signedMaxDepthM > 0.0) {
        double d = std::max(signedMaxDepthM, 1.0);
        double span = std::pow(d - 0.05 - d / 25.0, 0.4);
        for (int i = 0; i < kGridNodes; ++i) {
            double t = i / 99.0;
            g.z[static_cast<std::size_t>(i)] = std::pow(span * t, 2.5) + d / 25.0 * t + 0.05;
        }
    } else {
        g.z[0] = std::max(std::fabs(signedMaxDepthM), 0.01);
        g.z[1] = 0.0;
    }
    g.count = g.z[1] != 0.0 ? kGridNodes : 1;
    return g;
}

std::array<double, kGridNodes> pulseMomentGrid(double qmaxAms) {
    std::array<double, kGridNodes> q{};
    double span = std::pow(qmaxAms - 1.0 - qmaxAms / 500.0, 0.25);
    for (int j = 0; j < kGridNodes; ++j) {
        double t = j / 99.0;
        q[static_cast<std::size_t>(j)] = std::pow(span * t, 4.0) + qmaxAms / 500.0 * t + 1.0;
    }
    return q;
}

std::vector<int> computedIndices(int count) {
    std::vector<int> indices;
    for (int l = 0; l < count + 1; l += 2) indices.push_back(std::min(l, count - 1));
    return indices;
}

WirePath wirePath(int loopType, double sizeM, double halfSeparationM) {
    WirePath w;
    const double root2half = std::sqrt(2.0) / 2.0;
    auto lobes = [&](double a, int steps) {
        // One lobe traversed from its inner end, then the other as its mirror image, so
        // that the current circulates in opposite senses in the two lobes.
        for (int i = 0; i <= steps; ++i) {
            double angle = kPi + 2.0 * kPi * i / steps;
            w.x[static_cast<std::size_t>(i)] =
                halfSeparationM + a * (std::cos(angle) + 1.0) + 0.01;
            w.y[static_cast<std::size_t>(i)] = a * std::sin(angle);
        }
        for (int m = 0; m <= steps; ++m) {
            w.x[static_cast<std::size_t>(steps + 1 + m)] = -w.x[static_cast<std::size_t>(m)];
            w.y[static_cast<std::size_t>(steps + 1 + m)] = w.y[static_cast<std::size_t>(m)];
        }
        w.segments = 2 * (steps + 1);
    };
    switch (loopType) {
        case 1:
        case 2: {
            int n = loopType == 1 ? 30 : 4;
            double a = loopType == 1 ? sizeM / 2.0 : sizeM * root2half;
            for (int i = 0; i < n; ++i) {
                double angle = 2.0 * kPi * i / n;
                w.x[static_cast<std::size_t>(i)] = a * std::cos(angle);
                w.y[static_cast<std::size_t>(i)] = a * std::sin(angle);
            }
            w.segments = n;
            break;
        }
        case 3: lobes(sizeM / 2.0, 14); break;
        case 4: lobes(sizeM * root2half, 4); break;
        default: return w;
    }
    w.x[static_cast<std::size_t>(w.segments)] = w.x[0];
    w.y[static_cast<std::size_t>(w.segments)] = w.y[0];
    return w;
}

PolarGrid polarGrid(int loopType, double s, double c) {
    PolarGrid g;
    g.angles = (loopType == 3 || loopType == 4) ? 61 : 33;
    for (int k = 0; k < g.angles; ++k) {
        g.phi[static_cast<std::size_t>(k)] = 2.0 * kPi * k / (g.angles - 1);
    }
    double m = s / 2.0;
    if (loopType == 2 || loopType == 4) m = 1.21 * s / 2.0;
    if ((loopType == 3 || loopType == 4) && s / 8.0 < c) m = 1.21 * (s + c);
    auto& r = g.r;
    if (loopType == 1 || loopType == 2) {
        for (int i = 0; i <= 30; ++i) r[static_cast<std::size_t>(30 - i)] = m * std::cos(kPi * i / 60.0);
        for (int i = 0; i <= 21; ++i) {
            r[static_cast<std::size_t>(31 + i)] = s + std::cos(kPi * (i + 1) / 44.0) * (m - s);
            r[static_cast<std::size_t>(53 + i)] =
                5.0 * s + std::cos(kPi * (i + 1) / 44.0) * (s - 5.0 * s);
        }
    } else {
        for (int i = 0; i <= 49; ++i) r[static_cast<std::size_t>(i)] = m * (1.0 - std::cos(kPi * i / 49.0));
        double cStart = 2.0 * r[49] - r[48];
        for (int i = 50; i <= 59; ++i) {
            r[static_cast<std::size_t>(i)] = cStart + m * (1.0 - std::cos(kPi * (i - 49) / 49.0));
        }
        double u = 2.0 * r[59] - r[58];
        for (int k = 0; k <= 14; ++k) {
            r[static_cast<std::size_t>(60 + k)] = u * std::pow(6.0 * m / u, k / 14.0);
        }
    }
    r[0] = 0.0;
    return g;
}

}  // namespace mrs::kernel
