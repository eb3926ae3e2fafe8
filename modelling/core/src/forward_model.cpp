#include "mrs/modelling/forward_model.h"

#include <algorithm>
#include <cmath>

#include "mrs/file_io.h"
#include "mrs/results_file.h"
#include "mrs/text_reader.h"

namespace mrs::modelling {
namespace {

// Linear interpolation of an integer profile between nodes p and p + 1 at x, truncated.
// Nodes at the same (truncated) depth give the value of node p.
int interpolateNode(const std::vector<int>& t, const std::vector<int>& k, int p, double x) {
    const auto i = static_cast<std::size_t>(p);
    const double span = t[i + 1] - t[i];
    if (span == 0) return k[i];
    return truncToInt(k[i] + (k[i + 1] - k[i]) * (x - t[i]) / span);
}

}  // namespace

std::string layerKernelProblem(int pulses, int layers) {
    if (static_cast<long>(pulses + 1) * layers <= kLayerKernelCapacity) return {};
    return std::to_string(layers) + " layers with " + std::to_string(pulses) +
           " pulse moments exceed the layer kernel of " + std::to_string(kLayerKernelCapacity) +
           " values";
}

int kernelAtPulseMoment(const KernelMatrix& matrix, const std::vector<int>& table,
                        int depthIndex, double q) {
    const auto& grid = matrix.pulseMomentsAms;
    // Nearest node among the 2nd..99th (0-based 1..98), the first one on ties.
    int j = 1;
    double best = std::fabs(q - grid[1]);
    for (int c = 2; c <= kKernelGridSize - 2; ++c) {
        const double d = std::fabs(q - grid[static_cast<std::size_t>(c)]);
        if (d < best) {
            best = d;
            j = c;
        }
    }
    const auto at = [&](int c) {
        return static_cast<double>(table[static_cast<std::size_t>(KernelMatrix::index(depthIndex, c))]);
    };
    const double qj = grid[static_cast<std::size_t>(j)];
    if (q == qj) return truncToInt(at(j));
    const int lo = q > qj ? j : j - 1;
    const double qlo = grid[static_cast<std::size_t>(lo)];
    const double qhi = grid[static_cast<std::size_t>(lo + 1)];
    if (qhi == qlo) return truncToInt(at(lo));
    return truncToInt(at(lo) + (at(lo + 1) - at(lo)) * (q - qlo) / (qhi - qlo));
}

int integrateLayer(const std::vector<int>& t, const std::vector<int>& k, double topM,
                   double bottomM) {
    const int n = static_cast<int>(t.size());  // 100 nodes
    const int a = truncToInt(10.0 * topM);
    const int b = truncToInt(10.0 * bottomM);
    // First and last interval (0-based node p to p + 1) that the layer touches.
    int f = 0, e = n - 2;
    for (int i = 1; i < n; ++i) {
        if (t[static_cast<std::size_t>(i)] >= a) {
            f = i - 1;
            break;
        }
    }
    for (int i = 1; i < n; ++i) {
        if (t[static_cast<std::size_t>(i)] >= b) {
            e = i - 1;
            break;
        }
    }
    if (e < f) e = f;
    std::vector<double> depth, value;
    for (int i = f; i <= e + 1; ++i) {
        depth.push_back(t[static_cast<std::size_t>(i)]);
        value.push_back(k[static_cast<std::size_t>(i)]);
    }
    depth.front() = a;
    value.front() = interpolateNode(t, k, f, a);
    depth.back() = b;
    value.back() = interpolateNode(t, k, e, b);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < depth.size(); ++i) {
        sum += (value[i] + value[i + 1]) * (depth[i + 1] - depth[i]);
    }
    return truncToInt(0.005 * sum + 0.5);
}

LayerKernel layerKernel(const KernelMatrix& matrix, const WaterModel& model,
                        const std::vector<double>& q) {
    LayerKernel lk;
    lk.pulses = static_cast<int>(q.size());
    lk.layers = static_cast<int>(model.layers.size());
    const auto size = static_cast<std::size_t>(lk.pulses) * static_cast<std::size_t>(lk.layers);
    lk.raw.assign(size, {});
    lk.g.assign(size, {});
    std::vector<int> depthDm(kKernelGridSize);
    for (int i = 0; i < kKernelGridSize; ++i) {
        depthDm[static_cast<std::size_t>(i)] = truncToInt(10.0 * matrix.depthsM[static_cast<std::size_t>(i)]);
    }
    std::vector<int> re(kKernelGridSize), im(kKernelGridSize);
    for (int k = 0; k < lk.pulses; ++k) {
        for (int i = 0; i < kKernelGridSize; ++i) {
            re[static_cast<std::size_t>(i)] = kernelAtPulseMoment(matrix, matrix.re, i, q[static_cast<std::size_t>(k)]);
            im[static_cast<std::size_t>(i)] = kernelAtPulseMoment(matrix, matrix.im, i, q[static_cast<std::size_t>(k)]);
        }
        for (int l = 0; l < lk.layers; ++l) {
            const WaterLayer& layer = model.layers[static_cast<std::size_t>(l)];
            const std::complex<double> g(integrateLayer(depthDm, re, layer.topM, layer.bottomM),
                                         integrateLayer(depthDm, im, layer.topM, layer.bottomM));
            const auto idx = static_cast<std::size_t>(k * lk.layers + l);
            lk.raw[idx] = g;
            lk.g[idx] = g * layer.water;
        }
    }
    return lk;
}

LayerFactors layerFactors(const WaterLayer& layer, const RecordHeader& h, double larmorHz) {
    const double dt = 4000.0 / larmorHz;
    const double delta = dt / 16.0;
    // Recovery time between the two pulses: half of each pulse, the dead time after pulse 1,
    // FID1 and the delay before pulse 2 (integer divisions of the header counts).
    const double tau = dt * (h[2] / 2 + h[3] / 16 + h[4] + h[5] / 16 + h[6] / 2);
    LayerFactors f;
    f.h = std::exp(-delta * h[3] / (1000.0 * layer.t2StarS));
    f.j = std::exp(-delta * h[7] / (1000.0 * layer.t2StarS));
    f.i = std::exp(-tau / (1000.0 * layer.t1S));
    return f;
}

Amplitudes forwardModel(const WaterModel& model, const LayerKernel& kernel,
                        const RecordHeader& header, double larmorHz) {
    Amplitudes a;
    a.e1.assign(static_cast<std::size_t>(kernel.pulses), {});
    a.e2.assign(static_cast<std::size_t>(kernel.pulses), {});
    for (int l = 0; l < kernel.layers && l < static_cast<int>(model.layers.size()); ++l) {
        const LayerFactors f = layerFactors(model.layers[static_cast<std::size_t>(l)], header, larmorHz);
        for (int k = 0; k < kernel.pulses; ++k) {
            const std::complex<double> g = kernel.at(k, l);
            a.e1[static_cast<std::size_t>(k)] += f.h * g;
            a.e2[static_cast<std::size_t>(k)] += (1.0 - f.i) * f.j * g;
        }
    }
    return a;
}

double ModelData::qmaxAms() const {
    const double last1 = q1.empty() ? 0 : q1.back();
    const double last2 = q2.empty() ? 0 : q2.back();
    return std::max(last1, last2);
}

std::optional<ModelData> parseModelData(const std::string& text, std::string* error) {
    ResultsLimits limits;
    limits.maxRecords = kMaxRecordNumber;
    std::optional<ResultsFile> r = readResultsFile(text, error, limits);
    if (!r) return std::nullopt;
    ModelData d;
    for (std::size_t i = 0; i < 11; ++i) d.header.h[i] = static_cast<int>(std::clamp(r->header[i], -1000000000L, 1000000000L));
    d.layers = static_cast<int>(r->layerCount);
    d.f0Hz = r->f0Hz;
    d.loopType = static_cast<int>(std::clamp(r->loopType, -1000000L, 1000000L));
    d.loopSizeM = r->loopSizeM;
    const bool secondFid = d.header[8] >= 10;
    for (const ResultsRecord& rec : r->records) {
        d.q1.push_back(rec.column(1));
        d.e0Fid1.push_back(rec.column(2));
        d.q2.push_back(secondFid ? rec.column(11) : 0.0);
        d.e0Fid2.push_back(rec.column(19));
    }
    return d;
}

std::optional<ModelData> readModelData(const std::string& path, std::string* error) {
    std::optional<std::string> text = readWholeFile(path, error);
    if (!text) return std::nullopt;
    std::string problem = resultSetProblem(path);
    if (!problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    std::optional<ModelData> d = parseModelData(*text, &problem);
    if (!d && error) *error = path + ": " + problem;
    return d;
}

Comparison compareWithData(const Amplitudes& a, const ModelData& data) {
    Comparison c;
    const std::size_t n = std::min({a.e1.size(), a.e2.size(), data.e0Fid1.size()});
    if (n == 0) return c;
    for (std::size_t k = 0; k < n; ++k) {
        c.fid1 += std::fabs(std::abs(a.e1[k]) - data.e0Fid1[k]);
        c.fid2 += std::fabs(std::abs(a.e2[k]) - data.e0Fid2[k]);
    }
    c.fid1 /= static_cast<double>(n);
    c.fid2 /= static_cast<double>(n);
    return c;
}

}  // namespace mrs::modelling
