/*
 * Turns the fitted records of a sounding into a layered model of water content, decay time and T1
 * by regularized inversion against a kernel matrix. After the input checks, a first pass on the
 * FID1 amplitudes gives the water content, and its scaling to the FID2 amplitudes gives T1. A
 * sweep over regularization parameters then picks one for inverting the fitted curves sample by
 * sample, and a decay fit per layer follows. The steps share w, d, G1 and the solver options and
 * overwrite them, so their order matters. Input that fails a check comes back as an error code
 * with a detail text.
 */
#include "mrs/inversion/inversion.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "mrs/inversion/decay_fit.h"
#include "mrs/text_format.h"

namespace mrs::inversion {
namespace {

// Fewest FID1 samples that an inversion in time needs.
constexpr int kMinFid1Samples = 21;

// Limits of the T1 that the ratio of the two FIDs can resolve, ms.
constexpr double kMinT1Ms = 50.0;
constexpr double kMaxT1Ms = 3000.0;

// The trade-off function counts only below this value (an undefined misfit ratio is not a
// candidate).
constexpr double kTradeOffCeiling = 1e8;

using Vector = std::vector<double>;

// The length of a sets the loop, so b must hold at least as many values.
double sumSquaredDifference(std::span<const double> a, std::span<const double> b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double e = a[i] - b[i];
        sum += e * e;
    }
    return sum;
}

// Sum of squared steps between neighbouring layers: 0.1, 0.3, 0.2 gives 0.04 + 0.01 = 0.05. A
// single layer gives 0.
double roughnessOf(std::span<const double> w) {
    double sum = 0.0;
    for (std::size_t k = 1; k < w.size(); ++k) sum += (w[k] - w[k - 1]) * (w[k] - w[k - 1]);
    return sum;
}

double normOf(std::span<const double> w) {
    double sum = 0.0;
    for (double v : w) sum += v * v;
    return std::sqrt(sum);
}

// Raise any later duplicate of an earlier value by 1, so that the pulse moments are distinct.
void makeDistinct(Vector& q) {
    for (std::size_t r = 1; r < q.size(); ++r) {
        for (std::size_t j = 0; j < r; ++j) {
            // A raised value is still compared with the remaining earlier ones, so it can rise
            // more than once: 5, 5, 5 becomes 5, 6, 7.
            if (q[r] == q[j]) q[r] += 1.0;
        }
    }
}

// X_k = m + (X_k - m) / ((wmax / (w_k + 1e-6))^2 + 1), m the water-weighted mean: a layer
// with the most water keeps half its departure from the mean, one with little water almost
// none.
void smoothTowardsWeightedMean(std::span<const double> w, std::span<double> X) {
    double sw = 0.0, swx = 0.0, wmax = 0.0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        sw += w[k];
        swx += w[k] * X[k];
        wmax = std::max(wmax, w[k]);
    }
    // Without water there is no weighted mean, and X stays as it was.
    if (!(sw > 0.0)) return;
    const double mean = swx / sw;
    for (std::size_t k = 0; k < w.size(); ++k) {
        // The 1e-6 keeps the ratio finite for a layer with w = 0. With half the largest water
        // content the ratio is about 2, so about 1/5 of the departure from the mean remains.
        const double ratio = wmax / (w[k] + 1e-6);
        X[k] = mean + (X[k] - mean) / (ratio * ratio + 1.0);
    }
}

// Result of a sounding whose FID1 is too short to fit: layers k..2k m, everything zero, the
// measured values of the records kept.
void fillShortFid1(const Sounding& s, int L, const InversionSettings& settings,
                   InversionResult& res) {
    res.shortFid1 = true;
    for (int k = 1; k <= L; ++k) {
        LayerResult layer;
        layer.topM = k;
        layer.bottomM = 2.0 * k;
        res.layers.push_back(layer);
    }
    std::vector<const RecordFit*> byQ2;
    for (int r = 0; r < s.count; ++r) byQ2.push_back(&s.records[static_cast<std::size_t>(r)]);
    // Only q2 and the FID2 amplitude are put in q2 order, while q1 keeps the order of the records,
    // so one result row can combine two records. Equal q2 keep their record order.
    std::stable_sort(byQ2.begin(), byQ2.end(),
                     [](const RecordFit* a, const RecordFit* b) { return a->q2 < b->q2; });
    for (int r = 0; r < s.count; ++r) {
        RecordResult rec;
        rec.q1 = s.records[static_cast<std::size_t>(r)].q1;
        rec.q2 = byQ2[static_cast<std::size_t>(r)]->q2;
        rec.e2 = byQ2[static_cast<std::size_t>(r)]->fid2E0;
        res.records.push_back(rec);
    }
    // The settings are passed on as given; a negative value, which elsewhere asks for an automatic
    // choice, stays negative here.
    res.parameterW = settings.regularizationW;
    res.parameterT1 = settings.regularizationT1;
}

}  // namespace

double apparentT1(double w, double w2, double tauMs, int fid2Samples) {
    double t1;
    if (w > 0.0 && w2 > 0.0 && w > w2 && fid2Samples > 10) {
        const double a = std::log(1.0 - w2 / w);
        // The logarithm is exactly 0 when w2 / w is too small to change 1.0, which means hardly
        // any recovery and so the longest T1.
        t1 = a == 0.0 ? kMaxT1Ms : -tauMs / a;
    } else {
        // No FID2 signal over existing water also gives the longest T1. The other cases, such as
        // w2 >= w, give 0, which the lower limit raises to 50 ms.
        t1 = (w > 0.0 && w2 == 0.0) ? kMaxT1Ms : 0.0;
    }
    if (!(t1 >= kMinT1Ms)) t1 = kMinT1Ms;  // also a delay that is not a number
    return std::min(t1, kMaxT1Ms);
}

// Weighted sum of five header entries, in samples, times the sampling interval. Entries 2 to 6 of
// 40, 160, 500, 160, 40 give 20 + 10 + 500 + 10 + 20 = 560 samples, or 1120 ms at 2 ms. The sum
// and the product are in single precision and are widened only at the end.
double recoveryDelayMs(const RecordHeader& h, float dtMs) {
    const float samples = static_cast<float>(h[6]) / 2.0f + static_cast<float>(h[5]) / 16.0f +
                          static_cast<float>(h[4]) + static_cast<float>(h[3]) / 16.0f +
                          static_cast<float>(h[2]) / 2.0f;
    return static_cast<double>(samples * dtMs);
}

InversionOutcome invertSounding(const Sounding& s, const KernelMatrix& M,
                                const InversionSettings& settings) {
    InversionOutcome out;
    InversionResult& res = out.result;
    res.inclinationDeg = M.inclinationDeg;
    res.matrixLoopSizeM = M.loopSizeM;
    res.matrixLarmorHz = M.larmorHz;

    // A count that is negative or larger than the records held is brought into range, since n
    // bounds the record loops below.
    const int n = std::clamp(s.count, 0, std::min<int>(kMaxRecords, static_cast<int>(s.records.size())));
    // A layer setting below 1 asks for as many layers as there are records.
    int L = settings.layers >= 1 ? std::min(settings.layers, kMaxLayers) : n;
    const RecordHeader& h = s.header;

    // Step 1: the matrix must belong to the loop of the data.
    auto checkMatrix = [&]() {
        // The loop type is tested first, so a wrong type hides a wrong size. A data loop size of 0
        // or less skips the size test.
        if (M.loopType != settings.dataLoopType) {
            out.errorCode = 4;
            out.detail = formatC("the matrix is for loop type %d, the records for loop type %d",
                                 M.loopType, settings.dataLoopType);
        } else if (settings.dataLoopSizeM > 0.0 && settings.dataLoopSizeM != M.loopSizeM) {
            out.errorCode = 6;
            out.detail = formatC("the sounding file gives a loop size of %g m, the matrix %g m",
                                 settings.dataLoopSizeM, M.loopSizeM);
        }
        return out.errorCode == 0;
    };

    // This comes before the return on a matrix mismatch, so a short FID1 gets its zero layers even
    // when checkMatrix has set an error code. 20 samples end here, 21 go on.
    if (h[4] < kMinFid1Samples) {
        checkMatrix();
        fillShortFid1(s, L, settings, res);
        return out;
    }
    if (!checkMatrix()) return out;
    if (std::optional<std::string> why = matrixUnusableForInversion(M)) {
        out.errorCode = 3;
        out.detail = *why;
        return out;
    }
    if (n < 2) {
        out.errorCode = 2;
        out.detail = formatC("%d record(s) left to invert after the blacklist; at least 2 are "
                             "needed",
                             n);
        return out;
    }
    const int W = s.windowSamples;
    // Step 8 reads samples 0 to W - 1 of every record, so one short curve stops the inversion.
    for (int r = 0; r < n; ++r) {
        if (static_cast<int>(s.records[static_cast<std::size_t>(r)].fittedCurve.size()) < W) {
            out.errorCode = 2;
            out.detail = formatC("record %d has fewer fitted samples than the window of %d",
                                 s.records[static_cast<std::size_t>(r)].recordNumber, W);
            return out;
        }
    }

    const LayerGeometry geometry = automaticLayers(L, M.maxDepthM());
    if (geometry.count() < L) {
        res.notes.push_back(formatC(
            "%d layers do not fit above the maximum depth of the matrix (%g m) when no layer "
            "is thinner than the one above it; %d layers are used",
            L, M.maxDepthM(), geometry.count()));
    }
    // The reduced count must be in place before the workspace, the kernels and the layer vectors
    // are sized with L.
    L = geometry.count();
    const std::vector<double> amplitudes = kernelAmplitudes(M);

    // The data in q1 order, and the FID2 amplitudes in q2 order.
    Vector q1(static_cast<std::size_t>(n)), E(q1.size()), E1(q1.size());
    std::vector<std::size_t> byQ2(q1.size());
    // q1, E and E1 follow the order of s.records without a sort here, while q2 and E2 are sorted
    // below. Index r therefore pairs the two sets by rank, not by record.
    for (std::size_t r = 0; r < q1.size(); ++r) {
        const RecordFit& rec = s.records[r];
        q1[r] = rec.q1;
        E[r] = rec.e0;
        E1[r] = rec.e0FirstPass;
        byQ2[r] = r;
    }
    // Sorting indices rather than values lets q2 and E2 be drawn from the same record.
    std::stable_sort(byQ2.begin(), byQ2.end(), [&](std::size_t a, std::size_t b) {
        return s.records[a].q2 < s.records[b].q2;
    });
    Vector q2(q1.size()), E2(q1.size());
    for (std::size_t r = 0; r < q1.size(); ++r) {
        q2[r] = s.records[byQ2[r]].q2;
        E2[r] = s.records[byQ2[r]].fid2E0;
    }
    makeDistinct(q2);

    SolverWorkspace work(n, L);
    LayerKernel G1 = integrateLayerKernel(M, amplitudes, q1, geometry);
    Vector w(static_cast<std::size_t>(L), 0.0);
    RegularizedOptions options;

    // Step 2: first water-content pass; its automatic parameter is the default for T1.
    double target0 = 0.0;
    // This value stands when there is a single layer, since only the branch for several layers
    // replaces it.
    double parameterAutomatic = 10.0;
    if (L > 1) {
        double p = 1.0;
        options.target = 0.0;
        // A solve with target 0 finds the misfit that can be reached; its square is the target of
        // the automatic solve below and of the T1 solve in step 3.
        const double misfit = solveRegularized(G1, E1, w, p, options, work);
        target0 = misfit * misfit;
        p = 10.0;
        options.target = target0;
        options.automatic = true;
        solveRegularized(G1, E1, w, p, options, work);
        // The options are shared with steps 7 and 8, which must keep the parameters they pass in.
        options.automatic = false;
        parameterAutomatic = p;
    } else {
        solveSingleLayer(G1.column(0), E1,
                         settings.regularizationW >= 0.0 ? settings.regularizationW : 10.0, w[0]);
    }
    // Kept apart because w and G1 are overwritten later, while the T1 comparison and the report
    // still need the first pass.
    Vector firstPassModel(q1.size());
    G1.apply(w, firstPassModel);

    // Step 3: factors f >= 0 of the first-pass water content that fit the FID2 amplitudes.
    const LayerKernel G2 = integrateLayerKernel(M, amplitudes, q2, geometry);
    LayerKernel G2w(n, L);
    for (int k = 0; k < L; ++k) {
        // Scaling column k by w_k makes the unknown a factor: with w = 0.2, f = 0.5 stands for a
        // water content of 0.1 as seen by FID2.
        for (int r = 0; r < n; ++r) G2w.at(r, k) = G2.at(r, k) * w[static_cast<std::size_t>(k)];
    }
    double parameterT1 = settings.regularizationT1 >= 0.0 ? settings.regularizationT1
                                                          : (L == 1 ? 10.0 : parameterAutomatic);
    Vector f(static_cast<std::size_t>(L), 0.0);
    if (L > 1) {
        RegularizedOptions t1Options;
        t1Options.target = target0;
        t1Options.mask = w;  // layers without water keep f = 0
        solveRegularized(G2w, E2, f, parameterT1, t1Options, work);
    } else {
        solveSingleLayer(G2w.column(0), E2, parameterT1, f[0]);
    }
    Vector w2(w.size()), t1(w.size());
    // A layer without water gets exactly 0 whatever f holds.
    for (std::size_t k = 0; k < w.size(); ++k) w2[k] = w[k] != 0.0 ? w[k] * f[k] : 0.0;

    // Step 4: T1 per layer from the recovery after the delay tau.
    const double tau = recoveryDelayMs(h, s.dtMs);
    res.recoveryDelayMs = tau;
    for (std::size_t k = 0; k < w.size(); ++k) {
        t1[k] = apparentT1(w[k], w2[k], tau, h[8]);
        // w2 is recomputed from the limited T1 so that the two agree. With w = 0.2, a fitted w2 of
        // 0 and tau = 300 ms, T1 is 3000 ms and w2 becomes about 0.019.
        w2[k] = (1.0 - std::exp(-tau / t1[k])) * w[k];
    }

    // Step 5: the FID2 model and the apparent T1 of every record.
    Vector modelE2(q1.size());
    G2.apply(w2, modelE2);
    res.rmseFid2 = std::sqrt(sumSquaredDifference(modelE2, E2) / n);
    Vector t1Data(q1.size()), t1Model(q1.size());
    double sumT1 = 0.0;
    for (std::size_t r = 0; r < q1.size(); ++r) {
        t1Data[r] = apparentT1(E1[r], E2[r], tau, h[8]);
        t1Model[r] = apparentT1(firstPassModel[r], modelE2[r], tau, h[8]);
        sumT1 += (t1Data[r] - t1Model[r]) * (t1Data[r] - t1Model[r]);
    }
    res.rmseT1 = std::sqrt(sumT1 / n);
    for (std::size_t k = 0; k < w.size(); ++k) {
        // Zero marks a layer without water. It is set only now because the recovery formula in
        // step 4 divides by T1.
        if (w[k] == 0.0) t1[k] = 0.0;
    }

    // Step 6: distinct pulse moments for the inversions in time.
    makeDistinct(q1);
    // The kernel depends on the pulse moments, so it is rebuilt after they change; the first pass
    // used them as measured.
    G1 = integrateLayerKernel(M, amplitudes, q1, geometry);

    // Step 7: trade-off between misfit and roughness of the initial amplitudes.
    Vector d(q1.size()), model(q1.size());
    for (std::size_t r = 0; r < q1.size(); ++r) d[r] = s.records[r].fittedCurve[0];
    // Clearing w makes each solve independent of the one before. The target stays in the shared
    // options after the call.
    auto solveFrom0 = [&](double parameter, double target) {
        std::fill(w.begin(), w.end(), 0.0);
        options.target = target;
        return solveRegularized(G1, d, w, parameter, options, work);
    };
    // Also leaves the predicted amplitudes in model, which the sweep copies after each solve.
    auto meanSquare = [&]() {
        G1.apply(w, model);
        return sumSquaredDifference(d, model) / n;
    };
    // The solve with parameter 2 supplies the target and the reference roughness of the sweep; the
    // one with 2000 supplies the mean square that scales its misfits.
    double misfit = solveFrom0(2.0, 0.0);
    const double targetTradeOff = misfit * misfit;
    const double roughnessReference = roughnessOf(w);
    solveFrom0(2000.0, 0.0);
    const double meanSquareMax = meanSquare();
    double bestTf = kTradeOffCeiling;
    double parameterOptimal = 0.0;
    Vector lastTradeOffModel(q1.size(), 0.0);
    for (int i = 0; i <= 100; ++i) {
        TradeOffRow row;
        // The parameter grows as 2 i^1.5, giving 0, 2, 5.66 and so on up to 2000 at i = 100, so
        // small values are sampled more densely.
        row.parameter = 2.0 * i * std::sqrt(static_cast<double>(i));
        solveFrom0(row.parameter, targetTradeOff);
        const double ms = meanSquare();
        const double S = roughnessOf(w);
        // Relative misfit plus relative roughness, weighted by 0.025 per layer. With 20 layers, a
        // quarter of the reference mean square and the reference roughness, tf is about 0.5 + 0.5
        // = 1. The 1e-6 avoids a division by zero when the reference model is flat.
        row.tf = std::sqrt(ms / meanSquareMax) + 0.025 * L * S / (roughnessReference + 1e-6);
        row.rmseNv = std::sqrt(ms);
        row.roughnessNorm = std::sqrt(S);
        row.waterNorm = normOf(w);
        // The strict comparison keeps the smaller parameter on ties and passes over a tf that is
        // not a number. If no row qualifies, the optimum stays 0.
        if (row.tf < bestTf) {
            bestTf = row.tf;
            parameterOptimal = row.parameter;
        }
        res.tradeOff.push_back(row);
        lastTradeOffModel = model;
    }

    // Step 8: inversion of every time sample of the fitted decay curves.
    misfit = solveFrom0(1.0, 0.0);
    const double targetTime = misfit * misfit;
    const double parameterW =
        settings.regularizationW >= 0.0 ? settings.regularizationW : parameterOptimal;
    std::vector<float> wt(static_cast<std::size_t>(W) * static_cast<std::size_t>(L));
    options.target = targetTime;
    for (int t = 0; t < W; ++t) {
        for (std::size_t r = 0; r < q1.size(); ++r) {
            d[r] = s.records[r].fittedCurve[static_cast<std::size_t>(t)];
        }
        if (L > 1) {
            // Sample 0, which becomes the reported water content, uses the chosen parameter; later
            // samples are regularized more strongly, for example 250 instead of 100. Unlike in
            // solveFrom0, w is not cleared between samples.
            double p = t == 0 ? parameterW : 2.0 * parameterW + 50.0;
            solveRegularized(G1, d, w, p, options, work);
        } else {
            solveSingleLayer(G1.column(0), d, parameterW, w[0]);
        }
        for (int k = 0; k < L; ++k) {
            // One row of L values per time sample: with L = 20, sample 3 and layer 5 are at index
            // 65.
            wt[static_cast<std::size_t>(t) * static_cast<std::size_t>(L) +
               static_cast<std::size_t>(k)] = static_cast<float>(w[static_cast<std::size_t>(k)]);
        }
    }

    // Step 9: decay time of every layer's water content over time.
    Vector t2(w.size()), series(static_cast<std::size_t>(W));
    for (int k = 0; k < L; ++k) {
        for (int t = 0; t < W; ++t) {
            series[static_cast<std::size_t>(t)] = static_cast<double>(
                wt[static_cast<std::size_t>(t) * static_cast<std::size_t>(L) +
                   static_cast<std::size_t>(k)]);
        }
        const std::size_t kk = static_cast<std::size_t>(k);
        // Only the decay time is used; the fitted amplitude is dropped in favour of the inverted
        // sample 0. The last two arguments are the lower bounds in ms on T during the iteration,
        // while the fit itself reports 20 to 1000 ms.
        fitDecay(series, W, s.f0, t2[kk], 10.0, 30.0);
        w[kk] = series[0];
        // A placeholder until step 10: with zero weight it does not affect the mean, and it is set
        // to 0 afterwards.
        if (w[kk] == 0.0) t2[kk] = 100.0;
    }

    // Step 10: decay times drawn towards their water-weighted means.
    smoothTowardsWeightedMean(w, t2);
    smoothTowardsWeightedMean(w, t1);
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (w[k] == 0.0) t2[k] = t1[k] = 0.0;
    }

    // Step 11: the final model.
    Vector finalModel(q1.size());
    G1.apply(w, finalModel);
    // The comparison is with the fitted amplitudes e0, not with the curve samples that were
    // inverted.
    res.rmseFid1 = std::sqrt(sumSquaredDifference(E, finalModel) / n);

    // Step 12: what is reported.
    res.parameterW = parameterW;
    res.parameterT1 = parameterT1;
    res.parameterAutomatic = parameterAutomatic;
    res.parameterOptimal = parameterOptimal;
    for (int k = 0; k < L; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        // w, t2 and t1 are the final values, but w2 still comes from step 4 and so rests on the
        // first-pass water content.
        res.layers.push_back({geometry.topM[kk], geometry.bottomM[kk], w[kk], t2[kk], t1[kk],
                              w2[kk]});
    }
    for (std::size_t r = 0; r < q1.size(); ++r) {
        RecordResult rec;
        // Both q1 and q2 are reported after makeDistinct, so a repeated pulse moment appears with
        // its raised value.
        rec.q1 = q1[r];
        rec.modelE0 = finalModel[r];
        rec.firstPassModelE0 = firstPassModel[r];
        // With one layer this is the model from the last row of the sweep, at parameter 2000.
        rec.lastSolveModelE0 = L > 1 ? finalModel[r] : lastTradeOffModel[r];
        rec.q2 = q2[r];
        rec.e2 = E2[r];
        rec.modelE2 = modelE2[r];
        rec.t1DataMs = t1Data[r];
        rec.t1ModelMs = t1Model[r];
        res.records.push_back(rec);
    }
    return out;
}

InversionOutcome invertSounding(const Sounding& sounding, const std::string& matrixPath,
                                const InversionSettings& settings) {
    std::string error;
    std::optional<KernelMatrix> m = readKernelMatrix(matrixPath, &error);
    if (!m) {
        InversionOutcome out;
        out.errorCode = 3;
        out.detail = error;
        // A short FID1 needs no matrix for its zero layers, so they are filled in even though
        // error code 3 is returned.
        if (sounding.header[4] < kMinFid1Samples) {
            const int n = std::clamp(sounding.count, 0, static_cast<int>(sounding.records.size()));
            const int L = settings.layers >= 1 ? std::min(settings.layers, kMaxLayers) : n;
            fillShortFid1(sounding, L, settings, out.result);
        }
        return out;
    }
    return invertSounding(sounding, *m, settings);
}

}  // namespace mrs::inversion
