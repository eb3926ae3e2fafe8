#include "mrs/inversion/appraisal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "mrs/inversion/decay_fit.h"
#include "mrs/file_io.h"
#include "mrs/inversion/layer_kernel.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversion/result_files.h"
#include "mrs/inversion/signal_filters.h"
#include "mrs/notch_filter.h"
#include "mrs/results_file.h"
#include "mrs/text_format.h"

namespace mrs::inversion {
namespace {

// Fewest samples the processing filters and fits (as in the processing of the records).
constexpr int kMinSamples = 21;

// Realisations of unit noise that fix the noise gain of the processing filter.
constexpr int kGainRealisations = 64;

constexpr double kTwoPi = 6.283185307179586;

// splitmix64 (Steele, Lea and Flood 2014): a fast generator whose streams for different
// seeds are independent enough for noise, and the same on every platform.
std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The stream of one (seed, run, record, signal): its start is a hash of the four.
std::uint64_t streamStart(std::uint64_t seed, std::uint64_t run, std::uint64_t record,
                          std::uint64_t signal) {
    std::uint64_t s = seed;
    std::uint64_t h = splitmix(s);
    for (std::uint64_t part : {run, record, signal}) {
        s = h ^ (part + 0x632be59bd9b4e019ULL);
        h = splitmix(s);
    }
    return h;
}

// Standard normal numbers by the Box-Muller transform, written out so that a seed gives the
// same numbers with every standard library.
class NormalStream {
public:
    explicit NormalStream(std::uint64_t start) : state_(start) {}
    double next() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        // u1 in (0, 1], u2 in [0, 1), 53 bits each.
        const double u1 = static_cast<double>((splitmix(state_) >> 11) + 1) * 0x1.0p-53;
        const double u2 = static_cast<double>(splitmix(state_) >> 11) * 0x1.0p-53;
        const double r = std::sqrt(-2.0 * std::log(u1));
        spare_ = r * std::sin(kTwoPi * u2);
        hasSpare_ = true;
        return r * std::cos(kTwoPi * u2);
    }
    // Uniform integer in 0..n-1 (n > 0).
    std::size_t index(std::size_t n) {
        return static_cast<std::size_t>((splitmix(state_) >> 11) % n);
    }

private:
    std::uint64_t state_;
    double spare_ = 0;
    bool hasSpare_ = false;
};

// The filters of the processing, applied to the usable samples of one signal.
void filterAsProcessed(std::span<double> re, std::span<double> im, double f0, float dtMs,
                       const ProcessingParameters& p) {
    if (re.size() > 20) filterSignal(re, im, f0, dtMs, p);
}

double meanModulus(std::span<const double> re, std::span<const double> im, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += std::hypot(re[i], im[i]);
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// One model layer as a decaying source: amplitude per record (nV) and T2* (ms).
struct ModelDecays {
    std::vector<std::vector<double>> fid1, fid2;  // [record][layer] amplitudes
    std::vector<double> t2StarMs;                 // per layer
};

// The layer kernels of the inversion's layers for the records' FID1 and FID2 moments.
struct LayerKernels {
    LayerKernel fid1, fid2;
};

// Everything a run needs that does not change from run to run.
struct Plan {
    const Sounding* measured = nullptr;
    const KernelMatrix* matrix = nullptr;
    InversionSettings settings;
    AppraisalOptions options;
    ResultContext context;
    LayerKernels kernels;
    ModelDecays model;
    int n = 0;                       // records in use
    int fid1Length = 0, fid1Fitted = 0;   // h4 - 1 and P
    int fid2Length = 0, fid2Fitted = 0;   // h8 - 1 and P2 (0: no FID2 fit)
    double dtExactMs = 0;
    std::vector<double> rawSigma;    // per record: noise before the filter (per component)
    std::vector<double> offsetHz;    // per record: f0 - fitted frequency (envelope convention)
    std::vector<std::vector<double>> residuals;      // per record, P samples
    std::size_t blockLength = 1;
};

void envelope(const std::vector<double>& amplitudes, const std::vector<double>& t2StarMs,
              double dtMs, std::span<double> out) {
    std::fill(out.begin(), out.end(), 0.0);
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
        if (amplitudes[k] == 0.0 || !(t2StarMs[k] > 0.0)) continue;
        // The decay advanced by multiplication (a few ulps from exp at every sample).
        const double q = std::exp(-dtMs / t2StarMs[k]);
        double m = amplitudes[k];
        for (double& v : out) {
            v += m;
            m *= q;
        }
    }
}

// The real envelope x (im = 0) turned into a signal precessing at offsetHz from the reference
// frequency, as the record's FID did: x exp(i 2 pi offset t).
void precess(double offsetHz, double dtMs, std::vector<double>& re, std::vector<double>& im) {
    im.assign(re.size(), 0.0);
    if (offsetHz == 0.0) return;
    // The phase advanced by rotation, renewed every 64 samples so that rounding cannot grow.
    const double step = kTwoPi * offsetHz * 0.001 * dtMs;
    const double c = std::cos(step), s = std::sin(step);
    double pc = 1.0, ps = 0.0;
    for (std::size_t i = 0; i < re.size(); ++i) {
        if (i % 64 == 0) {
            pc = std::cos(step * static_cast<double>(i));
            ps = std::sin(step * static_cast<double>(i));
        }
        im[i] = re[i] * ps;
        re[i] *= pc;
        const double nc = pc * c - ps * s;
        ps = ps * c + pc * s;
        pc = nc;
    }
}

LayerKernels layerKernelsOf(const Sounding& s, const KernelMatrix& M, const InversionResult& r,
                            int n) {
    LayerGeometry geometry;
    for (const LayerResult& l : r.layers) {
        geometry.topM.push_back(l.topM);
        geometry.bottomM.push_back(l.bottomM);
    }
    std::vector<double> q1, q2;
    for (int i = 0; i < n; ++i) {
        q1.push_back(s.records[static_cast<std::size_t>(i)].q1);
        q2.push_back(s.records[static_cast<std::size_t>(i)].q2);
    }
    const std::vector<double> amplitudes = kernelAmplitudes(M);
    return {integrateLayerKernel(M, amplitudes, q1, geometry),
            integrateLayerKernel(M, amplitudes, q2, geometry)};
}

ModelDecays modelDecays(const LayerKernels& G, const InversionResult& r, int n) {
    ModelDecays out;
    const std::size_t L = r.layers.size();
    out.fid1.assign(static_cast<std::size_t>(n), std::vector<double>(L, 0.0));
    out.fid2 = out.fid1;
    for (std::size_t k = 0; k < L; ++k) {
        const LayerResult& l = r.layers[k];
        out.t2StarMs.push_back(l.t2StarMs);
        // The magnetisation the second pulse sees has recovered over the delay tau.
        const double recovered =
            l.t1Ms > 0.0 ? 1.0 - std::exp(-r.recoveryDelayMs / l.t1Ms) : 0.0;
        for (int i = 0; i < n; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            out.fid1[ii][k] = G.fid1.at(i, static_cast<int>(k)) * l.w;
            out.fid2[ii][k] = G.fid2.at(i, static_cast<int>(k)) * l.w * recovered;
        }
    }
    return out;
}

// Mean modulus of unit complex noise after the filter, over the samples the processing
// averages for the noise level of a record.
double noiseGain(const Plan& plan, int length, int averaged) {
    if (length <= 0 || averaged <= 0) return 1.0;
    std::vector<double> re(static_cast<std::size_t>(length)), im(re.size());
    double sum = 0.0;
    for (int g = 0; g < kGainRealisations; ++g) {
        NormalStream noise(streamStart(plan.options.seed, ~0ULL, static_cast<std::uint64_t>(g), 0));
        for (std::size_t i = 0; i < re.size(); ++i) {
            re[i] = noise.next();
            im[i] = noise.next();
        }
        filterAsProcessed(re, im, plan.measured->f0, plan.measured->dtMs,
                          plan.options.processing);
        sum += meanModulus(re, im, static_cast<std::size_t>(averaged));
    }
    return sum / kGainRealisations;
}

Plan makePlan(const Sounding& s, const KernelMatrix& M, const InversionSettings& settings,
              const InversionResult& inverted, const AppraisalOptions& options) {
    Plan plan;
    plan.measured = &s;
    plan.matrix = &M;
    plan.settings = settings;
    plan.options = options;
    plan.context.dataLoopType = settings.dataLoopType;
    plan.context.cp = options.cp;
    plan.n = std::min<int>(s.count, static_cast<int>(s.records.size()));
    const RecordHeader& h = s.header;
    const int W = s.windowSamples;
    plan.fid1Length = std::max(0, h[4] - 1);
    plan.fid1Fitted = std::max(0, std::min(W, h[4] - 10));
    plan.fid2Length = std::max(0, h[8] - 1);
    plan.fid2Fitted = std::min(W, h[8] - 10);
    if (plan.fid2Fitted < kMinSamples) plan.fid2Fitted = 0;
    plan.dtExactMs = 4000.0 / s.f0;
    plan.kernels = layerKernelsOf(s, M, inverted, plan.n);
    plan.model = modelDecays(plan.kernels, inverted, plan.n);
    for (int r = 0; r < plan.n; ++r) {
        const double f = s.records[static_cast<std::size_t>(r)].frequencyHz;
        plan.offsetHz.push_back(f > 0.0 ? s.f0 - f : 0.0);
    }

    // The fit residuals of every record, centred: the processed FID1 less its fitted decay
    // passed through the same filter (the filter's own response to the decay, at the ends of
    // the record above all, is no noise).
    const std::size_t P = static_cast<std::size_t>(plan.fid1Fitted);
    for (int r = 0; r < plan.n; ++r) {
        const RecordFit& rec = s.records[static_cast<std::size_t>(r)];
        std::vector<double> fitRe(static_cast<std::size_t>(plan.fid1Length)), fitIm(fitRe.size(), 0.0);
        for (std::size_t i = 0; i < fitRe.size(); ++i) {
            fitRe[i] = rec.e0 * std::exp(-static_cast<double>(i) * plan.dtExactMs / rec.t2StarMs);
        }
        filterAsProcessed(fitRe, fitIm, s.f0, s.dtMs, options.processing);
        std::vector<double> res(P, 0.0);
        double mean = 0.0;
        for (std::size_t i = 0; i < P && i < rec.processedSignal.size() && i < fitRe.size(); ++i) {
            res[i] = rec.processedSignal[i] - fitRe[i];
            mean += res[i];
        }
        if (P > 0) mean /= static_cast<double>(P);
        for (double& v : res) v -= mean;
        plan.residuals.push_back(std::move(res));
    }
    plan.blockLength = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(P)))));

    // Noise level before the filter: the measured level over the filter's gain. A record
    // without a noise record takes the spread of its fit residuals instead.
    const int noiseLength = h[0] - 1;
    const int noiseAveraged = std::min(W, h[0] - 10);
    const bool noiseRecord = noiseAveraged > 20;
    const double gain = noiseRecord ? noiseGain(plan, noiseLength, noiseAveraged)
                                    : noiseGain(plan, plan.fid1Length, plan.fid1Fitted);
    for (int r = 0; r < plan.n; ++r) {
        double level = s.records[static_cast<std::size_t>(r)].noiseNv;
        if (!(level > 0.0)) {
            double sum = 0.0;
            for (double v : plan.residuals[static_cast<std::size_t>(r)]) sum += v * v;
            // Mean modulus of circular noise whose components have this spread.
            level = P > 0 ? std::sqrt(sum / static_cast<double>(P)) * std::sqrt(kTwoPi / 4.0)
                          : 0.0;
        }
        plan.rawSigma.push_back(gain > 0.0 ? level / gain : 0.0);
    }

    return plan;
}

// Decay fit of one synthetic signal as the processing fits it: P samples of the filtered
// envelope, frequency and phase estimated, e0 and T2* fitted with model length `length`.
double fitSynthetic(std::vector<double>& re, std::vector<double>& im, std::size_t P,
                    int length, double f0, double& t2StarMs, bool estimatePhase) {
    re.resize(P);
    im.resize(P);
    if (estimatePhase) estimateFrequencyPhase(re, im, f0);
    return fitDecay(re, length, f0, t2StarMs);
}

// Adds circular blocks of the residuals to x.
void addResampled(const std::vector<double>& residuals, std::size_t blockLength,
                  NormalStream& stream, std::span<double> x) {
    if (residuals.empty()) return;
    const std::size_t m = residuals.size();
    std::size_t i = 0;
    while (i < x.size()) {
        const std::size_t start = stream.index(m);
        for (std::size_t j = 0; j < blockLength && i < x.size(); ++j, ++i) {
            x[i] += residuals[(start + j) % m];
        }
    }
}

// One synthetic signal of a record as processing leaves it, before its fit: the model's
// envelope of `length` samples through the filter with new noise (parametric bootstrap) or
// with circular blocks of the record's residuals added to it.
void syntheticSignal(const Plan& plan, std::size_t record, const std::vector<double>& amplitudes,
                     const std::vector<double>& t2StarMs, int length, std::size_t fitted,
                     NormalStream& stream, std::vector<double>& re, std::vector<double>& im) {
    const Sounding& s = *plan.measured;
    re.assign(static_cast<std::size_t>(std::max(0, length)), 0.0);
    envelope(amplitudes, t2StarMs, plan.dtExactMs, re);
    if (plan.options.method == AppraisalMethod::ParametricBootstrap) {
        precess(plan.offsetHz[record], plan.dtExactMs, re, im);
        const double sigma = plan.rawSigma[record];
        for (std::size_t i = 0; i < re.size(); ++i) {
            re[i] += sigma * stream.next();
            im[i] += sigma * stream.next();
        }
        filterAsProcessed(re, im, s.f0, s.dtMs, plan.options.processing);
    } else {
        im.assign(re.size(), 0.0);
        filterAsProcessed(re, im, s.f0, s.dtMs, plan.options.processing);
        re.resize(std::min(re.size(), fitted));
        im.assign(re.size(), 0.0);
        addResampled(plan.residuals[record], plan.blockLength, stream, re);
    }
}

// The synthetic sounding of run j made from `model`: the measured sounding with the fitted
// values of every record replaced by those of the model plus noise. level 0 draws the noise
// of the runs made from the estimate, level 1 that of the runs made from a run's model.
Sounding syntheticSounding(const Plan& plan, const ModelDecays& model, int run, int level) {
    const Sounding& s = *plan.measured;
    Sounding out = s;
    const bool parametric = plan.options.method == AppraisalMethod::ParametricBootstrap;
    const std::size_t P = static_cast<std::size_t>(plan.fid1Fitted);
    const std::size_t P2 = static_cast<std::size_t>(plan.fid2Fitted);
    const std::uint64_t signal = 1 + 2 * static_cast<std::uint64_t>(level);
    std::vector<double> re, im;
    for (int r = 0; r < plan.n; ++r) {
        const std::size_t rr = static_cast<std::size_t>(r);
        RecordFit& rec = out.records[rr];
        NormalStream noise1(streamStart(plan.options.seed, static_cast<std::uint64_t>(run), rr,
                                        signal));
        syntheticSignal(plan, rr, model.fid1[rr], model.t2StarMs, plan.fid1Length, P, noise1, re, im);
        double t2 = 100.0;
        double e0 = 0.0;
        if (P >= static_cast<std::size_t>(kMinSamples)) {
            e0 = fitSynthetic(re, im, P, plan.fid1Length, s.f0, t2, parametric);
        }
        rec.e0 = e0;
        rec.t2StarMs = t2;
        if (plan.fid1Length >= kMinSamples) rec.e0FirstPass = e0;
        for (std::size_t i = 0; i < rec.fittedCurve.size(); ++i) {
            rec.fittedCurve[i] = e0 * std::exp(-static_cast<double>(i) * plan.dtExactMs / t2);
        }
        if (P2 > 20) {
            NormalStream noise2(streamStart(plan.options.seed, static_cast<std::uint64_t>(run),
                                            rr, signal + 1));
            syntheticSignal(plan, rr, model.fid2[rr], model.t2StarMs, plan.fid2Length, P2, noise2,
                            re, im);
            double unused = 0.0;
            rec.fid2E0 = fitSynthetic(re, im, P2, plan.fid2Length, s.f0, unused, parametric);
        }
    }
    return out;
}

// Values of one run: per layer water, T2*, T1, permeability, transmissivity, water column;
// per record the synthetic e0.
struct RunValues {
    bool ok = false;
    std::vector<std::array<double, 6>> layers;
    std::vector<std::array<double, 6>> second;  // double bootstrap: of the run's second level
    std::vector<double> e0;
};

// The six values of every layer of an inversion, as its results file gives them.
RunValues valuesOf(const Sounding& s, const InversionResult& result, const ResultContext& c) {
    RunValues v;
    const ResultsFile file = resultsFileOf(s, result, c);
    double column = 0.0;
    for (const ResultsLayer& l : file.layers) {
        column += l.waterCorrectedPercent / 100.0 * (l.bottomM - l.topM);
        v.layers.push_back({l.waterCorrectedPercent, l.t2StarMs, l.t1Ms, l.permeability,
                            l.transmissivity, column});
    }
    v.ok = true;
    return v;
}

// Run j: a synthetic sounding of the estimate inverted; with the double bootstrap also one
// synthetic sounding of that run's own profile inverted (the run's second level).
RunValues oneRun(const Plan& plan, int run) {
    const Sounding synthetic = syntheticSounding(plan, plan.model, run, 0);
    const InversionOutcome inv = invertSounding(synthetic, *plan.matrix, plan.settings);
    if (inv.errorCode != 0) return {};
    RunValues v = valuesOf(synthetic, inv.result, plan.context);
    for (int r = 0; r < plan.n; ++r) v.e0.push_back(synthetic.records[static_cast<std::size_t>(r)].e0);
    if (plan.options.band == AppraisalBand::DoubleBootstrap) {
        const ModelDecays model = modelDecays(plan.kernels, inv.result, plan.n);
        const Sounding second = syntheticSounding(plan, model, run, 1);
        const InversionOutcome inv2 = invertSounding(second, *plan.matrix, plan.settings);
        if (inv2.errorCode != 0 || inv2.result.layers.size() != inv.result.layers.size()) return {};
        v.second = valuesOf(second, inv2.result, plan.context).layers;
    }
    return v;
}

std::vector<RunValues> runAll(const Plan& plan, int N, int threads,
                              const AppraisalProgressFn& progress) {
    std::vector<RunValues> runs(static_cast<std::size_t>(N));
    std::atomic<int> next{0};
    int done = 0;
    std::mutex mutex;
    std::condition_variable finished;
    auto work = [&]() {
        for (;;) {
            const int j = next.fetch_add(1);
            if (j >= N) return;
            runs[static_cast<std::size_t>(j)] = oneRun(plan, j);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            finished.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(mutex);
        int reported = -1;
        while (done < N) {
            finished.wait(lock, [&]() { return done != reported; });
            reported = done;
            if (progress) {
                lock.unlock();
                progress(reported, N);
                lock.lock();
            }
        }
    }
    for (std::thread& t : pool) t.join();
    return runs;
}

Band bandOf(std::vector<double>& values) {
    Band b;
    b.median = percentile(values, 0.5);
    b.p05 = percentile(values, 0.05);
    b.p95 = percentile(values, 0.95);
    return b;
}

}  // namespace

double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double position = std::clamp(p, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + fraction * (values[above] - values[below]);
}

double depthOfInvestigationM(const KernelMatrix& M, std::span<const double> q,
                             std::span<const double> sigmaNv, double referenceWater) {
    // Thin slabs between the depths of the kernel grid.
    LayerGeometry slabs;
    double top = 0.0;
    for (double z : M.depthsM) {
        if (z <= top) continue;
        slabs.topM.push_back(top);
        slabs.bottomM.push_back(z);
        top = z;
    }
    std::vector<double> qUsed, sigma;
    for (std::size_t r = 0; r < q.size() && r < sigmaNv.size(); ++r) {
        if (sigmaNv[r] > 0.0) {
            qUsed.push_back(q[r]);
            sigma.push_back(sigmaNv[r]);
        }
    }
    if (qUsed.empty() || slabs.count() == 0) return 0.0;
    const LayerKernel G = integrateLayerKernel(M, kernelAmplitudes(M), qUsed, slabs);
    // Cumulated from the bottom: the mean data change, in standard errors, of referenceWater
    // in every slab below.
    const double n = static_cast<double>(qUsed.size());
    double cumulated = 0.0;
    for (int k = slabs.count() - 1; k >= 0; --k) {
        double slab = 0.0;
        for (int r = 0; r < G.rows(); ++r) {
            slab += G.at(r, k) / sigma[static_cast<std::size_t>(r)];
        }
        slab *= referenceWater / n;
        if (cumulated + slab >= 1.0) {
            if (k == slabs.count() - 1 && cumulated == 0.0 && slab >= 1.0) {
                return slabs.bottomM[static_cast<std::size_t>(k)];
            }
            // Sensitivity spread evenly over the slab.
            const double fraction = (1.0 - cumulated) / slab;
            const double bottom = slabs.bottomM[static_cast<std::size_t>(k)];
            const double thickness = bottom - slabs.topM[static_cast<std::size_t>(k)];
            return bottom - fraction * thickness;
        }
        cumulated += slab;
    }
    return 0.0;
}

AppraisalOutcome appraiseInversion(const Sounding& measured, const KernelMatrix& matrix,
                                   const InversionSettings& settings,
                                   const InversionResult& inverted,
                                   const AppraisalOptions& options,
                                   const AppraisalProgressFn& progress) {
    AppraisalOutcome out;
    Appraisal& a = out.appraisal;
    a.method = options.method;
    a.seed = options.seed;
    a.runs = std::max(0, options.runs);
    if (a.runs == 0) return out;
    if (inverted.shortFid1 || inverted.layers.empty()) {
        out.errorCode = 2;
        out.detail = "the sounding was not inverted (FID1 too short), so there is nothing to "
                     "appraise";
        return out;
    }
    const Plan plan = makePlan(measured, matrix, settings, inverted, options);
    int threads = options.threads > 0 ? options.threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, a.runs);
    const std::vector<RunValues> runs = runAll(plan, a.runs, threads, progress);

    const std::size_t L = inverted.layers.size();
    const RunValues estimate = valuesOf(measured, inverted, plan.context);
    std::vector<const RunValues*> used;
    for (const RunValues& v : runs) {
        if (v.ok && v.layers.size() == L) used.push_back(&v);
    }
    a.runsUsed = static_cast<int>(used.size());
    // The mean of the runs made from the estimate: its bias is their mean less the estimate.
    std::vector<std::array<double, 6>> runMean(L, std::array<double, 6>{});
    for (const RunValues* v : used) {
        for (std::size_t k = 0; k < L; ++k) {
            for (std::size_t c = 0; c < 6; ++c) runMean[k][c] += v->layers[k][c] / static_cast<double>(used.size());
        }
    }
    std::vector<std::vector<double>> values(L * 6);
    std::vector<std::vector<double>> e0(static_cast<std::size_t>(plan.n));
    for (const RunValues* v : used) {
        for (std::size_t k = 0; k < L; ++k) {
            for (std::size_t c = 0; c < 6; ++c) {
                const double x0 = estimate.layers[k][c], x1 = v->layers[k][c];
                double x = x1;
                switch (options.band) {
                    case AppraisalBand::Percentile:
                        break;
                    case AppraisalBand::Basic:
                        // The estimate's error is taken to be distributed as the runs' error
                        // about it: 2 x(estimate) - x(run).
                        x = 2.0 * x0 - x1;
                        break;
                    case AppraisalBand::DoubleBootstrap: {
                        // The bias-corrected estimate 2 x0 - mean; its error about the truth is
                        // taken to be distributed as that of the run's own corrected value
                        // 2 x1 - x2 about the estimate, its truth.
                        const double x2 = v->second[k][c];
                        x = (2.0 * x0 - runMean[k][c]) - ((2.0 * x1 - x2) - x0);
                        break;
                    }
                }
                values[k * 6 + c].push_back(std::max(0.0, x));  // no quantity is negative
            }
        }
        for (std::size_t r = 0; r < e0.size(); ++r) e0[r].push_back(v->e0[r]);
    }
    if (a.runsUsed == 0) {
        out.errorCode = 2;
        out.detail = "none of the synthetic soundings could be inverted";
        return out;
    }
    for (std::size_t k = 0; k < L; ++k) {
        LayerAppraisal l;
        l.topM = inverted.layers[k].topM;
        l.bottomM = inverted.layers[k].bottomM;
        l.waterPercent = bandOf(values[k * 6 + 0]);
        l.t2StarMs = bandOf(values[k * 6 + 1]);
        l.t1Ms = bandOf(values[k * 6 + 2]);
        l.permeability = bandOf(values[k * 6 + 3]);
        l.transmissivity = bandOf(values[k * 6 + 4]);
        l.waterColumnM = bandOf(values[k * 6 + 5]);
        a.layers.push_back(l);
    }
    // e0 errors: the spread of the synthetic e0 of every record.
    std::vector<double> q;
    for (std::size_t r = 0; r < e0.size(); ++r) {
        q.push_back(measured.records[r].q1);
        double mean = 0.0, sum = 0.0;
        for (double v : e0[r]) mean += v;
        mean /= static_cast<double>(e0[r].size());
        for (double v : e0[r]) sum += (v - mean) * (v - mean);
        a.e0ErrorNv.push_back(e0[r].size() > 1 ? std::sqrt(sum / static_cast<double>(e0[r].size() - 1))
                                               : 0.0);
    }
    a.depthOfInvestigationM = depthOfInvestigationM(matrix, q, a.e0ErrorNv);
    return out;
}

std::string appraisalPath(const std::string& basePath) { return basePath + "_appraisal.txt"; }

std::vector<std::string> appraisalTableLines(const Appraisal& a) {
    std::vector<std::string> lines;
    lines.push_back(formatC("appraisal: %d of %d synthetic soundings inverted (%s, seed %llu)",
                            a.runsUsed, a.runs,
                            a.method == AppraisalMethod::ParametricBootstrap
                                ? "parametric bootstrap"
                                : "residual resampling",
                            static_cast<unsigned long long>(a.seed)));
    lines.push_back(formatC("depth of investigation: %.1f m", a.depthOfInvestigationM));
    lines.push_back("  depth (m)       w (%) median [5 %, 95 %]    T2* (ms) median [5 %, 95 %]   "
                    "T1 (ms) median [5 %, 95 %]");
    for (const LayerAppraisal& l : a.layers) {
        lines.push_back(formatC("  %5.1f .. %5.1f   %6.2f [%6.2f, %6.2f]    %6.1f [%6.1f, %6.1f]    "
                                "%6.1f [%6.1f, %6.1f]",
                                l.topM, l.bottomM, l.waterPercent.median, l.waterPercent.p05,
                                l.waterPercent.p95, l.t2StarMs.median, l.t2StarMs.p05,
                                l.t2StarMs.p95, l.t1Ms.median, l.t1Ms.p05, l.t1Ms.p95));
    }
    if (!a.layers.empty()) {
        const Band& c = a.layers.back().waterColumnM;
        lines.push_back(formatC("  water column: %.3f m [%.3f, %.3f]", c.median, c.p05, c.p95));
    }
    return lines;
}

AppraisalFile appraisalFileOf(const Appraisal& a) {
    AppraisalFile f;
    f.depthOfInvestigationM = a.depthOfInvestigationM;
    for (const LayerAppraisal& l : a.layers) {
        AppraisalRow r;
        r.topM = l.topM;
        r.bottomM = l.bottomM;
        r.wMedian = l.waterPercent.median;
        r.wP05 = l.waterPercent.p05;
        r.wP95 = l.waterPercent.p95;
        r.t2Median = l.t2StarMs.median;
        r.t2P05 = l.t2StarMs.p05;
        r.t2P95 = l.t2StarMs.p95;
        r.t1Median = l.t1Ms.median;
        r.t1P05 = l.t1Ms.p05;
        r.t1P95 = l.t1Ms.p95;
        r.permMedian = l.permeability.median;
        r.permP05 = l.permeability.p05;
        r.permP95 = l.permeability.p95;
        r.transMedian = l.transmissivity.median;
        r.transP05 = l.transmissivity.p05;
        r.transP95 = l.transmissivity.p95;
        r.wcolMedian = l.waterColumnM.median;
        r.wcolP05 = l.waterColumnM.p05;
        r.wcolP95 = l.waterColumnM.p95;
        f.rows.push_back(r);
    }
    return f;
}

namespace {

// The appraisal of a run with the parameters as it resolved them; the matrix is read again.
AppraisalOutcome appraiseResolvedRun(const RunParameters& p, const RunReport& report,
                                     AppraisalOptions options,
                                     const AppraisalProgressFn& progress) {
    std::string error;
    std::optional<KernelMatrix> matrix = readKernelMatrix(p.matrixPath, &error);
    if (!matrix) {
        AppraisalOutcome out;
        out.errorCode = 3;
        out.detail = error;
        return out;
    }
    options.processing = processingParameters(p);
    options.cp = permeabilityConstantOf(p);
    return appraiseInversion(report.sounding, *matrix, report.settings, report.result, options,
                             progress);
}

}  // namespace

double permeabilityConstantOf(const RunParameters& p) { return p.cpAutomatic ? 7e-9 : p.cp; }

RunExtension appraisalStep(AppraisalOptions options, AppraisalProgressFn progress,
                           RunAppraisal* out) {
    return [options, progress = std::move(progress), out](const RunParameters& p,
                                                          RunReport& report, FileSet& outputs) {
        RunAppraisal done;
        if (options.runs > 0) {
            done.outcome = appraiseResolvedRun(p, report, options, progress);
            if (done.outcome.errorCode == 0) {
                outputs.add(appraisalPath(report.basePath),
                            formatAppraisalFile(appraisalFileOf(done.outcome.appraisal)));
                done.written = true;  // once the set is in place (runAppraisedInversion)
            }
        }
        if (out) *out = std::move(done);
    };
}

ErrorCode runAppraisedInversion(RunParameters& p, const AppraisalOptions& options,
                                RunReport* report, RunAppraisal* appraisal,
                                const ProgressFn& progress,
                                const AppraisalProgressFn& appraisalProgress,
                                WriteOptions writes) {
    RunReport local;
    RunReport& rep = report ? *report : local;
    RunAppraisal localAppraisal;
    RunAppraisal& a = appraisal ? *appraisal : localAppraisal;
    a = RunAppraisal{};
    const ErrorCode code = runInversion(p, progress, &rep, writes,
                                        appraisalStep(options, appraisalProgress, &a));
    // The appraisal is in place only when the whole set is.
    if (!rep.resultFilesWritten) a.written = false;
    return code;
}

RunAppraisal appraiseRun(const RunParameters& p, const RunReport& report,
                         AppraisalOptions options, const AppraisalProgressFn& progress) {
    RunAppraisal out;
    if (options.runs <= 0) return out;
    out.outcome = appraiseResolvedRun(p, report, options, progress);
    if (out.outcome.errorCode != 0) return out;
    const std::string path = appraisalPath(report.basePath);
    // Only beside the results it describes: a run since then has replaced them.
    ResultContext context;
    context.dataLoopType = report.settings.dataLoopType;
    context.cp = permeabilityConstantOf(p);
    const std::string results = resultsPath(report.basePath);
    if (readWholeFile(results) !=
            formatResultsFile(resultsFileOf(report.sounding, report.result, context)) ||
        !resultSetProblem(results).empty()) {
        out.fileErrors.push_back(path + ": not written, " + results +
                                 " is no longer the result of this run (a run has replaced it)");
        return out;
    }
    // The file joins the run's set: its manifest names it, so a reader can tell an appraisal
    // whose switch was cut short.
    FileSet set;
    set.setManifest(setManifestPath(report.basePath));
    set.add(path, formatAppraisalFile(appraisalFileOf(out.outcome.appraisal)));
    out.written = set.commit(&out.fileErrors);
    return out;
}

}  // namespace mrs::inversion
