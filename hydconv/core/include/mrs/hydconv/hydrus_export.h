// "HYD->Brv": every print time of a HYDRUS simulation becomes a 40-layer MRS water-content
// model and a complete synthetic sounding computed with a kernel matrix, in a folder tree that
// the inversion works through time step by time step:
//
//   F/name.bhm                      index: print time and model file of every step
//   F/name/Time_t/MRS_Mod_Time_t.mod, .inp, .01 ... .020
//   F/name/All_zud/                 collected results (filled by the comparison)
//
// The synthetic signals use the kernel as the matrix file stores it (scaled integers, 10000
// times nV per unit water content), interpolated to 20 pulse moments spaced evenly in log q
// from 20 A-ms to the largest of the matrix and integrated over each layer. Decay times are
// fixed: T2* = 200 ms, T1 = 400 ms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mrs/file_lock.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/layering.h"
#include "mrs/hydconv/result_series.h"
#include "mrs/kernel_matrix.h"
#include "mrs/record_file.h"
#include "mrs/synthetic_files.h"

namespace mrs::hyd {

inline constexpr int kExportPulseMoments = 20;
inline constexpr double kExportQminAms = 20.0;
inline constexpr double kExportT2StarMs = 200.0;
inline constexpr double kExportT1Ms = 400.0;
// Folders R/Time_i looked at by the clean-up before an export.
inline constexpr int kCleanedTimeFolders = 256;
// Record files are written only for Larmor frequencies in this range (Hz).
inline constexpr double kRecordMinHz = 100.0;
inline constexpr double kRecordMaxHz = 3000.0;

// Record timing of the synthetic soundings, from the Larmor frequency f of the matrix:
// dt = 4000 / f ms; noise 240 ms, pulse 1 40 ms, dead time 40 ms, FID1 240 ms, delay 20 ms,
// pulse 2 40 ms, FID2 240 ms, no echo; h_i rounded to the nearest integer.
struct ExportTiming {
    double dtMs = 0;
    RecordHeader header;
    double deadTimeMs = 0;  // t_d = h3 dt / 16
};
ExportTiming exportTiming(double larmorHz);

// q_k = exp(e + b k), k = 1 .. 20, from 20 A-ms to qmax.
std::array<double, kExportPulseMoments> exportPulseMoments(double qmaxAms);

// The kernel of every layer at every pulse moment: G[k][layer], real and imaginary part.
struct ExportKernel {
    int loopType = 0;
    double loopSizeM = 0;
    double larmorHz = 0;
    double qmaxAms = 0;
    std::array<double, kExportPulseMoments> q{};
    ExportTiming timing;
    std::vector<std::array<double, kMaxModelLayers>> gRe, gIm;  // [k][layer]
};

// The kernel preparation for a layering. Empty message on success; a matrix whose Larmor
// frequency or largest pulse moment is not positive is refused.
std::string prepareExportKernel(const KernelMatrix& matrix, const LayeredModel& layers,
                                ExportKernel& kernel);

// The FID1 amplitude and phase of every pulse moment over a model.
struct SyntheticSounding {
    std::array<double, kExportPulseMoments> re{}, im{};
    std::array<double, kExportPulseMoments> e0Nv{};   // |Re, Im| exp(-t_d / T2*)
    std::array<int, kExportPulseMoments> phaseDeg{};  // 0 .. 359
};
SyntheticSounding synthesize(const ExportKernel& kernel, const LayeredModel& model);
// The phase in degrees of (re, im), truncated toward zero.
int exportPhaseDeg(double re, double im);

// File texts of one print time.
std::string formatExportModel(const ExportKernel& kernel, const LayeredModel& model,
                              ModelVersion version);
std::string formatExportSounding(const ExportKernel& kernel, const SyntheticSounding& sounding,
                                 ModelVersion version, const WritingTime& when);

// The random draws of the record noise: A (r - 5000) 2e-4, r uniform in 0 .. 9999.
class ExportNoise {
public:
    ExportNoise(std::uint32_t seed, int printTime);
    double draw(double amplitudeNv) {
        const auto r = static_cast<int>(generator_() % 10000u);
        return amplitudeNv * (r - 5000) * 2e-4;
    }

private:
    std::mt19937 generator_;
};

// Record k (0-based) of a sounding: h0 sample lines with noise, pulse currents, FID1 and FID2.
SyntheticRecord makeExportRecord(const ExportKernel& kernel, const SyntheticSounding& sounding,
                                 int k, double noiseNv, ExportNoise& noise);
bool writesRecords(const ExportKernel& kernel);

// The tree R is replaced as a whole: the new tree is built beside it, in F/.name.export-next,
// and swapped with it at the end, so that an export that is killed or stopped by a full disk
// leaves the previous export as it was. Of the previous tree only the export's own files go:
// the files directly inside every real Time_N folder (whatever N, listed by the index or not)
// and the "*.qov" files of All_zud. Everything else (sub-folders, notes, the comparison's
// Brevant_to_Surfer tables, links, which are never followed) is carried into the new tree.
// What goes is moved aside whole, as F/.name.export-gone-PID-N, and removed by a process of
// its own (removeTreeDetached): the export does not wait for it. One whose remover was
// killed is removed by the next export.
std::string exportStagingPath(const std::string& root);
// The lock file of the exports to one index, F/.name.export-lock, there while an export
// runs: a second export started meanwhile is refused before it touches anything. Runs that
// read or invert the tree take it shared (FileLock::Mode::Shared): an export is refused while
// they run, and they are refused while an export runs.
std::string exportLockPath(const std::string& root);
// Holds the tree of the index F/name.bhm as the runs that read or invert it do (the export
// lock, shared) until the lock ends. Nullopt while an export runs (*busy true, problem "an
// export to F/name.bhm is running"; the run stands back) or when the lock cannot be taken
// (a folder that does not exist or cannot be written: problem is the reason, and the run
// goes on without it, as nothing can export there either).
std::optional<FileLock> holdExportTree(const std::string& indexPath, std::string& problem,
                                       bool* busy = nullptr);
// Finishes or undoes what an interrupted export to the index F/name.bhm left beside its tree:
// a half-built new tree is removed, a previous tree that was not yet put back or retired is
// put back or retired, temporaries of the index are removed. Called at the start of every
// export; a warning names what could not be carried over.
void recoverInterruptedExport(const std::string& indexPath, std::vector<std::string>& warnings);
// True when R exists and holds anything (the export then asks before cleaning it).
bool exportTreeHoldsData(const std::string& root);

struct ExportRequest {
    std::string indexPath;  // F/name.bhm
    ModelVersion version = ModelVersion::V66;
    double noiseNv = 0;
    std::uint32_t seed = 0;
    WritingTime when;       // date and time of the sounding files
    // Asked before an existing tree is cleaned; false cancels the export.
    std::function<bool()> confirm;
    // Called after each print time (done = 1 .. T), one call at a time.
    std::function<void(int done, int total)> progress;
    // Worker threads writing the time steps (0: one per core). The files do not depend on it.
    int threads = 0;
};

struct ExportResult {
    Outcome outcome;
    bool cancelled = false;
    int printTimes = 0;
    int filesWritten = 0;
    std::vector<std::string> skipped;  // files that could not be created, with the reason
    std::vector<std::string> warnings; // e.g. a profile too shallow for any model layer
};

// The whole export: checks, kernel preparation, the new tree, the swap and the index file
// (written after the swap; when it cannot be written, the previous tree is put back). The
// swap happens only when every file of the new tree was written (a full disk leaves the
// previous tree and index as they were, and the outcome names the first file that failed);
// a second export of the same index while one runs is refused. Refused
// before anything is written: an index path without ".bhm", a Time_t or All_zud folder (or
// the tree itself) that is a symbolic link.
ExportResult exportToMrs(const HydrusRun& run, const KernelMatrix& matrix,
                         const ExportRequest& request);

}  // namespace mrs::hyd
