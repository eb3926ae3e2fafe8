// Builds FieldBlocks for the tests and reads their results back.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "emfield.h"

namespace emfield_test {

using Point = std::array<double, 3>;
using Field = std::array<std::complex<double>, 3>;

struct Layer {
    float bottomM;
    float rhoOhmM;
};

struct Request {
    std::vector<Layer> layers;
    std::vector<Point> vertices;  // closed: last == first
    std::vector<Point> receivers;
    float freqHz = 2000.0f;
    float currentA = 1.0f;
    float dbg = 0.0f;
};

inline std::vector<float> buildBlock(const Request& r, std::size_t words = EMFIELD_BLOCK_WORDS) {
    std::vector<float> b(words, 0.0f);
    const int ns = static_cast<int>(r.vertices.size()) - 1;
    const int nl = static_cast<int>(r.layers.size());
    b[EMFIELD_WORD_NS] = static_cast<float>(ns);
    b[EMFIELD_WORD_NL] = static_cast<float>(nl);
    b[EMFIELD_WORD_NR] = static_cast<float>(r.receivers.size());
    b[EMFIELD_WORD_F] = r.freqHz;
    b[EMFIELD_WORD_I] = r.currentA;
    b[EMFIELD_WORD_DBG] = r.dbg;
    for (int j = 0; j < nl; ++j) {
        b[EMFIELD_WORD_LAYERS + 2 * j] = r.layers[j].bottomM;
        b[EMFIELD_WORD_LAYERS + 2 * j + 1] = r.layers[j].rhoOhmM;
    }
    std::size_t w = static_cast<std::size_t>(emfield_vertex_word(nl));
    for (const Point& v : r.vertices)
        for (double c : v) b[w++] = static_cast<float>(c);
    for (const Point& p : r.receivers)
        for (double c : p) b[w++] = static_cast<float>(c);
    return b;
}

inline Field fieldAt(const std::vector<float>& b, int k) {
    const int w = emfield_result_word(k);
    Field h;
    for (int c = 0; c < 3; ++c) h[c] = std::complex<double>(b[w + c], b[w + 3 + c]);
    return h;
}

// Regular polygon of n sides inscribed in a circle of the given diameter, counter-clockwise
// seen from above (x east, y north, z down), closed by repeating vertex 0.
inline std::vector<Point> circleLoop(int n, double diameterM, double z0) {
    const double pi = 3.14159265358979323846;
    std::vector<Point> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * pi * i / n;
        v.push_back({static_cast<float>(0.5 * diameterM * std::cos(a)),
                     static_cast<float>(0.5 * diameterM * std::sin(a)), z0});
    }
    v.push_back(v.front());
    return v;
}

// Loop field of the kernel program's sections: the 0.02 m, 1E8 ohm-m skin layer on top.
inline std::vector<Layer> skinOver(std::vector<Layer> below) {
    below.insert(below.begin(), Layer{0.02f, 1e8f});
    return below;
}

// Static (Biot-Savart) field in A/m of the closed polygon carrying 1 A, in double precision:
// for a segment P -> Q seen from X with a = P - X, b = Q - X,
//   H = (a x b) (|a| + |b|) / (4 pi |a| |b| (|a| |b| + a.b)).
inline std::array<double, 3> biotSavart(const std::vector<Point>& v, const Point& x) {
    const double pi = 3.14159265358979323846;
    std::array<double, 3> h{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        // The wire lies at the height of its first vertex, as in the library.
        const Point p{v[i][0], v[i][1], v[0][2]};
        const Point q{v[i + 1][0], v[i + 1][1], v[0][2]};
        const double a[3] = {double(float(p[0])) - double(float(x[0])),
                             double(float(p[1])) - double(float(x[1])),
                             double(float(p[2])) - double(float(x[2]))};
        const double b[3] = {double(float(q[0])) - double(float(x[0])),
                             double(float(q[1])) - double(float(x[1])),
                             double(float(q[2])) - double(float(x[2]))};
        const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        const double f = (la + lb) / (4.0 * pi * la * lb * (la * lb + dot));
        h[0] += f * (a[1] * b[2] - a[2] * b[1]);
        h[1] += f * (a[2] * b[0] - a[0] * b[2]);
        h[2] += f * (a[0] * b[1] - a[1] * b[0]);
    }
    return h;
}

// Shortest distance (m) from x to the polygon.
inline double distanceToWire(const std::vector<Point>& v, const Point& x) {
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        double d[3], e[3];
        for (int c = 0; c < 3; ++c) {
            const double pc = c == 2 ? v[0][2] : v[i][c];
            const double qc = c == 2 ? v[0][2] : v[i + 1][c];
            d[c] = qc - pc;
            e[c] = x[c] - pc;
        }
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        double t = (e[0] * d[0] + e[1] * d[1] + e[2] * d[2]) / dd;
        t = std::fmax(0.0, std::fmin(1.0, t));
        double s = 0.0;
        for (int c = 0; c < 3; ++c) s += (e[c] - t * d[c]) * (e[c] - t * d[c]);
        best = std::fmin(best, std::sqrt(s));
    }
    return best;
}

inline double magnitude(const Field& h) {
    return std::sqrt(std::norm(h[0]) + std::norm(h[1]) + std::norm(h[2]));
}

}  // namespace emfield_test
