#include "mrs/hydconv/hydrus_export.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "mrs/file_io.h"
#include "mrs/file_lock.h"
#include "mrs/model_file.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

namespace fs = std::filesystem;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string toLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

int nearestInt(double x) { return truncToInt(std::floor(x + 0.5)); }

// Scaled kernel values of one depth interpolated to pulse moment q: the grid moment among
// Q_2 .. Q_99 nearest to q (the first on ties), then linearly towards q's side.
void interpolateInQ(const KernelMatrix& m, double q, std::array<double, kKernelGridSize>& re,
                    std::array<double, kKernelGridSize>& im) {
    const auto& Q = m.pulseMomentsAms;
    int j = 1;
    for (int i = 2; i <= 98; ++i) {
        if (std::fabs(q - Q[at(i)]) < std::fabs(q - Q[at(j)])) j = i;
    }
    int lo = j, hi = j;
    if (q > Q[at(j)]) hi = j + 1;
    if (q < Q[at(j)]) lo = j - 1;
    const double span = Q[at(hi)] - Q[at(lo)];
    const double w = (lo == hi || span == 0) ? 0.0 : (q - Q[at(lo)]) / span;
    for (int d = 0; d < kKernelGridSize; ++d) {
        const double rl = m.re[at(KernelMatrix::index(d, lo))];
        const double rh = m.re[at(KernelMatrix::index(d, hi))];
        const double il = m.im[at(KernelMatrix::index(d, lo))];
        const double ih = m.im[at(KernelMatrix::index(d, hi))];
        re[at(d)] = rl + (rh - rl) * w;
        im[at(d)] = il + (ih - il) * w;
    }
}

// Trapezoidal integral over a layer from a to b (dm) of values on the depth nodes t (dm):
// the grid nodes from the last one not deeper than a to the first one not shallower than b,
// the two ends moved to a and b with linearly interpolated values.
double integrateLayer(const std::array<double, kKernelGridSize>& t,
                      const std::array<double, kKernelGridSize>& k, double a, double b) {
    auto firstAtOrBelow = [&](double z, int fallback) {
        for (int i = 1; i < kKernelGridSize; ++i) {
            if (t[at(i)] >= z) return i - 1;
        }
        return fallback;
    };
    const int f = firstAtOrBelow(a, 0);
    const int e = firstAtOrBelow(b, kKernelGridSize - 2);
    auto valueAt = [&](int i, double z) {
        const double span = t[at(i + 1)] - t[at(i)];
        if (span == 0) return k[at(i)];
        return k[at(i)] + (k[at(i + 1)] - k[at(i)]) * (z - t[at(i)]) / span;
    };
    double sum = 0;
    for (int i = f; i <= e; ++i) {
        const double z0 = i == f ? a : t[at(i)];
        const double k0 = i == f ? valueAt(f, a) : k[at(i)];
        const double z1 = i == e ? b : t[at(i + 1)];
        const double k1 = i == e ? valueAt(e, b) : k[at(i + 1)];
        sum += (k0 + k1) * (z1 - z0) * 0.005;
    }
    return sum;
}

std::string modelName(int t) { return "MRS_Mod_Time_" + std::to_string(t) + ".mod"; }

}  // namespace

ExportTiming exportTiming(double larmorHz) {
    ExportTiming timing;
    timing.dtMs = 4000.0 / larmorHz;
    const double dt = timing.dtMs;
    const double values[11] = {240 / dt,      14 * 16 / dt, 40 / dt, 40 * 16 / dt,
                               240 / dt,      20 * 16 / dt, 40 / dt, 40 * 16 / dt,
                               240 / dt,      0,            0};
    for (std::size_t i = 0; i < 11; ++i) timing.header[i] = nearestInt(values[i]);
    timing.deadTimeMs = timing.header[3] * dt / 16;
    return timing;
}

std::array<double, kExportPulseMoments> exportPulseMoments(double qmaxAms) {
    const int n = kExportPulseMoments;
    const double b = (std::log(kExportQminAms) - std::log(qmaxAms)) / (1 - n);
    const double e = std::log(qmaxAms) - n * b;
    std::array<double, kExportPulseMoments> q{};
    for (int k = 1; k <= n; ++k) q[at(k - 1)] = std::exp(e + b * k);
    return q;
}

std::string prepareExportKernel(const KernelMatrix& matrix, const LayeredModel& layers,
                                ExportKernel& kernel) {
    if (!(matrix.larmorHz > 0)) return "The Larmor frequency of the kernel matrix must be positive";
    if (!(matrix.qmaxAms() > 0)) {
        return "The largest pulse moment of the kernel matrix must be positive";
    }
    kernel.loopType = matrix.loopType;
    kernel.loopSizeM = matrix.loopSizeM;
    kernel.larmorHz = matrix.larmorHz;
    kernel.qmaxAms = matrix.qmaxAms();
    kernel.q = exportPulseMoments(kernel.qmaxAms);
    kernel.timing = exportTiming(matrix.larmorHz);
    std::array<double, kKernelGridSize> t{};
    for (int d = 0; d < kKernelGridSize; ++d) t[at(d)] = matrix.depthsM[at(d)] * 10;  // dm
    kernel.gRe.assign(kExportPulseMoments, {});
    kernel.gIm.assign(kExportPulseMoments, {});
    std::array<double, kKernelGridSize> re{}, im{};
    for (int k = 0; k < kExportPulseMoments; ++k) {
        interpolateInQ(matrix, kernel.q[at(k)], re, im);
        for (int l = 0; l < layers.count; ++l) {
            const double a = layers.topM[at(l)] * 10, b = layers.bottomM[at(l)] * 10;
            kernel.gRe[at(k)][at(l)] = integrateLayer(t, re, a, b);
            kernel.gIm[at(k)][at(l)] = integrateLayer(t, im, a, b);
        }
    }
    return {};
}

int exportPhaseDeg(double re, double im) {
    constexpr double pi = 3.14159265;
    double u = re == 0 ? pi / 2 : std::atan(std::fabs(im) / std::fabs(re));
    // Quadrants II, III and IV of (re, im).
    if (re < 0 && im >= 0) {
        u = pi - u;
    } else if (re <= 0 && im < 0) {
        u = pi + u;
    } else if (re >= 0 && im < 0) {
        u = 2 * pi - u;
    }
    return truncToInt(180 * u / pi);
}

SyntheticSounding synthesize(const ExportKernel& kernel, const LayeredModel& model) {
    SyntheticSounding s;
    const double decay = std::exp(-kernel.timing.deadTimeMs / kExportT2StarMs);
    for (int k = 0; k < kExportPulseMoments; ++k) {
        double re = 0, im = 0;
        for (int l = 0; l < model.count; ++l) {
            re += kernel.gRe[at(k)][at(l)] * model.water[at(l)];
            im += kernel.gIm[at(k)][at(l)] * model.water[at(l)];
        }
        s.re[at(k)] = re;
        s.im[at(k)] = im;
        s.e0Nv[at(k)] = std::sqrt(re * re + im * im) * decay;
        s.phaseDeg[at(k)] = exportPhaseDeg(re, im);
    }
    return s;
}

std::string formatExportModel(const ExportKernel& kernel, const LayeredModel& model,
                              ModelVersion version) {
    ModelFile file;
    file.layout = version == ModelVersion::V12 ? ModelLayout::Converter : ModelLayout::Modelling;
    file.timing.ms = {240, 40, 240, 20, 40, 240, 0, 0};
    file.header = kernel.timing.header;
    file.noiseOptions.v = {0, 0, 0, 0, 0, 0, 0, 0};
    file.pulseCount = kExportPulseMoments;
    file.qminAms = kExportQminAms;
    file.qmaxAms = kernel.qmaxAms;
    for (int l = 0; l < model.count; ++l) {
        file.model.layers.push_back({model.topM[at(l)], model.bottomM[at(l)], model.water[at(l)],
                                     kExportT2StarMs / 1000, 0.0, kExportT1Ms / 1000});
    }
    file.noisePath = "c:";
    file.comment = "HYDRUS provided water content data";
    return version == ModelVersion::V12 ? formatConverterModelFile(file)
                                        : formatClassicConverterModelFile(file);
}

std::string formatExportSounding(const ExportKernel& kernel, const SyntheticSounding& sounding,
                                 ModelVersion version, const WritingTime& when) {
    std::string line2 = formatC("Date: %02d.%02d.%4d    Time: %02d:%02d", when.day, when.month,
                                when.year, when.hour, when.minute);
    if (version == ModelVersion::V12) {
        line2 = formatC("Loop: %2i - %4.1f x N  ", kernel.loopType, kernel.loopSizeM) + line2;
    }
    std::vector<SoundingFileRow> rows;
    for (int k = 0; k < kExportPulseMoments; ++k) {
        rows.push_back({k + 1, kernel.q[at(k)], sounding.e0Nv[at(k)],
                        static_cast<int>(kExportT2StarMs), kernel.larmorHz,
                        static_cast<double>(sounding.phaseDeg[at(k)])});
    }
    return formatSyntheticSounding("Model: HYDRUS provided water content data", line2,
                                   kernel.loopType, rows);
}

ExportNoise::ExportNoise(std::uint32_t seed, int printTime) {
    // One stream per print time, so that the time steps can be written in any order.
    std::seed_seq sequence{seed, static_cast<std::uint32_t>(printTime)};
    generator_.seed(sequence);
}

bool writesRecords(const ExportKernel& kernel) {
    return kernel.larmorHz >= kRecordMinHz && kernel.larmorHz <= kRecordMaxHz &&
           kernel.timing.header[0] >= 1;
}

SyntheticRecord makeExportRecord(const ExportKernel& kernel, const SyntheticSounding& sounding,
                                 int k, double noiseNv, ExportNoise& noise) {
    const RecordHeader& h = kernel.timing.header;
    const double dt = kernel.timing.dtMs;
    const double td = kernel.timing.deadTimeMs;
    SyntheticRecord record;
    record.frequencyHz = kernel.larmorHz;
    record.loopType = kernel.loopType;
    record.header = h;
    record.dtMs = dt;
    record.resize(h[0]);
    // Current samples that the record reader turns back into q: the factors 16/15 and
    // 4096/150 undo its current scaling.
    const double q = kernel.q[at(k)];
    const double scale = 1.0666666666666667 * 27.306666666666667;
    const double current1 = h[2] > 0 ? q / (dt * h[2]) * scale : 0.0;
    const double current2 = h[6] > 0 ? q / (dt * h[6]) * scale : 0.0;
    // T1 recovery between the two pulses.
    const double recovery =
        1 - std::exp(-dt * (0.5 * h[2] + 0.0625 * h[3] + h[4] + 0.0625 * h[5] + 0.5 * h[6]) /
                     kExportT1Ms);
    const double re = sounding.re[at(k)], im = sounding.im[at(k)];
    for (int i = 0; i < h[0]; ++i) {
        const std::size_t r = at(i);
        const double envelope = std::exp(-(i * dt + td) / kExportT2StarMs);
        record.columns[kNoiseRe][r] = noise.draw(noiseNv);
        record.columns[kNoiseIm][r] = noise.draw(noiseNv);
        record.columns[kPulse1Re][r] = i < h[2] ? current1 : 0.0;
        record.columns[kFid1Re][r] = noise.draw(noiseNv) + envelope * re;
        record.columns[kFid1Im][r] = noise.draw(noiseNv) + envelope * im;
        record.columns[kPulse2Re][r] = i < h[6] ? -current2 : 0.0;
        record.columns[kFid2Re][r] = -recovery * (noise.draw(noiseNv) + envelope * re);
        record.columns[kFid2Im][r] = -recovery * (noise.draw(noiseNv) + envelope * im);
    }
    return record;
}

bool exportTreeHoldsData(const std::string& root) {
    std::error_code ec;
    return fs::is_directory(root, ec) && !fs::is_empty(root, ec);
}

namespace {

// Marks the tree in F/.name.export-next as one being built: a tree there without it is the
// previous tree, swapped out and not yet retired.
constexpr const char* kBuildingMarker = ".export-building";

std::string besideRoot(const std::string& root, const std::string& suffix) {
    const fs::path p(root);
    return (p.parent_path() / ("." + p.filename().string() + suffix)).string();
}
// Where the previous tree waits when the file system cannot swap two folders in one step.
std::string retiredPath(const std::string& root) { return besideRoot(root, ".export-old"); }

bool isRealFolder(const fs::path& p) {
    std::error_code ec;
    return !fs::is_symlink(p, ec) && fs::is_directory(p, ec);
}
bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool isTimeFolderName(const std::string& name) {
    if (name.size() <= 5 || name.compare(0, 5, "Time_") != 0) return false;
    return std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) entries.push_back(e.path());
    return entries;
}

// Moves one entry unless its name is taken in the new tree.
bool carry(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (pathExists(to)) return false;
    fs::rename(from, to, ec);
    return !ec;
}

// Carries what is not the export's own out of one entry of the previous tree into the new
// one and removes the rest; true when nothing had to be left behind.
bool carryOverEntry(const fs::path& entry, const fs::path& root) {
    std::error_code ec;
    const std::string name = entry.filename().string();
    if (name == kBuildingMarker) {
        fs::remove(entry, ec);
        return true;
    }
    bool complete = true;
    if (isRealFolder(entry) && isTimeFolderName(name)) {
        for (const fs::path& inner : entriesOf(entry)) {
            if (!isRealFolder(inner)) continue;  // the export's files go
            fs::create_directory(root / name, ec);
            complete = carry(inner, root / name / inner.filename()) && complete;
        }
    } else if (isRealFolder(entry) && name == "All_zud") {
        for (const fs::path& inner : entriesOf(entry)) {
            if (!isRealFolder(inner) && inner.extension() == ".qov") continue;
            fs::create_directory(root / name, ec);
            complete = carry(inner, root / name / inner.filename()) && complete;
        }
    } else {
        return carry(entry, root / name);
    }
    return complete;
}

// Where a previous tree goes once it holds the export's own files only: a name of its own
// beside the tree, ".name.export-gone-PID-N", that the next export recognises.
std::string gonePrefix(const std::string& root) { return besideRoot(root, ".export-gone-"); }
std::string gonePath(const std::string& root) {
    static std::atomic<unsigned> counter{0};
    return gonePrefix(root) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Removes a tree of the export's own files without making the user wait for it: removing a
// tree of 4096 print times takes far longer than writing one. Where no remover can be
// started, it is removed here.
void removeGoneTree(const std::string& gone) {
    std::error_code ec;
    if (!removeTreeDetached(gone)) fs::remove_all(gone, ec);
}

// Trees given up by earlier exports whose remover was killed before it ended are taken up
// again (those whose remover still runs are left to it).
void removeGoneTrees(const std::string& root) {
    const fs::path prefix(gonePrefix(root));
    const std::string start = prefix.filename().string();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(prefix.parent_path().empty() ? "." : prefix.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, start.size(), start) != 0 || !isRealFolder(e.path())) continue;
        if (!folderRemovalRuns(e.path().string())) removeGoneTree(e.path().string());
    }
}

// Gives up the previous tree: what is not the export's own goes into the new tree (its
// entries, one Time_N folder each, looked through by a pool of threads), the rest is moved
// out of the way and removed in the background.
void retire(const std::string& previous, const std::string& root,
            std::vector<std::string>& warnings) {
    const std::vector<fs::path> entries = entriesOf(previous);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> complete{true};
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    {
        std::vector<std::jthread> pool;
        for (std::size_t w = 0; w < std::min(workers, entries.size()); ++w) {
            pool.emplace_back([&] {
                for (std::size_t i = next++; i < entries.size(); i = next++) {
                    if (!carryOverEntry(entries[i], root)) complete = false;
                }
            });
        }
    }
    std::error_code ec;
    if (!complete) {
        warnings.push_back("The previous export tree is kept in " + previous +
                           ": some of its entries have names the new tree already uses");
        return;
    }
    const std::string gone = gonePath(root);
    if (std::rename(previous.c_str(), gone.c_str()) != 0) {
        fs::remove_all(previous, ec);
        return;
    }
    removeGoneTree(gone);
}

// The files every print time of a complete tree holds; the first one missing ("" when none).
std::string firstMissingFile(const std::string& tree, int T, bool records) {
    for (int t = 1; t <= T; ++t) {
        const std::string base = tree + "/Time_" + std::to_string(t) + "/MRS_Mod_Time_" + std::to_string(t);
        std::vector<std::string> files = {base + ".mod", base + ".inp"};
        for (int k = 1; records && k <= kExportPulseMoments; ++k) {
            files.push_back(recordFileName(base, RawFormat::DotZero, k));
        }
        for (const std::string& f : files) {
            if (!fileExists(f)) return f;
        }
    }
    return {};
}

// Swaps two folders in one step (false where the file system cannot).
bool exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Puts the complete new tree in place of R. Returns false (and the reason) when it could
// not; R is then as it was. On success `previous` names where the old tree now is ("" when
// there was none).
bool installTree(const std::string& staging, const std::string& root, std::string& previous,
                 std::string& problem) {
    std::error_code ec;
    previous.clear();
    if (!pathExists(root)) {
        if (std::rename(staging.c_str(), root.c_str()) == 0) return true;
        problem = root + ": " + std::strerror(errno);
        return false;
    }
    if (exchange(staging, root)) {
        previous = staging;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        problem = root + ": " + std::strerror(errno);
        return false;
    }
    // Two renames; an export stopped between them is put right by the next one.
    const std::string old = retiredPath(root);
    fs::remove_all(old, ec);
    if (std::rename(root.c_str(), old.c_str()) != 0) {
        problem = root + ": " + std::strerror(errno);
        return false;
    }
    if (std::rename(staging.c_str(), root.c_str()) != 0) {
        problem = root + ": " + std::strerror(errno);
        std::rename(old.c_str(), root.c_str());
        return false;
    }
    previous = old;
    return true;
}

// Undoes installTree when the index file cannot follow the new tree.
void uninstallTree(const std::string& staging, const std::string& root,
                   const std::string& previous) {
    std::error_code ec;
    if (previous.empty()) {
        std::rename(root.c_str(), staging.c_str());
    } else if (previous == staging) {
        exchange(staging, root);
    } else {
        fs::remove_all(staging, ec);
        std::rename(root.c_str(), staging.c_str());
        std::rename(previous.c_str(), root.c_str());
    }
    fs::remove_all(staging, ec);
}

}  // namespace

std::string exportStagingPath(const std::string& root) { return besideRoot(root, ".export-next"); }
std::string exportLockPath(const std::string& root) { return besideRoot(root, ".export-lock"); }

std::optional<FileLock> holdExportTree(const std::string& indexPath, std::string& problem, bool* busy) {
    bool held = false;
    std::string reason;
    std::optional<FileLock> lock = FileLock::acquireRemoved(exportLockPath(exportRoot(indexPath)), FileLock::Wait::No,
                                                            &held, &reason, FileLock::Mode::Shared);
    if (!lock) problem = held ? "an export to " + indexPath + " is running" : reason;
    if (busy) *busy = held;
    return lock;
}

void recoverInterruptedExport(const std::string& indexPath, std::vector<std::string>& warnings) {
    std::error_code ec;
    const std::string root = exportRoot(indexPath);
    const std::string old = retiredPath(root);
    if (isRealFolder(old)) {
        if (!pathExists(root)) {
            std::rename(old.c_str(), root.c_str());  // stopped between the two renames
        } else {
            retire(old, root, warnings);
        }
    }
    const std::string staging = exportStagingPath(root);
    if (isRealFolder(staging)) {
        if (pathExists(fs::path(staging) / kBuildingMarker)) {
            fs::remove_all(staging, ec);
        } else if (!pathExists(root)) {
            std::rename(staging.c_str(), root.c_str());
        } else {
            retire(staging, root, warnings);  // stopped right after the swap
        }
    }
    if (isRealFolder(root)) fs::remove(fs::path(root) / kBuildingMarker, ec);
    removeGoneTrees(root);
    removeStaleTemporaries(indexPath);
}

ExportResult exportToMrs(const HydrusRun& run, const KernelMatrix& matrix,
                         const ExportRequest& request) {
    ExportResult result;
    const int T = run.printTimeCount();
    if (run.observationNodeCount() == 0 || T == 0 || run.nodeCount == 0) {
        result.outcome = Outcome::error("HYDRUS data have to be loaded");
        return result;
    }
    LayeredModel model;
    makeLayers(kExportLayers, run.deepestDepthM(), model);
    std::error_code ec;
    ExportKernel kernel;
    if (std::string problem = prepareExportKernel(matrix, model, kernel); !problem.empty()) {
        result.outcome = Outcome::error(problem);
        return result;
    }
    // The tree is named after the index file without its ".bhm": without one it would be
    // the index file itself.
    const std::string extension = fs::path(request.indexPath).extension().string();
    if (extension.size() != 4 || toLowerAscii(extension) != ".bhm") {
        result.outcome = Outcome::error("The index file " + request.indexPath +
                                        " must end in \".bhm\"; nothing was written");
        return result;
    }
    const std::string root = exportRoot(request.indexPath);
    // One export of an index at a time: a second one would share (and clear) the folder the
    // first one builds in. The lock ends with the run, however it ends.
    bool busy = false;
    std::string lockProblem;
    fs::create_directories(fs::path(exportLockPath(root)).parent_path(), ec);
    std::optional<FileLock> exportLock =
        FileLock::acquireRemoved(exportLockPath(root), FileLock::Wait::No, &busy, &lockProblem);
    if (!exportLock) {
        // Held by an export, or shared by inversions of the series (which take it only shared).
        const bool inverted = busy && FileLock::acquire(exportLockPath(root), FileLock::Wait::No, nullptr,
                                                        nullptr, FileLock::Mode::Shared);
        result.outcome = inverted ? Outcome::error("The series " + request.indexPath +
                                                   " is being inverted; nothing was written")
                         : busy   ? Outcome::error("Another export to " + request.indexPath +
                                                   " is running; nothing was written")
                                  : Outcome::notOpened(exportLockPath(root), lockProblem);
        return result;
    }
    recoverInterruptedExport(request.indexPath, result.warnings);
    // The tree is written into real folders only: a folder that is a link to somewhere else
    // would take the files (and the clean-up) out of the tree.
    std::vector<std::string> treeFolders = {root, root + "/All_zud"};
    for (int t = 1; t <= T; ++t) treeFolders.push_back(root + "/Time_" + std::to_string(t));
    for (const std::string& folder : treeFolders) {
        if (fs::is_symlink(folder, ec)) {
            result.outcome = Outcome::error("The folder " + folder +
                                            " is a symbolic link; the export does not write "
                                            "through it (nothing was written)");
            return result;
        }
    }
    // No layer is thinner than 0.5 m, and a layer takes water only from a profile that
    // reaches its bottom: a shallower profile gives models without any water.
    if (run.deepestDepthM() < model.bottomM[0]) {
        result.warnings.push_back(formatC(
            "The HYDRUS profile is %s m deep, shallower than the first model layer (0 to %s m): "
            "every model and sounding holds no water",
            shortestText(run.deepestDepthM()).c_str(), shortestText(model.bottomM[0]).c_str()));
    }
    if (pathExists(root) && !isRealFolder(root)) {  // a file of that name is not replaced
        result.outcome = Outcome::notOpened(root);
        return result;
    }
    if (exportTreeHoldsData(root) && request.confirm && !request.confirm()) {
        result.cancelled = true;
        return result;
    }
    // The new tree, beside the old one until it is complete.
    const std::string staging = exportStagingPath(root);
    fs::remove_all(staging, ec);
    fs::create_directories(staging + "/All_zud", ec);
    if (!fs::is_directory(staging + "/All_zud") ||
        !writeFileAtomic(staging + "/" + kBuildingMarker, "")) {
        fs::remove_all(staging, ec);
        result.outcome = Outcome::notOpened(root);
        return result;
    }

    std::string index = "   N   Time ( " + run.timeUnit + " )  Brevant files: " +
                        std::to_string(T) + "\n";
    // The models first, in time order: a layer the profile does not reach keeps the water
    // content of the previous print time.
    std::vector<LayeredModel> models;
    models.reserve(at(T));
    for (int t = 1; t <= T; ++t) {
        appendC(index, "%4i  %f    ", t, run.printTimes[at(t - 1)]);
        appendC(index, " %s\n", modelName(t).c_str());
        makeLayers(kExportLayers, run.deepestDepthM(), model);
        averageProfile(run, t - 1, model);
        models.push_back(model);
    }

    // Then the files of every print time, which depend on nothing else: in parallel.
    const bool records = writesRecords(kernel);
    std::mutex lock;
    std::atomic<int> next{1};
    int done = 0;
    auto writeTime = [&](int t) {
        int written = 0;
        std::vector<std::string> skipped;
        // Each file on its own is not synced: the whole tree is, once, before the swap.
        const WriteOptions unsynced{false, false};
        auto write = [&](const std::string& path, const std::string& text) {
            std::string problem;
            if (writeFileAtomic(path, text, &problem, unsynced)) {
                ++written;
            } else {
                skipped.push_back(problem.empty() ? path : problem);
            }
        };
        const std::string folder = staging + "/Time_" + std::to_string(t);
        std::error_code folderError;
        fs::create_directory(folder, folderError);
        if (folderError) skipped.push_back(folder + ": " + folderError.message());
        const LayeredModel& m = models[at(t - 1)];
        const std::string base = folder + "/MRS_Mod_Time_" + std::to_string(t);
        write(base + ".mod", formatExportModel(kernel, m, request.version));
        const SyntheticSounding sounding = synthesize(kernel, m);
        write(base + ".inp", formatExportSounding(kernel, sounding, request.version, request.when));
        if (records) {
            ExportNoise noise(request.seed, t);
            for (int k = 0; k < kExportPulseMoments; ++k) {
                const SyntheticRecord record =
                    makeExportRecord(kernel, sounding, k, request.noiseNv, noise);
                std::string problem;
                write(recordFileName(base, RawFormat::DotZero, k + 1),
                      formatSyntheticRecord(record, SampleLineStyle::Converter));
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        result.filesWritten += written;
        result.skipped.insert(result.skipped.end(), skipped.begin(), skipped.end());
        ++done;
        if (request.progress) request.progress(done, T);
    };
    const int workers = std::max(1, std::min(request.threads > 0 ? request.threads
                                                                 : static_cast<int>(std::thread::hardware_concurrency()),
                                             T));
    {
        std::vector<std::jthread> pool;
        for (int w = 0; w < workers; ++w) {
            pool.emplace_back([&] {
                for (int t = next++; t <= T; t = next++) writeTime(t);
            });
        }
    }
    // Only a complete tree replaces the previous one: a file that could not be written (a
    // full disk) or that is gone (a folder removed while the export ran) leaves the previous
    // export and its index as they were.
    std::string problem;
    if (result.skipped.empty()) problem = firstMissingFile(staging, T, records);
    if (!result.skipped.empty() || !problem.empty()) {
        const std::size_t failed = result.skipped.size();
        fs::remove_all(staging, ec);
        result.outcome = Outcome::error(
            failed > 0 ? formatC("%zu files of the new export could not be written; the previous "
                                 "export is left as it was",
                                 failed)
                       : "The new export lost files while it was written; the previous export is "
                         "left as it was",
            failed > 0 ? result.skipped.front() : problem);
        result.filesWritten = 0;
        return result;
    }
    // The new tree reaches the disk before it is swapped in (one sync of its file system for
    // all its files), and the swap before the index names it.
    if (!syncFileSystemOf(staging)) {
        fs::remove_all(staging, ec);
        result.outcome = Outcome::error("The new export could not be synced to the disk; the "
                                        "previous export is left as it was",
                                        staging + ": " + std::strerror(errno));
        return result;
    }
    // The swap, then the index of the new tree; the marker goes last, and the previous tree
    // gives up what is not the export's own.
    std::string previous;
    if (!installTree(staging, root, previous, problem)) {
        fs::remove_all(staging, ec);
        result.outcome = Outcome::notOpened(root);
        result.outcome.detail = problem;
        return result;
    }
    syncFolder(fs::path(root).parent_path().empty() ? "." : fs::path(root).parent_path().string());
    if (!writeFileAtomic(request.indexPath, index, &problem)) {
        uninstallTree(staging, root, previous);
        result.outcome = Outcome::notOpened(request.indexPath);
        result.outcome.detail = problem;
        return result;
    }
    fs::remove(root + "/" + kBuildingMarker, ec);
    if (!previous.empty()) retire(previous, root, result.warnings);
    result.printTimes = T;
    return result;
}

}  // namespace mrs::hyd
