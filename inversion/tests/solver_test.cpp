#include "mrs/inversion/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "synthetic_records.h"

namespace mrs::inversion {
namespace {

using Matrix = std::vector<std::vector<long double>>;  // rows

// Least squares on the columns in `passive` by the normal equations, in long double.
std::vector<long double> leastSquares(const Matrix& A, const std::vector<long double>& b,
                                      const std::vector<int>& passive, std::size_t L) {
    const std::size_t m = passive.size();
    std::vector<std::vector<long double>> N(m, std::vector<long double>(m + 1, 0.0L));
    for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t c = 0; c < m; ++c) {
            for (std::size_t i = 0; i < A.size(); ++i) {
                N[a][c] += A[i][static_cast<std::size_t>(passive[a])] *
                           A[i][static_cast<std::size_t>(passive[c])];
            }
        }
        for (std::size_t i = 0; i < A.size(); ++i) {
            N[a][m] += A[i][static_cast<std::size_t>(passive[a])] * b[i];
        }
    }
    for (std::size_t c = 0; c < m; ++c) {  // Gauss-Jordan with partial pivoting
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r) {
            if (std::fabs(N[r][c]) > std::fabs(N[pivot][c])) pivot = r;
        }
        std::swap(N[c], N[pivot]);
        for (std::size_t r = 0; r < m; ++r) {
            if (r == c) continue;
            const long double f = N[r][c] / N[c][c];
            for (std::size_t k = c; k <= m; ++k) N[r][k] -= f * N[c][k];
        }
    }
    std::vector<long double> x(L, 0.0L);
    for (std::size_t a = 0; a < m; ++a) x[static_cast<std::size_t>(passive[a])] = N[a][m] / N[a][a];
    return x;
}

// Lawson and Hanson's active-set NNLS (Solving Least Squares Problems, 1974, ch. 23) on
// min |A x - b|, x >= 0: the independent truth for the conjugate-gradient solver.
std::vector<long double> lawsonHanson(const Matrix& A, const std::vector<long double>& b,
                                      std::size_t L) {
    std::vector<long double> x(L, 0.0L);
    std::vector<char> inP(L, 0);
    for (int outer = 0; outer < 1000; ++outer) {
        std::vector<long double> residual(b);
        for (std::size_t i = 0; i < A.size(); ++i) {
            for (std::size_t k = 0; k < L; ++k) residual[i] -= A[i][k] * x[k];
        }
        long double best = 0.0L;
        std::size_t enter = L;
        long double scale = 0.0L;
        for (std::size_t k = 0; k < L; ++k) {
            long double wk = 0.0L;
            for (std::size_t i = 0; i < A.size(); ++i) wk += A[i][k] * residual[i];
            scale = std::max(scale, std::fabs(wk));
            if (!inP[k] && wk > best) {
                best = wk;
                enter = k;
            }
        }
        if (enter == L || best <= 1e-13L * (scale + 1.0L)) break;
        inP[enter] = 1;
        for (int inner = 0; inner < 1000; ++inner) {
            std::vector<int> passive;
            for (std::size_t k = 0; k < L; ++k) {
                if (inP[k]) passive.push_back(static_cast<int>(k));
            }
            std::vector<long double> z = leastSquares(A, b, passive, L);
            bool feasible = true;
            for (int k : passive) feasible = feasible && z[static_cast<std::size_t>(k)] > 0.0L;
            if (feasible) {
                x = z;
                break;
            }
            long double alpha = 1.0L;
            for (int k : passive) {
                const std::size_t kk = static_cast<std::size_t>(k);
                if (z[kk] <= 0.0L) alpha = std::min(alpha, x[kk] / (x[kk] - z[kk]));
            }
            for (std::size_t k = 0; k < L; ++k) {
                x[k] += alpha * (z[k] - x[k]);
                if (inP[k] && x[k] <= 1e-18L) {
                    inP[k] = 0;
                    x[k] = 0.0L;
                }
            }
        }
    }
    return x;
}

struct Problem {
    LayerKernel G;
    std::vector<double> d;
};

// G with entries in [0, 500) nV per unit water content and d = G w_true + noise, w_true
// sparse, so that the bound is active at the solution.
Problem randomProblem(int n, int L, std::uint64_t seed, double noiseNv) {
    mrs::testing::Uniform u(seed);
    Problem p{LayerKernel(n, L), std::vector<double>(static_cast<std::size_t>(n), 0.0)};
    for (int k = 0; k < L; ++k) {
        for (int r = 0; r < n; ++r) p.G.at(r, k) = 250.0 * (u.next() + 1.0);
    }
    std::vector<double> w(static_cast<std::size_t>(L));
    for (double& v : w) v = u.next() > 0.3 ? 0.0 : 0.2 * (u.next() + 1.0);
    p.G.apply(w, p.d);
    for (double& v : p.d) v += noiseNv * u.next();
    return p;
}

// F(s) = |G s - d|^2 + alpha (sum s^2 + beta sum (s_k - s_{k-1})^2), in long double.
long double objective(const Problem& p, const std::vector<double>& s, double alpha, double beta) {
    long double F = 0.0L;
    for (int r = 0; r < p.G.rows(); ++r) {
        long double e = -static_cast<long double>(p.d[static_cast<std::size_t>(r)]);
        for (int k = 0; k < p.G.cols(); ++k) e += p.G.at(r, k) * s[static_cast<std::size_t>(k)];
        F += e * e;
    }
    long double penalty = 0.0L;
    for (std::size_t k = 0; k < s.size(); ++k) {
        penalty += static_cast<long double>(s[k]) * s[k];
        if (k > 0) penalty += beta * static_cast<long double>(s[k] - s[k - 1]) * (s[k] - s[k - 1]);
    }
    return F + alpha * penalty;
}

// The same functional as one least-squares problem: [G; sqrt(alpha) I; sqrt(alpha beta) D].
std::vector<double> bruteForce(const Problem& p, double alpha, double beta) {
    const std::size_t L = static_cast<std::size_t>(p.G.cols());
    Matrix A;
    std::vector<long double> b;
    for (int r = 0; r < p.G.rows(); ++r) {
        std::vector<long double> row(L);
        for (std::size_t k = 0; k < L; ++k) row[k] = p.G.at(r, static_cast<int>(k));
        A.push_back(row);
        b.push_back(p.d[static_cast<std::size_t>(r)]);
    }
    if (alpha > 0) {
        for (std::size_t k = 0; k < L; ++k) {
            std::vector<long double> row(L, 0.0L);
            row[k] = std::sqrt(static_cast<long double>(alpha));
            A.push_back(row);
            b.push_back(0.0L);
        }
        for (std::size_t k = 1; k < L; ++k) {
            std::vector<long double> row(L, 0.0L);
            row[k] = std::sqrt(static_cast<long double>(alpha) * beta);
            row[k - 1] = -row[k];
            A.push_back(row);
            b.push_back(0.0L);
        }
    }
    const std::vector<long double> x = lawsonHanson(A, b, L);
    return std::vector<double>(x.begin(), x.end());
}

struct Case {
    int n, L;
    double alpha, beta;
};

// The solver against Lawson-Hanson on random problems of the sizes of an inversion, with
// and without regularisation. The conjugate-gradient solve stops when the squared gradient
// norm of the free set is below 1 (nV^2 per unit water content squared) or after m + 1 steps
// on an unchanged free set; from a zero start and with room for 400 steps its objective then
// exceeds the optimum by at most 1e-8 of F(0) = |d|^2 (1e-9 measured), and every w is >= 0.
// (F(0) rather than the optimum scales the gap: with more layers than data and no
// regularisation the optimum is 0.)
TEST(ProjectedConjugateGradient, ReachesTheNonNegativeOptimum) {
    const Case cases[] = {
        {10, 5, 0.0, 0.0},   {20, 20, 0.0, 0.0},  {40, 12, 0.0, 0.0},   {12, 30, 0.0, 0.0},
        {40, 40, 0.0, 0.0},  {10, 5, 50.0, 25.0}, {24, 24, 1e3, 576.0}, {40, 40, 10.0, 1600.0},
        {30, 8, 1e4, 64.0},  {15, 40, 1.0, 1600.0},
    };
    SolverWorkspace work;
    double worst = 0.0;
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            const Problem p = randomProblem(c.n, c.L, seed * 977 + static_cast<std::uint64_t>(c.n),
                                            30.0);
            std::vector<double> w(static_cast<std::size_t>(c.L), 0.0);
            PcgOptions o;
            o.alpha = c.alpha;
            o.beta = c.beta;
            o.iterationLimit = 400;
            PcgStatistics stats;
            const double misfit = projectedConjugateGradient(p.G, p.d, w, o, work, &stats);
            for (double v : w) ASSERT_GE(v, 0.0);
            const long double F = objective(p, w, c.alpha, c.beta);
            const long double Fbest = objective(p, bruteForce(p, c.alpha, c.beta), c.alpha, c.beta);
            const long double F0 = objective(p, std::vector<double>(w.size(), 0.0), 0, 0);
            const double gap = static_cast<double>((F - Fbest) / F0);
            worst = std::max(worst, gap);
            EXPECT_LE(gap, 1e-8) << "n " << c.n << " L " << c.L << " alpha " << c.alpha
                                 << " seed " << seed << " iterations " << stats.iterations;
            EXPECT_GE(gap, -1e-12);
            // The returned value is the squared misfit of the returned w.
            EXPECT_NEAR(misfit, static_cast<double>(objective(p, w, 0.0, 0.0)),
                        1e-12 * static_cast<double>(F0));
        }
    }
    RecordProperty("worst_relative_gap", std::to_string(worst));
    std::printf("worst (F - F_opt) / F(0) = %.3g\n", worst);
}

// With the inversion's limit of 40 steps the solve is close but not always converged: the
// objective stays within 0.1 % of the optimum on these problems (3e-5 measured).
TEST(ProjectedConjugateGradient, FortyStepsComeClose) {
    SolverWorkspace work;
    double worst = 0.0;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const Problem p = randomProblem(40, 40, seed, 30.0);
        std::vector<double> w(40, 0.0);
        PcgOptions o;
        o.alpha = 100.0;
        o.beta = 1600.0;
        projectedConjugateGradient(p.G, p.d, w, o, work);
        const long double F = objective(p, w, o.alpha, o.beta);
        const long double Fbest = objective(p, bruteForce(p, o.alpha, o.beta), o.alpha, o.beta);
        const double gap = static_cast<double>((F - Fbest) / Fbest);
        worst = std::max(worst, gap);
        EXPECT_LE(gap, 1e-3) << "seed " << seed;
    }
    std::printf("worst (F - F_opt) / F_opt after 40 steps = %.3g\n", worst);
}

TEST(ProjectedConjugateGradient, StopsAtTheTargetMisfitAndHonoursTheMask) {
    SolverWorkspace work;
    const Problem p = randomProblem(20, 10, 3, 0.0);
    std::vector<double> w(10, 0.0);
    PcgOptions o;
    o.target = 1e6;  // 0.25 target = 250000 nV^2: reached after a few steps
    o.iterationLimit = 400;
    PcgStatistics stats;
    const double misfit = projectedConjugateGradient(p.G, p.d, w, o, work, &stats);
    EXPECT_LE(misfit, 0.25 * o.target);
    EXPECT_FALSE(stats.converged);

    // Mask mode: layers whose mask is <= 0 stay at 0 even from a positive start.
    std::vector<double> mask(10, 1.0);
    mask[2] = 0.0;
    mask[7] = -1.0;
    std::vector<double> s(10, 0.5);
    o.target = 0.0;
    o.mask = mask;
    projectedConjugateGradient(p.G, p.d, s, o, work);
    EXPECT_EQ(s[2], 0.0);
    EXPECT_EQ(s[7], 0.0);
    for (double v : s) EXPECT_GE(v, 0.0);
}

double discrepancy(const LayerKernel& G, std::span<const double> d, std::span<const double> w,
                   double target) {
    const double u = 1.0f / static_cast<float>(G.cols());
    const double v = 1.0f / static_cast<float>(G.rows() - 1);
    std::vector<double> model(d.size());
    G.apply(w, model);
    double ssr = 0, sw = 0, rough = 0;
    for (std::size_t i = 0; i < d.size(); ++i) ssr += (model[i] - d[i]) * (model[i] - d[i]);
    for (std::size_t k = 0; k < w.size(); ++k) {
        sw += w[k] * w[k];
        if (k > 0) rough += (w[k] - w[k - 1]) * (w[k] - w[k - 1]);
    }
    const double allowed = std::sqrt(target * v) + std::sqrt(15.0) * std::sqrt(u * sw + rough / u);
    return ssr * v - allowed * allowed;
}

// The automatic search brackets the parameter at which the misfit per datum equals the
// allowed discrepancy: the rule's value changes sign within the last steps of the search.
TEST(SolveRegularized, AutomaticParameterMeetsTheDiscrepancyRule) {
    SolverWorkspace work;
    const Problem p = randomProblem(24, 12, 11, 40.0);
    std::vector<double> w(12, 0.0);
    double parameter = 1.0;
    RegularizedOptions o;
    const double rmsAtOne = solveRegularized(p.G, p.d, w, parameter, o, work);
    o.target = rmsAtOne * rmsAtOne;
    o.automatic = true;
    parameter = 10.0;
    solveRegularized(p.G, p.d, w, parameter, o, work);
    ASSERT_GT(parameter, 0.0);
    ASSERT_LT(parameter, 500000.0);
    // Fixed solves just below and above the chosen value fall on either side of the rule
    // (the last step of the search is 250000 / 2^20 = 0.24).
    auto dAt = [&](double q) {
        std::vector<double> s(12, 0.0);
        RegularizedOptions fixed;
        fixed.target = o.target;
        fixed.iterationLimit = 400;
        solveRegularized(p.G, p.d, s, q, fixed, work);
        return discrepancy(p.G, p.d, s, o.target);
    };
    EXPECT_LT(dAt(parameter * 0.8), 0.0);
    EXPECT_GT(dAt(parameter * 1.25), 0.0);
}

TEST(SolveRegularized, SingleLayerFormula) {
    const std::vector<double> g = {100, 200, 300};
    const std::vector<double> d = {30, 60, 90};
    double w = 0;
    const double misfit = solveSingleLayer(g, d, 10.0, w);
    EXPECT_DOUBLE_EQ(w, 42000.0 / (140000.0 + 11.0));
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += (d[i] - g[i] * w) * (d[i] - g[i] * w);
    EXPECT_DOUBLE_EQ(misfit, std::sqrt(sum));
}

}  // namespace
}  // namespace mrs::inversion
