#include "mrs/inversion/solver.h"

#include <algorithm>
#include <cmath>

namespace mrs::inversion {
namespace {

// Largest step length the ratio test admits when no variable blocks the step.
constexpr double kMaxStep = 1e6;

double squaredMisfit(std::span<const double> model, std::span<const double> d) {
    double sum = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const double e = model[i] - d[i];
        sum += e * e;
    }
    return sum;
}

// sum x_k^2 and sum_{k>=2} (x_k - x_{k-1})^2
double sumOfSquares(std::span<const double> x) {
    double sum = 0.0;
    for (double v : x) sum += v * v;
    return sum;
}
double roughness(std::span<const double> x) {
    double sum = 0.0;
    for (std::size_t k = 1; k < x.size(); ++k) {
        const double e = x[k] - x[k - 1];
        sum += e * e;
    }
    return sum;
}

// grad F = 2 G^T (G s - d) + 2 alpha s + 2 alpha beta D^T D s, D the first difference.
void gradient(const LayerKernel& G, std::span<const double> d, std::span<const double> s,
              std::span<const double> model, double alpha, double beta, std::span<double> g) {
    const int n = G.rows();
    const int L = G.cols();
    for (int k = 0; k < L; ++k) {
        const std::span<const double> col = G.column(k);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            sum += (model[static_cast<std::size_t>(i)] - d[static_cast<std::size_t>(i)]) *
                   col[static_cast<std::size_t>(i)];
        }
        const std::size_t kk = static_cast<std::size_t>(k);
        double difference;
        if (L == 1) {
            difference = 0.0;
        } else if (k == 0) {
            difference = s[0] - s[1];
        } else if (k == L - 1) {
            difference = s[kk] - s[kk - 1];
        } else {
            difference = 2.0 * s[kk] - s[kk - 1] - s[kk + 1];
        }
        g[kk] = 2.0 * sum + 2.0 * alpha * s[kk] + 2.0 * alpha * beta * difference;
    }
}

}  // namespace

void LayerKernel::apply(std::span<const double> w, std::span<double> model) const {
    std::fill(model.begin(), model.begin() + rows_, 0.0);
    for (int k = 0; k < cols_; ++k) {
        const double wk = w[static_cast<std::size_t>(k)];
        if (wk == 0.0) continue;
        const std::span<const double> col = column(k);
        for (int i = 0; i < rows_; ++i) {
            model[static_cast<std::size_t>(i)] += col[static_cast<std::size_t>(i)] * wk;
        }
    }
}

void SolverWorkspace::reserve(int rows, int cols) {
    if (rows > rowCapacity) {
        rowCapacity = rows;
        model.assign(static_cast<std::size_t>(rows), 0.0);
        modelStep.assign(static_cast<std::size_t>(rows), 0.0);
    }
    if (cols > colCapacity) {
        colCapacity = cols;
        gradient.assign(static_cast<std::size_t>(cols), 0.0);
        direction.assign(static_cast<std::size_t>(cols), 0.0);
        start.assign(static_cast<std::size_t>(cols), 0.0);
        isFree.assign(static_cast<std::size_t>(cols), 0);
    }
}

double projectedConjugateGradient(const LayerKernel& G, std::span<const double> d,
                                  std::span<double> s, const PcgOptions& o,
                                  SolverWorkspace& work, PcgStatistics* statistics) {
    const int n = G.rows();
    const int L = G.cols();
    work.reserve(n, L);
    const std::span<double> r(work.model.data(), static_cast<std::size_t>(n));
    const std::span<double> Gp(work.modelStep.data(), static_cast<std::size_t>(n));
    const std::span<double> g(work.gradient.data(), static_cast<std::size_t>(L));
    const std::span<double> p(work.direction.data(), static_cast<std::size_t>(L));
    const std::span<char> isFree(work.isFree.data(), static_cast<std::size_t>(L));
    const bool masked = !o.mask.empty();
    auto heldAtZero = [&](std::size_t k) { return masked && !(o.mask[k] > 0.0); };

    PcgStatistics local;
    PcgStatistics& stats = statistics ? *statistics : local;
    stats = {};

    // Step 1: the start point, its misfit, objective and gradient.
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (!(s[k] > 0.0) || heldAtZero(k)) s[k] = 0.0;
    }
    auto objective = [&](double misfit) {
        return misfit + o.alpha * (sumOfSquares(s) + o.beta * roughness(s));
    };
    G.apply(s, r);
    double misfit = squaredMisfit(r, d);
    double F = objective(misfit);
    gradient(G, d, s, r, o.alpha, o.beta, g);
    std::fill(p.begin(), p.end(), 0.0);

    bool reset = true;
    int blocking = -1;          // variable that stopped the last step at its bound
    int counter = 0;            // steps since the free set last changed
    bool checkPending = false;
    int savedFree = -1;
    double gammaPrevious = 0.0;

    for (;;) {
        // Step 2: the free set and the decision between a step and a convergence check.
        double gamma = 0.0;
        int m = 0;
        for (;;) {
            bool changed = false;
            if (reset) {
                for (std::size_t k = 0; k < isFree.size(); ++k) {
                    const bool fixed = heldAtZero(k) || (s[k] <= 0.0 && g[k] >= 0.0);
                    isFree[k] = fixed ? 0 : 1;
                    if (fixed) s[k] = 0.0;
                }
                reset = false;
                changed = true;
            } else if (blocking >= 0) {
                isFree[static_cast<std::size_t>(blocking)] = 0;
                blocking = -1;
                changed = true;
            }
            counter = changed ? 1 : counter + 1;
            m = 0;
            gamma = 0.0;
            for (std::size_t k = 0; k < isFree.size(); ++k) {
                if (!isFree[k]) continue;
                ++m;
                gamma += g[k] * g[k];
            }
            if (gamma > o.gradientThreshold && counter != m + 1 && !checkPending) break;
            if (checkPending && m == savedFree) {
                stats.converged = true;
                return misfit;
            }
            checkPending = !checkPending;
            savedFree = m;
            if (!checkPending) break;
            reset = true;
        }

        // Step 3: conjugate direction on the free set (steepest descent after a change).
        const double ratio = (counter > 1 && gammaPrevious > 0.0) ? gamma / gammaPrevious : 0.0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            p[k] = isFree[k] ? ratio * p[k] + g[k] : 0.0;
        }

        // Step 4: the longest step s - lambda p that keeps every free variable >= 0.
        double maxStep = kMaxStep;
        int blocker = -1;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (!isFree[k] || !(p[k] > 0.0)) continue;
            const double t = s[k] / p[k];
            if (t <= maxStep) {
                maxStep = t;
                blocker = static_cast<int>(k);
            }
        }

        // Step 5: exact minimum of the quadratic F along -p.
        double gp = 0.0;
        for (std::size_t k = 0; k < p.size(); ++k) gp += g[k] * p[k];
        G.apply(p, Gp);
        const double curvature =
            2.0 * (sumOfSquares(Gp) + o.alpha * (sumOfSquares(p) + o.beta * roughness(p)));
        bool stopAfterStep = false;
        double lambda;
        if (gp < 0.0) {
            lambda = 0.0;
            stopAfterStep = true;
        } else if (curvature == 0.0) {
            lambda = 0.0;
        } else {
            lambda = gp / curvature;
        }
        bool hitBound = false;
        if (lambda >= maxStep) {
            lambda = maxStep;
            hitBound = blocker >= 0;
        }

        // Step 6: the step; the blocking variable lands exactly on its bound.
        for (std::size_t k = 0; k < s.size(); ++k) {
            s[k] -= lambda * p[k];
            if (s[k] < 0.0) s[k] = 0.0;
        }
        if (hitBound) {
            s[static_cast<std::size_t>(blocker)] = 0.0;
            blocking = blocker;
        }
        G.apply(s, r);
        misfit = squaredMisfit(r, d);
        const double Fnew = objective(misfit);
        gradient(G, d, s, r, o.alpha, o.beta, g);
        ++stats.iterations;

        // Step 7: stopping rules.
        if (stopAfterStep || misfit <= 0.25 * o.target || stats.iterations >= o.iterationLimit ||
            !(Fnew < F)) {
            return misfit;
        }
        F = Fnew;
        gammaPrevious = gamma;
    }
}

double solveRegularized(const LayerKernel& G, std::span<const double> d, std::span<double> w,
                        double& parameter, const RegularizedOptions& o,
                        SolverWorkspace& work) {
    const int n = G.rows();
    const int L = G.cols();
    // Scaling of the parameter to the problem: u per layer, v per degree of freedom of the
    // data (single precision as the rule was tuned with).
    const float u = L == 0 ? 1.0f : 1.0f / static_cast<float>(L);
    const float v = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
    const double ratio = static_cast<double>(u) / static_cast<double>(v);

    PcgOptions pcg;
    pcg.target = o.target;
    pcg.iterationLimit = o.iterationLimit;
    pcg.beta = 1.0 / (static_cast<double>(u) * static_cast<double>(u));
    pcg.mask = o.mask;

    auto solve = [&](double p) {
        pcg.alpha = p * ratio;
        return projectedConjugateGradient(G, d, w, pcg, work);
    };
    // Discrepancy: misfit per datum minus (target misfit + sqrt(c) x model norm)^2;
    // positive when the model fits the data worse than the rule asks.
    auto discrepancy = [&](double ssr) {
        const double uu = static_cast<double>(u), vv = static_cast<double>(v);
        const double norm = std::sqrt(uu * sumOfSquares(w) + roughness(w) / uu);
        const double allowed = std::sqrt(o.target * vv) + std::sqrt(o.c) * norm;
        return ssr * vv - allowed * allowed;
    };

    double ssr = solve(parameter);
    if (o.automatic) {
        ssr = solve(500000.0);
        if (discrepancy(ssr) >= 0.0) {
            double p = 250000.0, step = 250000.0, used = p;
            for (int i = 0; i < 20; ++i) {
                step *= 0.5;
                used = p;
                ssr = solve(p);
                const double D = discrepancy(ssr);
                if (std::fabs(D) >= 0.2) p += D > 0.0 ? -step : step;
            }
            parameter = used;
        } else {
            parameter = 500000.0;
        }
    }
    return std::sqrt(ssr);
}

double solveSingleLayer(std::span<const double> g, std::span<const double> d, double parameter,
                        double& w) {
    double sdg = 0.0, sgg = 0.0;
    for (std::size_t r = 0; r < d.size(); ++r) {
        sdg += d[r] * g[r];
        sgg += g[r] * g[r];
    }
    w = sdg / (sgg + parameter + 1.0);
    double misfit = 0.0;
    for (std::size_t r = 0; r < d.size(); ++r) {
        const double e = d[r] - g[r] * w;
        misfit += e * e;
    }
    return std::sqrt(misfit);
}

}  // namespace mrs::inversion
