#include "mrs/kernel/compute_kernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"

namespace mrs::kernel {
namespace {

// Runs work(i) for i = 0..count-1 on `threads` workers (inline when one), and reports each
// finished item through onDone on the calling thread, in the order they finish.
// Stops handing out items after a failure; returns false when any item failed.
template <class Work, class Done>
bool forEachDepth(int count, int threads, Work&& work, Done&& onDone) {
    if (threads <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            onDone();
            if (!work(i)) return false;
        }
        return true;
    }
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0, finished = 0, reported = 0;
    bool failed = false;
    std::atomic<int> next{0};
    auto worker = [&] {
        for (;;) {
            int i = next.fetch_add(1);
            if (i >= count) return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (failed) return;
                ++started;
            }
            changed.notify_all();
            bool ok = work(i);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++finished;
                if (!ok) failed = true;
            }
            changed.notify_all();
        }
    };
    int n = std::min(threads, count);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t) pool.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return reported < started || (finished == started && (failed || next.load() >= count));
            });
            while (reported < started) {
                ++reported;
                lock.unlock();
                onDone();  // the bar advances as a depth is begun
                lock.lock();
            }
            if (finished == started && (failed || next.load() >= count)) break;
        }
    }
    for (std::thread& t : pool) t.join();
    // A worker may have begun its last item after the loop above saw all work done.
    for (; reported < started; ++reported) onDone();
    return !failed;
}

bool stopRequested(const ComputeOptions& options) {
    return options.stop && options.stop->load(std::memory_order_relaxed);
}

int resolveThreads(int threads) {
    if (threads > 0) return threads;
    unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

// The header, section and grids of the matrix.
void describeMatrix(const KernelInputs& in, const DepthGrid& depths, const std::array<double, kGridNodes>& q,
                    KernelMatrix& matrix) {
    matrix = KernelMatrix();
    matrix.inclinationDeg = truncToInt(in.inclinationDeg);
    matrix.loopType = in.loopType;
    matrix.loopSizeM = in.sizeM;
    matrix.larmorHz = in.larmorHz;
    matrix.section[0] = {0.02, 100000000.0};
    for (int l = 0; l < in.layers && l < 6; ++l) {
        matrix.section[static_cast<std::size_t>(l + 1)] = {in.bottomM[static_cast<std::size_t>(l)],
                                                           in.resistivityOhmM[static_cast<std::size_t>(l)]};
    }
    matrix.pulseMomentsAms = q;
    matrix.depthsM = depths.z;
}

// Every depth and pulse moment integrated directly, fields and integration depth by depth.
ComputeResult computeAccurateMatrix(const KernelInputs& in, const ComputeOptions& options, KernelMatrix& matrix,
                                    std::array<std::complex<double>, kGridNodes>* singleDepth) {
    ComputeResult result;
    const DepthGrid depths = depthGrid(in.signedMaxDepthM);
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    const std::array<double, kGridNodes> dw = OffResonance(in.shiftTable, in.larmorHz, q);
    const int threads = resolveThreads(options.threads);
    RunProgress* progress = options.progress;
    if (progress) {
        progress->setFieldMaximum(depths.count);
        progress->setLayerMaximum(depths.count);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::array<Complex, kGridNodes>> byDepth(static_cast<std::size_t>(depths.count));
    std::vector<long> calls(static_cast<std::size_t>(depths.count), 0);
    bool ok = forEachDepth(
        depths.count, threads,
        [&](int d) {
            if (stopRequested(options)) return false;
            AccurateDepthField field;
            if (!accurateDepthField(in, depths.z[static_cast<std::size_t>(d)], options.accurateSettings, field)) {
                return false;
            }
            if (stopRequested(options)) return false;
            calls[static_cast<std::size_t>(d)] = field.fieldCalls;
            byDepth[static_cast<std::size_t>(d)] = accurateDepthKernel(in, field, q, dw, options.accurateSettings);
            return true;
        },
        [&] {
            if (progress) {
                progress->advanceField();
                progress->advanceLayer();
            }
        });
    result.integrationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (long c : calls) result.fieldCalls += c;
    if (!ok) {
        if (stopRequested(options)) {
            result.stopped = true;
        } else {
            result.message = kBadGeometryMessage;
        }
        return result;
    }
    describeMatrix(in, depths, q, matrix);
    for (int i = 0; i < depths.count; ++i) {
        for (int j = 0; j < kGridNodes; ++j) {
            matrix.setKernel(i, j, byDepth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        }
    }
    if (singleDepth) *singleDepth = byDepth[0];
    result.ok = true;
    return result;
}

}  // namespace

ComputeResult computeKernelMatrix(const KernelInputs& in, const ComputeOptions& options,
                                  KernelMatrix& matrix,
                                  std::array<std::complex<double>, kGridNodes>* singleDepth) {
    if (options.accurate) return computeAccurateMatrix(in, options, matrix, singleDepth);
    ComputeResult result;
    const DepthGrid depths = depthGrid(in.signedMaxDepthM);
    const std::array<double, kGridNodes> q = pulseMomentGrid(in.qmaxAms);
    const std::vector<int> computedDepths = computedIndices(depths.count);
    const int nDepths = static_cast<int>(computedDepths.size());
    const FieldSetup setup = makeFieldSetup(in, options.startFolder);
    const int threads = resolveThreads(options.threads);

    IntegrationSetup integration;
    integration.grid = &setup.grid;
    integration.turns = in.turns;
    integration.pulseMs = in.pulseMs;
    integration.larmorHz = in.larmorHz;
    integration.elliptical = in.elliptical;
    integration.pulseMomentsAms = q;
    integration.offResonance = OffResonance(in.shiftTable, in.larmorHz, q);
    integration.computedPulses = computedIndices(kGridNodes);

    RunProgress* progress = options.progress;
    const int barMaximum = depths.count / 2;
    if (progress) {
        progress->setFieldMaximum(barMaximum);
        progress->setLayerMaximum(barMaximum);
    }

    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    const Clock::time_point fieldStart = Clock::now();

    // Field tables of every computed depth.
    std::vector<DepthFieldTable> tables(static_cast<std::size_t>(nDepths));
    std::vector<long> calls(static_cast<std::size_t>(nDepths), 0);
    bool fieldsOk = forEachDepth(
        nDepths, threads,
        [&](int d) {
            if (stopRequested(options)) return false;
            std::size_t u = static_cast<std::size_t>(d);
            double z = depths.z[static_cast<std::size_t>(computedDepths[u])];
            return computeDepthFields(setup, z, options.field, tables[u], &calls[u]);
        },
        [&] {
            if (progress) progress->advanceField();
        });
    for (long c : calls) result.fieldCalls += c;
    result.fieldSeconds = seconds(fieldStart);
    const Clock::time_point integrationStart = Clock::now();
    if (!fieldsOk) {
        if (stopRequested(options)) {
            result.stopped = true;
        } else {
            result.message = kBadGeometryMessage;
        }
        return result;
    }

    // Integration of every computed depth at the computed pulse moments, then the pulse
    // moments in between by quadratic interpolation.
    std::vector<std::array<Complex, kGridNodes>> byDepth(static_cast<std::size_t>(nDepths));
    const bool integrated = forEachDepth(
        nDepths, threads,
        [&](int d) {
            if (stopRequested(options)) return false;
            std::size_t u = static_cast<std::size_t>(d);
            std::vector<Complex> computed = integrateDepth(integration, tables[u]);
            byDepth[u] = interpolateComputed(q, integration.computedPulses, computed);
            tables[u] = DepthFieldTable();  // release the depth's tables
            return true;
        },
        [&] {
            if (progress) progress->advanceLayer();
        });

    result.integrationSeconds = seconds(integrationStart);
    if (!integrated) {
        result.stopped = true;
        return result;
    }

    describeMatrix(in, depths, q, matrix);

    if (depths.count == 1) {
        for (int j = 0; j < kGridNodes; ++j) matrix.setKernel(0, j, byDepth[0][static_cast<std::size_t>(j)]);
        if (singleDepth) *singleDepth = byDepth[0];
    } else {
        // Depths in between by quadratic interpolation, pulse moment by pulse moment.
        std::vector<Complex> column(static_cast<std::size_t>(nDepths));
        for (int j = 0; j < kGridNodes; ++j) {
            for (int d = 0; d < nDepths; ++d) {
                column[static_cast<std::size_t>(d)] = byDepth[static_cast<std::size_t>(d)][static_cast<std::size_t>(j)];
            }
            std::array<Complex, kGridNodes> full = interpolateComputed(depths.z, computedDepths, column);
            for (int i = 0; i < kGridNodes; ++i) matrix.setKernel(i, j, full[static_cast<std::size_t>(i)]);
        }
    }
    result.ok = true;
    return result;
}

void writeKernelFiles(const std::string& matrixName, const KernelInputs& inputs, const KernelMatrix& matrix,
                      const std::array<std::complex<double>, kGridNodes>& single, ComputeResult& result,
                      FileSet* pending) {
    if (pending) {
        const std::optional<std::string> matrixPath = replaceLastThree(matrixName, "mrm");
        const std::optional<std::string> signalPath = replaceLastThree(matrixName, "dat");
        if (!matrixPath || !signalPath) {
            result.ok = false;
            result.message = "Could not write matrix file on the disk";
            result.detail = "the name '" + matrixName + "' is too short to derive a file name from";
            return;
        }
        if (depthGrid(inputs.signedMaxDepthM).count == 1) {
            pending->add(*signalPath, formatSignalFile(matrix.pulseMomentsAms, single));
        }
        pending->add(*matrixPath, formatKernelMatrix(matrix));
        return;
    }
    if (depthGrid(inputs.signedMaxDepthM).count == 1) {
        std::string message, detail;
        if (!WriteSignalFile(matrixName, matrix.pulseMomentsAms, single, &message, &detail)) {
            result.ok = false;
            result.message = message;
            result.detail = detail;
        }
    }
    std::string message, detail;
    if (!WriteKernelMatrix(matrixName, matrix, &message, &detail)) {
        result.ok = false;
        result.message = message;
        result.detail = detail;
    }
}

ComputeResult ComputeKernel(const std::string& matrixName, const KernelInputs& inputs,
                            const ComputeOptions& options, FileSet* pending) {
    KernelMatrix matrix;
    std::array<std::complex<double>, kGridNodes> single{};
    ComputeResult result = computeKernelMatrix(inputs, options, matrix, &single);
    if (result.ok) writeKernelFiles(matrixName, inputs, matrix, single, result, pending);
    return result;
}

}  // namespace mrs::kernel
