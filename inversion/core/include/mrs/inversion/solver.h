// Regularised non-negative least squares for the MRS inversion.
//
// The sounding gives n amplitudes d (nV, one per pulse moment) and the layer kernel G
// (n x L, nV per unit water content of each layer). The water content w >= 0 minimises
//   F(w) = |G w - d|^2 + alpha (sum w_k^2 + beta sum_{k>=2} (w_k - w_{k-1})^2),
// a Tikhonov functional with a damping and a smoothing term. The minimum is found by a
// projected (active-set) conjugate-gradient method: variables at the bound with a gradient
// pointing outwards are fixed at 0, conjugate-gradient steps run on the free ones, and a
// step that reaches the bound fixes the variable that blocks it. After m + 1 steps on m free
// variables (where conjugate gradients on a quadratic have converged) or when the gradient
// norm falls below the threshold, the free set is rebuilt; an unchanged free set ends the
// solve.
//
// solveRegularized scales the regularisation parameter to the problem size and can choose
// it by a discrepancy rule: the misfit per datum should match the target misfit plus a
// multiple of the model norm (bisection over 20 halvings from 250000).
//
// Every routine works on a SolverWorkspace allocated once for the largest problem, so that
// the hundreds of small solves of one inversion allocate nothing.
#pragma once

#include <span>
#include <vector>

namespace mrs::inversion {

// Largest problem of an inversion: 40 pulse moments and 40 layers.
inline constexpr int kMaxRecords = 40;
inline constexpr int kMaxLayers = 40;

// n x L matrix stored column by column (column k holds G(0..n-1, k)).
class LayerKernel {
public:
    LayerKernel() = default;
    LayerKernel(int rows, int cols)
        : rows_(rows), cols_(cols), a_(static_cast<std::size_t>(rows * cols), 0.0) {}
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    double& at(int r, int k) { return a_[index(r, k)]; }
    double at(int r, int k) const { return a_[index(r, k)]; }
    std::span<const double> column(int k) const {
        return {a_.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(rows_),
                static_cast<std::size_t>(rows_)};
    }
    // model = G w
    void apply(std::span<const double> w, std::span<double> model) const;

private:
    std::size_t index(int r, int k) const {
        return static_cast<std::size_t>(k) * static_cast<std::size_t>(rows_) +
               static_cast<std::size_t>(r);
    }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<double> a_;
};

// Scratch arrays of the solver, sized once for n data and L unknowns.
class SolverWorkspace {
public:
    explicit SolverWorkspace(int maxRows = kMaxRecords, int maxCols = kMaxLayers) {
        reserve(maxRows, maxCols);
    }
    // Grows the arrays when a larger problem comes (never during a solve).
    void reserve(int rows, int cols);

    std::vector<double> model, gradient, direction, modelStep, start;
    std::vector<char> isFree;
    int rowCapacity = 0, colCapacity = 0;
};

struct PcgOptions {
    double target = 0.0;             // stop once the squared misfit is <= 0.25 target
    double gradientThreshold = 1.0;  // squared gradient norm of the free set that counts as 0
    int iterationLimit = 40;         // conjugate-gradient steps
    double alpha = 0.0;              // regularisation weight
    double beta = 0.0;               // weight of the smoothing term relative to damping
    // Mask mode: variables whose mask value is <= 0 are held at 0.
    std::span<const double> mask;
};

struct PcgStatistics {
    int iterations = 0;
    bool converged = false;          // ended by the free-set check, not by a limit
};

// Minimises F(s) from the start point s (in/out; negative entries and masked ones start at
// 0). G is n x L with n = d.size(), L = s.size(). Returns the squared misfit |G s - d|^2 of
// the solution.
double projectedConjugateGradient(const LayerKernel& G, std::span<const double> d,
                                  std::span<double> s, const PcgOptions& options,
                                  SolverWorkspace& work, PcgStatistics* statistics = nullptr);

struct RegularizedOptions {
    double target = 0.0;             // squared misfit the data should reach (nV^2)
    double c = 15.0;                 // weight of the model norm in the discrepancy rule
    int iterationLimit = 40;
    bool automatic = false;          // choose the parameter by the discrepancy rule
    std::span<const double> mask;    // as in PcgOptions
};

// Solves with alpha = parameter * (n - 1) / L and beta = L^2 from the start w (in/out).
// In automatic mode the parameter (in/out) is searched as described above; the parameter
// and the w of the last solve are returned. Returns sqrt(|G w - d|^2).
double solveRegularized(const LayerKernel& G, std::span<const double> d, std::span<double> w,
                        double& parameter, const RegularizedOptions& options,
                        SolverWorkspace& work);

// One layer: w = sum d g / (sum g^2 + parameter + 1). Returns sqrt(sum (d - g w)^2).
double solveSingleLayer(std::span<const double> g, std::span<const double> d, double parameter,
                        double& w);

}  // namespace mrs::inversion
