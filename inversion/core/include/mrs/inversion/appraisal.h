// How far the data constrain an inverted profile: bootstrap bands and the depth of
// investigation.
//
// Appraisal by re-inversion. The inverted model (water content, T2* and T1 per layer) is
// taken as the truth of N synthetic soundings; each is processed the way the measured one was
// and inverted with the same settings, and the spread of the N profiles is the uncertainty of
// the measured one. Two ways of making the noise of a synthetic sounding:
// - parametric bootstrap: per record, complex Gaussian noise at the record's measured noise
//   level (the mean modulus of its filtered noise record) is added to the model's FID1 and
//   FID2 envelopes before the same filter, frequency and phase estimate and decay fit as in
//   the processing, so the noise has the correlation that the filter gives it;
// - residual resampling: per record, the fit's own residuals (processed FID1 minus fitted
//   decay) are resampled in circular blocks of ceil(sqrt(P)) samples (P the fitted samples),
//   which keeps their correlation in time, and added to the filtered model decay.
// Per layer the median and the 5 % and 95 % points of the N values are reported (linear
// interpolation between order statistics), for the dead-time corrected water content (the
// value the water-content graph draws), T2*, T1, permeability and transmissivity, and for
// the water column from the surface to the layer's bottom.
//
// Depth of investigation (Christiansen and Auken 2012, "A global measure for depth of
// investigation", Geophysics 77(4), WB171-WB177): the kernel's sensitivity to the water
// content of thin slabs, weighted by each record's e0 error, summed over the records and
// cumulated from the bottom of the kernel upwards. The depth of investigation is the depth
// at which a water content of kDoiReferenceWater in everything below it would change the data
// by one standard error on average over the records: C(z) w_ref / n = 1. The e0 error of a
// record is the standard deviation of its e0 over the synthetic soundings.
//
// The runs are spread over threads; each run draws from its own random stream (seed, run),
// so the result does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mrs/appraisal_file.h"
#include "mrs/inversion/inversion.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/kernel_matrix.h"

namespace mrs::inversion {

enum class AppraisalMethod { ParametricBootstrap, ResidualResampling };

// How the band is made from the runs (see docs/appraisal.md):
// - Percentile: the 5 % and 95 % points of the runs' values;
// - Basic: of 2 x(estimate) - x(run), the estimate's error taken to be distributed as the
//   runs' error about the estimate (corrects the bias to first order);
// - DoubleBootstrap: every run also inverts one synthetic sounding of its own profile, so
//   that the error of the bias-corrected estimate itself (larger than the plain one's, and
//   with the bias left after the correction) is drawn: twice the inversions.
enum class AppraisalBand { Percentile, Basic, DoubleBootstrap };

// Water fraction of the depth-of-investigation threshold: 1 % by volume.
inline constexpr double kDoiReferenceWater = 0.01;

struct AppraisalOptions {
    int runs = 100;                  // synthetic soundings; 0 appraises nothing
    std::uint64_t seed = 1;
    AppraisalMethod method = AppraisalMethod::ParametricBootstrap;
    int threads = 0;                 // 0: every core
    ProcessingParameters processing; // the filter and notch the measured records went through
    double cp = 7e-9;                // permeability constant of the run
    AppraisalBand band = AppraisalBand::DoubleBootstrap;
};

// Median and the 5 % / 95 % points of the values of the runs.
struct Band {
    double median = 0, p05 = 0, p95 = 0;
};

struct LayerAppraisal {
    double topM = 0, bottomM = 0;
    Band waterPercent;               // dead-time corrected water content, %
    Band t2StarMs, t1Ms;
    Band permeability, transmissivity;
    Band waterColumnM;               // water from the surface to the bottom of the layer, m
};

struct Appraisal {
    AppraisalMethod method = AppraisalMethod::ParametricBootstrap;
    std::uint64_t seed = 1;
    int runs = 0;                    // asked for
    int runsUsed = 0;                // synthetic inversions that ended without error
    double depthOfInvestigationM = 0;
    std::vector<LayerAppraisal> layers;
    std::vector<double> e0ErrorNv;   // per record in q1 order: spread of the synthetic e0
};

struct AppraisalOutcome {
    int errorCode = 0;               // that of the measured inversion when it failed
    std::string detail;
    Appraisal appraisal;
};

// Called on the caller's thread with the runs finished so far.
using AppraisalProgressFn = std::function<void(int done, int total)>;

// Appraises the inversion `inverted` of the sounding `measured` (in ascending q1, as
// processSounding leaves it) made with `settings` against `matrix`.
AppraisalOutcome appraiseInversion(const Sounding& measured, const KernelMatrix& matrix,
                                   const InversionSettings& settings,
                                   const InversionResult& inverted,
                                   const AppraisalOptions& options,
                                   const AppraisalProgressFn& progress = {});

// The depth of investigation for records with pulse moments q (A ms) and e0 errors sigma
// (nV), see above; records with an error that is not positive are left out. D when even the
// deepest slab is resolved, 0 when nothing is.
double depthOfInvestigationM(const KernelMatrix& matrix, std::span<const double> q,
                             std::span<const double> sigmaNv,
                             double referenceWater = kDoiReferenceWater);

// The value at fraction p (0..1) of the values, linear between order statistics (the values
// are sorted in place); 0 for no values.
double percentile(std::vector<double>& values, double p);

// The appraisal as a table for the report: runs, depth of investigation, per layer the
// water content, T2* and T1 with their bands, and the water column.
std::vector<std::string> appraisalTableLines(const Appraisal& appraisal);

// The appraisal file of a run: its name beside the results and its content.
std::string appraisalPath(const std::string& basePath);  // B_appraisal.txt
AppraisalFile appraisalFileOf(const Appraisal& appraisal);

// The appraisal as part of a run.
struct RunAppraisal {
    AppraisalOutcome outcome;
    std::vector<std::string> fileErrors;  // the appraisal file could not be written
    bool written = false;
};

// The permeability constant of a run's parameters (7e-9 when automatic).
double permeabilityConstantOf(const RunParameters& p);

// The extension of runInversion that appraises the inversion before the run's files are
// switched: with options.runs > 0 B_appraisal.txt is added to the run's set, so that it is
// switched with the results it describes or not at all (the processing and permeability
// constant are those of the run). *out gets the outcome.
RunExtension appraisalStep(AppraisalOptions options, AppraisalProgressFn progress,
                           RunAppraisal* out);

// runInversion with appraisalStep: the run and its appraisal as one set. appraisal->written
// is true when the set with the appraisal is in place. With options.runs 0 the run is that
// of runInversion (an earlier appraisal goes).
ErrorCode runAppraisedInversion(RunParameters& p, const AppraisalOptions& options,
                                RunReport* report = nullptr, RunAppraisal* appraisal = nullptr,
                                const ProgressFn& progress = {},
                                const AppraisalProgressFn& appraisalProgress = {},
                                WriteOptions writes = {});

// Appraisal of a run of runInversion that has finished (parameters as the run left them):
// the matrix is read again, the runs are made and B_appraisal.txt joins the run's set of
// files (its manifest names it). Not written (fileErrors) when the results beside it are no
// longer those of report: another run has replaced them since.
RunAppraisal appraiseRun(const RunParameters& parameters, const RunReport& report,
                         AppraisalOptions options, const AppraisalProgressFn& progress = {});

}  // namespace mrs::inversion
