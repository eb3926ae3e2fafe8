/*
 * Builds inversion test data from a known layered model, so that a recovered result can be
 * compared with the truth. A kernel matrix is computed from a closed formula, integrated over the
 * model's layers and turned into one decay record per pulse moment. That integration is the
 * library's own routine, not a second implementation, so an error in it also enters the synthetic
 * data. The water mean at the end reduces an inverted result to one number for a depth interval.
 */
#include "synthetic_inversion.h"

#include <cmath>
#include <fstream>
#include <random>

#include "mrs/inversion/layer_kernel.h"

namespace mrs::testing {

KernelMatrix makeLoopKernel(const LoopKernel& spec) {
    KernelMatrix m;
    m.inclinationDeg = -60;
    m.loopType = spec.loopType;
    m.loopSizeM = spec.loopSizeM;
    m.larmorHz = 2000;
    m.section[0] = {0.02, 1e8};
    m.section[1] = {0.0, 100.0};
    const double Q = spec.qmaxAms, d = spec.maxDepthM;
    for (int j = 0; j < kKernelGridSize; ++j) {
        const double x = j / 99.0;
        // The linear term keeps the first points apart where the power term is almost flat: with Q
        // = 10000 the step from j = 0 to 1 is 20/99, about 0.2, while the power term adds only
        // about 0.0001.
        m.pulseMomentsAms[static_cast<std::size_t>(j)] =
            std::pow(std::pow(Q - 1 - Q / 500, 0.25) * x, 4) + Q / 500 * x + 1;
        m.depthsM[static_cast<std::size_t>(j)] =
            std::pow(std::pow(d - 0.05 - d / 25, 1 / 2.5) * x, 2.5) + d / 25 * x + 0.05;
    }
    const double kappa = 1.5707963267948966 / spec.qRightAngleAms;
    for (int i = 0; i < kKernelGridSize; ++i) {
        const double z = m.depthsM[static_cast<std::size_t>(i)] / spec.radiusM;
        const double B = std::pow(1 + z * z, -1.5);
        for (int j = 0; j < kKernelGridSize; ++j) {
            const double q = m.pulseMomentsAms[static_cast<std::size_t>(j)];
            // Stored as the scaled integers of the file; the phase is irrelevant here.
            const double value = spec.amplitude * B * std::fabs(std::sin(kappa * q * B));
            const auto k = static_cast<std::size_t>(KernelMatrix::index(i, j));
            // The factors keep the modulus, since 0.8^2 + 0.6^2 = 1: a value of 1000 is stored as
            // 800 and 600. The casts truncate, so the stored modulus can fall slightly short.
            m.re[k] = static_cast<int>(value * 0.8);
            m.im[k] = static_cast<int>(value * 0.6);
        }
    }
    return m;
}

RecordHeader inversionHeader(int fid) {
    RecordHeader h;
    h[0] = fid;
    h[1] = 14 * 16;
    h[2] = 20;
    h[4] = fid;
    h[6] = 20;
    h[8] = fid;
    return h;
}

std::vector<double> logSpaced(double q0, double q1, int n) {
    std::vector<double> q;
    // Needs n >= 2 because the exponent divides by n - 1. From 1 to 100 with n = 3 this gives 1,
    // 10, 100.
    for (int i = 0; i < n; ++i) q.push_back(q0 * std::pow(q1 / q0, i / (n - 1.0)));
    return q;
}

inversion::Sounding makeSounding(const KernelMatrix& matrix, const std::vector<ModelLayer>& model,
                                 const SoundingSpec& spec) {
    inversion::LayerGeometry geometry;
    for (const ModelLayer& l : model) {
        geometry.topM.push_back(l.topM);
        geometry.bottomM.push_back(l.bottomM);
    }
    const std::vector<double> amplitudes = inversion::kernelAmplitudes(matrix);
    const inversion::LayerKernel G =
        inversion::integrateLayerKernel(matrix, amplitudes, spec.q1, geometry);

    inversion::Sounding s;
    s.count = static_cast<int>(spec.q1.size());
    s.windowSamples = spec.windowSamples;
    s.f0 = spec.f0;
    s.dtMs = sampleIntervalMs(spec.f0);
    s.header = spec.header;
    s.capacity = spec.header[4] + 1;
    const double dt = 4000.0 / spec.f0;
    const double tau = inversion::recoveryDelayMs(spec.header, s.dtMs);
    std::mt19937_64 random(spec.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (int r = 0; r < s.count; ++r) {
        inversion::RecordFit rec;
        rec.recordNumber = r + 1;
        rec.readIndex = r + 1;
        rec.q1 = rec.q1Read = rec.q2 = spec.q1[static_cast<std::size_t>(r)];
        rec.fittedCurve.assign(static_cast<std::size_t>(spec.windowSamples), 0.0);
        double e2 = 0.0;
        for (std::size_t k = 0; k < model.size(); ++k) {
            // Signal is linear in water content, so each layer contributes its kernel value times
            // w, and the contributions simply add.
            const double a = G.at(r, static_cast<int>(k)) * model[k].w;
            for (int t = 0; t < spec.windowSamples; ++t) {
                rec.fittedCurve[static_cast<std::size_t>(t)] += a * std::exp(-t * dt / model[k].t2StarMs);
            }
            // FID2 sees only what has recovered during tau: tau equal to T1 gives 1 - 1/e, about
            // 0.63 of a.
            e2 += a * (1.0 - std::exp(-tau / model[k].t1Ms));
        }
        // Both factors are drawn even at zero noise. One scales the whole FID1 curve and the other
        // only the FID2 amplitude, so the curve keeps its shape.
        const double noise1 = 1.0 + spec.relativeNoise * gauss(random);
        const double noise2 = 1.0 + spec.relativeNoise * gauss(random);
        for (double& v : rec.fittedCurve) v *= noise1;
        // Must follow the scaling, so that e0 equals the noisy curve at t = 0. This needs
        // windowSamples >= 1.
        rec.e0 = rec.e0FirstPass = rec.fittedCurve[0];
        rec.fid2E0 = rec.fid2E0Fid1Length = e2 * noise2;
        rec.t2StarMs = 150;
        rec.frequencyHz = spec.f0;
        rec.noiseNv = 10;
        rec.meanFid1Nv = rec.e0 * 0.5;
        rec.meanFid2Nv = rec.fid2E0 * 0.5;
        rec.processedSignal = rec.fittedCurve;
        s.records.push_back(std::move(rec));
    }
    return s;
}

double meanWater(const inversion::InversionResult& result, double topM, double bottomM) {
    double sum = 0.0, thickness = 0.0;
    for (const inversion::LayerResult& l : result.layers) {
        // Negative or zero when the layer lies outside the interval or only touches it.
        const double overlap = std::min(l.bottomM, bottomM) - std::max(l.topM, topM);
        if (overlap <= 0) continue;
        sum += l.w * overlap;
        thickness += overlap;
    }
    // Divides by the thickness covered by layers, not by the requested interval. Over 5 to 15 m,
    // layers 0-10 with w 0.1 and 10-30 with w 0.3 give (0.5 + 1.5) / 10 = 0.2.
    return thickness > 0 ? sum / thickness : 0.0;
}

void writeMatrix(const std::string& path, const KernelMatrix& matrix) {
    // The temporary stream is closed at the end of the statement, so the file can be read right
    // after the call.
    std::ofstream(path, std::ios::binary) << formatKernelMatrix(matrix);
}

}  // namespace mrs::testing
