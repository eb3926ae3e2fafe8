#include "mrs/hydconv/result_series.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/results_file.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

namespace fs = std::filesystem;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The shape of a results file in the layout chosen: the header values (11 and 6 in the
// Brevant 6.6 layout, 6, 11 and 6 in the Brevant 12.x layout), a layer count of at least one,
// and then each layer on a line of its own with exactly the values of its layout (9 or 10).
// Read in the wrong layout, a file gives nothing but zeros or the values of other columns;
// it is refused with the line where it departs from the layout. Empty when it fits.
std::string resultsLayoutProblem(const std::string& text, const std::string& path,
                                 ModelVersion version) {
    const bool v12 = version == ModelVersion::V12;
    const std::size_t headerValues = v12 ? 6 + 11 + 6 : 11 + 6;
    const std::size_t countIndex = v12 ? 6 + 11 : 11;
    const std::size_t layerValues = v12 ? 10 : 9;
    const char* layout = v12 ? "Brevant 12.x" : "Brevant 6.6";
    const char* other = v12 ? "Brevant 6.6" : "Brevant 12.x";
    TokenReader reader(text);
    std::string line;
    std::size_t lineNo = 0, seen = 0;
    long layers = -1;
    constexpr std::size_t kMaxValues = 32;
    while (seen < headerValues && reader.readLine(line)) {
        ++lineNo;
        std::string t[kMaxValues];
        const std::size_t n = splitTokens(line, t, kMaxValues);
        // The classic layout begins with the record header on a line of its own.
        if (!v12 && seen == 0 && n != 0 && n != 11) {
            return path + ": line " + std::to_string(lineNo) + " holds " + std::to_string(n) +
                   " values; the " + layout + " layout begins with the 11 values of the record "
                   "header (a results file of the " + other + " layout?)";
        }
        std::size_t i = 0;
        for (; i < n && seen < headerValues; ++i, ++seen) {
            if (seen == countIndex) layers = toLong(t[i]);
        }
        // The header ends with its line; values after it mean another layout.
        if (i < n) {
            return path + ": line " + std::to_string(lineNo) + " holds more values than the " +
                   layout + " header (a results file of the " + other + " layout?)";
        }
    }
    if (seen < headerValues) return path + ": the file ends in its header";
    if (layers < 1) {
        return path + ": the results file holds no layers (layer count " + std::to_string(layers) +
               " read in the " + layout + " layout; a results file of the " + other +
               " layout?)";
    }
    if (layers > kMaxModelLayers) {
        return path + ": number of layers must be <= " + std::to_string(kMaxModelLayers);
    }
    for (long k = 0; k < layers; ++k) {
        if (!reader.readLine(line)) return path + ": the file ends in layer " + std::to_string(k + 1);
        ++lineNo;
        std::string t[kMaxValues];
        const std::size_t n = splitTokens(line, t, kMaxValues);
        if (n != layerValues) {
            return path + ": line " + std::to_string(lineNo) + " holds " + std::to_string(n) +
                   " values; a layer line of the " + layout + " layout holds " +
                   std::to_string(layerValues) + " (a results file of the " + other +
                   " layout?)";
        }
    }
    return {};
}

// The layers of a results file of the later layout: six values, the eleven header values,
// six values of which the first is the layer count, then ten values per layer.
Outcome readLayersV12(const std::string& text, const std::string& path, LayeredModel& model) {
    TokenReader reader(text);
    double value = 0;
    for (int i = 0; i < 6 + 11; ++i) {
        if (!reader.nextDouble(value)) return Outcome::error(path + ": the file ends in its header");
    }
    double line2[6];
    for (double& v : line2) {
        if (!reader.nextDouble(v)) return Outcome::error(path + ": the file ends in its header");
    }
    const int L = truncToInt(line2[0]);
    if (L < 0 || L > kMaxModelLayers) {
        return Outcome::error(path + ": number of layers must be <= " +
                              std::to_string(kMaxModelLayers));
    }
    model.count = L;
    for (int k = 0; k < L; ++k) {
        double v[10];
        for (double& x : v) {
            if (!reader.nextDouble(x)) {
                return Outcome::error(path + ": the file ends in layer " + std::to_string(k + 1));
            }
        }
        model.topM[at(k)] = v[0];
        model.bottomM[at(k)] = v[1];
        model.water[at(k)] = v[5] / 100.0;
    }
    return Outcome::success();
}

Outcome readLayersV66(const std::string& text, const std::string& path, LayeredModel& model) {
    std::string problem;
    ResultsLimits limits;
    limits.maxLayers = kMaxModelLayers;
    std::optional<ResultsFile> file = readResultsFile(text, &problem, limits);
    if (!file) return Outcome::error(path + ": " + problem);
    model.count = static_cast<int>(file->layers.size());
    for (int k = 0; k < model.count; ++k) {
        const ResultsLayer& layer = file->layers[at(k)];
        model.topM[at(k)] = layer.topM;
        model.bottomM[at(k)] = layer.bottomM;
        // The water content corrected for the dead time.
        model.water[at(k)] = layer.waterCorrectedPercent / 100.0;
    }
    return Outcome::success();
}

double observationDepthM(const HydrusRun& run, int k) {
    return std::fabs(run.observationDepth[at(k)]) / run.unitFactor;
}

}  // namespace

std::string exportRoot(const std::string& indexPath) { return basePath(indexPath); }

std::string refuseModelFileName(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        return "Model file name '" + name +
               "' of the index file leaves its Time folder; it is not read";
    }
    if (name.size() < 5) return "Model file name '" + name + "' of the index file is too short";
    return {};
}

std::string refuseLinkedFolder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_symlink(folder, ec)) return {};
    return "The folder " + folder +
           " of the export tree is a symbolic link; nothing is written through it";
}

Outcome loadResults(const std::string& indexPath, const HydrusRun& run, ModelVersion version,
                    ResultSeries& series) {
    const std::string root = exportRoot(indexPath);
    if (!fs::is_directory(root)) return Outcome::notOpened(root);
    std::error_code ec;
    // The tree's own folders take the copies and tables: a link in their place would carry
    // them out of the tree.
    for (const char* own : {"/Brevant_to_Surfer", "/All_zud"}) {
        if (std::string refused = refuseLinkedFolder(root + own); !refused.empty()) {
            return Outcome::error(refused);
        }
    }
    fs::create_directory(root + "/Brevant_to_Surfer", ec);
    fs::create_directory(root + "/All_zud", ec);
    std::optional<std::string> indexText = readWholeFile(indexPath);
    if (!indexText) return Outcome::notOpened(indexPath);

    TokenReader index(*indexText);
    std::string line;
    index.readLine(line);
    std::string head[8];
    splitTokens(line, head, 8);
    const long count = toLong(head[7]);
    if (count > kMaxResultTimes) {
        return Outcome::error("Number of Brevant files must be <= " +
                              std::to_string(kMaxResultTimes));
    }

    series = ResultSeries{};
    ResultSeries loaded;
    loaded.timeUnit = head[3];
    NonFiniteTally replacedTimes;
    for (int t = 1; t <= count; ++t) {
        std::string number, time, name;
        if (!index.next(number) || !index.next(time) || !index.next(name)) {
            return Outcome::error(indexPath + ": the index file ends before entry " +
                                  std::to_string(t) + " of " + std::to_string(count));
        }
        if (std::string refused = refuseModelFileName(name); !refused.empty()) {
            return Outcome::error(refused);
        }
        const std::string folder = root + "/Time_" + std::to_string(t);
        if (!fs::is_directory(folder)) return Outcome::notOpened(folder);
        if (std::string refused = refuseLinkedFolder(folder); !refused.empty()) {
            return Outcome::error(refused);
        }
        const std::string resultsName = name.substr(0, name.size() - 4) + ".qov";
        const std::string path = folder + "/" + resultsName;
        std::optional<std::string> text = readWholeFile(path);
        if (!text) return Outcome::notOpened(path);
        if (std::string mixed = resultSetProblem(path); !mixed.empty()) return Outcome::error(mixed);
        // The copy goes into the tree's own folder: a link there is not written through.
        std::string copyProblem;
        if (!writeFileAtomic(root + "/All_zud/" + resultsName, *text, &copyProblem, {false, true})) {
            return Outcome::notOpened(root + "/All_zud/" + resultsName, copyProblem);
        }

        if (std::string problem = resultsLayoutProblem(*text, path, version); !problem.empty()) {
            return Outcome::error(problem);
        }
        LayeredModel model;
        Outcome read = version == ModelVersion::V12 ? readLayersV12(*text, path, model)
                                                    : readLayersV66(*text, path, model);
        if (!read.ok()) return read;
        for (int k = 0; k < model.count; ++k) {
            loaded.grid.topM[at(k)] = model.topM[at(k)];
            loaded.grid.bottomM[at(k)] = model.bottomM[at(k)];
        }
        loaded.grid.count = model.count;
        if (t == 1) loaded.initial = model;
        loaded.times.push_back(replacedTimes.read(time, index.lineNumber()));
        loaded.layers.push_back(model);
        loaded.count = t;
    }
    if (replacedTimes.count() > 0) loaded.warnings.push_back(replacedTimes.warning(indexPath));
    mapObservations(run, loaded);
    series = std::move(loaded);
    return Outcome::success();
}

void mapObservations(const HydrusRun& run, ResultSeries& series) {
    const int K = run.observationNodeCount();
    series.observationMrs.assign(at(K), {});
    for (int i = 0; i < series.count && at(i) < series.layers.size(); ++i) {
        const LayeredModel& model = series.layers[at(i)];
        for (int k = 0; k < K; ++k) {
            const int layer = layerContaining(model, observationDepthM(run, k));
            series.observationMrs[at(k)].push_back(layer >= 0 ? model.water[at(layer)] : kNotCovered);
        }
    }
}

double interpolateSeries(const std::vector<double>& times, const std::vector<double>& values,
                         double x) {
    const std::size_t n = std::min(times.size(), values.size());
    if (n == 0) return 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (times[i] == x) return values[i];
    }
    if (n == 1) return values[0];
    auto line = [&](std::size_t i) {
        const double span = times[i + 1] - times[i];
        if (span == 0) return values[i];
        return values[i] + (values[i + 1] - values[i]) * (x - times[i]) / span;
    };
    if (x < times[0]) return line(0);
    if (x > times[n - 1]) return line(n - 2);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (times[i] < x && x < times[i + 1]) return line(i);
    }
    return values[n - 1];  // times not ascending: no bracketing pair
}

double interpolateIncreasing(const std::vector<double>& times, const std::vector<double>& values,
                             double x) {
    const std::size_t n = std::min(times.size(), values.size());
    if (n < 2) return interpolateSeries(times, values, x);
    const auto end = times.begin() + static_cast<std::ptrdiff_t>(n);
    const std::size_t i = static_cast<std::size_t>(std::lower_bound(times.begin(), end, x) - times.begin());
    if (i < n && times[i] == x) return values[i];
    // The line through the bracketing pair, or through the first or last two.
    const std::size_t a = i == 0 ? 0 : i == n ? n - 2 : i - 1;
    return values[a] + (values[a + 1] - values[a]) * (x - times[a]) / (times[a + 1] - times[a]);
}

bool strictlyIncreasing(const std::vector<double>& times) {
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (!(times[i] > times[i - 1])) return false;
    }
    return true;
}

WaterColumn waterColumn(const HydrusRun& run, const std::vector<double>& valuePerNode,
                        double ztopM, double zbotM) {
    const int N = run.nodeCount;
    WaterColumn column;
    int a = -1, b = -1;
    for (int j = 0; j < N && a < 0; ++j) {
        if (run.depthM(j) >= ztopM) a = j;
    }
    for (int i = 0; i + 1 < N && b < 0; ++i) {
        if (run.depthM(i + 1) >= zbotM) b = i + 1;
    }
    if (a < 0 || b < 0) {
        // The whole profile, down to the deepest node.
        a = 0;
        b = std::max(N - 1, 0);
    }
    double sum = 0;
    for (int i = a; i < b; ++i) {
        const double value = at(i) < valuePerNode.size() ? valuePerNode[at(i)] : 0.0;
        sum += (run.depthM(i + 1) - run.depthM(i)) * value;
    }
    column.mm = sum * 1000.0;
    column.firstNode = a;
    column.lastNode = b;
    return column;
}

Comparison compareWithHydrus(const HydrusRun& run, const ResultSeries& series, double ztopM,
                             double zbotM) {
    Comparison c;
    const int N = run.nodeCount;
    const int T = run.printTimeCount();
    const int R = series.count;
    const int K = run.observationNodeCount();

    // MRS water content at the nodes: the layer of the current grid that holds the node.
    c.mrsAtNode.assign(at(N), std::vector<double>(at(R), 0.0));
    for (int i = 0; i < R; ++i) {
        const LayeredModel& entry = series.layers[at(i)];
        for (int j = 0; j < N; ++j) {
            const double z = run.nodeDepth[at(j)] / run.unitFactor;  // negative downward
            for (int k = 0; k < series.grid.count; ++k) {
                if (-series.grid.topM[at(k)] >= z && z > -series.grid.bottomM[at(k)]) {
                    c.mrsAtNode[at(j)][at(i)] = k < entry.count ? entry.water[at(k)] : 0.0;
                }
            }
        }
    }

    // Differences at the print times, the MRS series interpolated in time.
    // Times that increase (as HYDRUS prints them) are searched by bisection.
    const bool resultsIncrease = strictlyIncreasing(series.times);
    const bool printsIncrease = strictlyIncreasing(run.printTimes);
    auto interpolate = [](bool increasing, const std::vector<double>& t, const std::vector<double>& v,
                          double x) {
        return increasing ? interpolateIncreasing(t, v, x) : interpolateSeries(t, v, x);
    };
    c.mrsAtPrintTime.assign(at(N), std::vector<double>(at(T), 0.0));
    c.difference.assign(at(N), std::vector<double>(at(T), 0.0));
    double sumSquares = 0;
    for (int j = 0; j < N; ++j) {
        for (int t = 0; t < T; ++t) {
            const double m = interpolate(resultsIncrease, series.times, c.mrsAtNode[at(j)],
                                         run.printTimes[at(t)]);
            const double delta = run.theta(j, t) - m;
            c.mrsAtPrintTime[at(j)][at(t)] = m;
            c.difference[at(j)][at(t)] = delta;
            sumSquares += delta * delta;
        }
    }

    // Water columns at the result times, HYDRUS interpolated in time to them.
    std::vector<std::vector<double>> thetaSeries(at(N));
    for (int j = 0; j < N; ++j) {
        for (int t = 0; t < T; ++t) thetaSeries[at(j)].push_back(run.theta(j, t));
    }
    std::vector<double> hydrus(at(N)), mrs(at(N));
    double volumeSquares = 0;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < N; ++j) {
            hydrus[at(j)] = interpolate(printsIncrease, run.printTimes, thetaSeries[at(j)], series.times[at(i)]);
            mrs[at(j)] = c.mrsAtNode[at(j)][at(i)];
        }
        const WaterColumn vh = waterColumn(run, hydrus, ztopM, zbotM);
        const WaterColumn vm = waterColumn(run, mrs, ztopM, zbotM);
        if (i == 0) {
            c.ztopUsedM = run.depthM(vh.firstNode);
            c.zbotUsedM = run.depthM(vh.lastNode);
        }
        c.volumeHydrusMm.push_back(vh.mm);
        c.volumeMrsMm.push_back(vm.mm);
        volumeSquares += (vm.mm - vh.mm) * (vm.mm - vh.mm);
    }

    const bool empty = run.observationTimeCount() == 0 || N == 0 || R == 0 || T == 0;
    c.rmsDifference = empty ? 0.0 : std::sqrt(sumSquares / (static_cast<double>(N) * T));
    c.rmsVolumeMm = empty ? 0.0 : std::sqrt(volumeSquares / R);

    c.observationLayer = observationLayerValues(run);
    for (int k = 0; k < K; ++k) {
        // A series loaded against an earlier run may hold fewer observation nodes.
        const std::vector<double> noValues;
        const std::vector<double>& mrsValues =
            at(k) < series.observationMrs.size() ? series.observationMrs[at(k)] : noValues;
        const int n = std::min(T, static_cast<int>(mrsValues.size()));
        double s = 0;
        int pairs = 0;
        for (int i = 0; i < n; ++i) {
            // Only where both models reach the node.
            const double d = mrsValues[at(i)] - c.observationLayer[at(k)][at(i)];
            if (!covered(d)) continue;
            s += d * d;
            ++pairs;
        }
        c.observationRms.push_back(pairs > 0 ? std::sqrt(s / pairs) : 0.0);
    }
    return c;
}

std::string formatBrevantToSurfer(const ResultSeries& series) {
    std::string out = "  time      depth         w\n";
    for (int i = 0; i < series.count; ++i) {
        const LayeredModel& entry = series.layers[at(i)];
        for (int k = 0; k < entry.count; ++k) {
            const double time = series.times[at(i)];
            appendC(out, "  %f   %f   %f\n", time, -series.grid.topM[at(k)], entry.water[at(k)]);
            appendC(out, "  %f   %f   %f\n", time, -(series.grid.bottomM[at(k)] - 0.01),
                    entry.water[at(k)]);
        }
    }
    return out;
}

std::string formatDifferenceToSurfer(const HydrusRun& run, const Comparison& comparison) {
    std::string out = "  time      depth        dif-w    N   w-HYDRUS   w-Brevant\n";
    int counter = 0;
    for (int t = 0; t < run.printTimeCount(); ++t) {
        for (int j = 0; j < run.nodeCount; ++j) {
            const double delta = comparison.difference[at(j)][at(t)];
            const double m = comparison.mrsAtPrintTime[at(j)][at(t)];
            appendC(out, "  %f   %f   %f  %i   %f   %f\n", run.printTimes[at(t)],
                    run.nodeDepth[at(j)] / run.unitFactor, delta, counter++, delta + m, m);
        }
    }
    return out;
}

std::string formatVolumeToGrapher(const ResultSeries& series, const Comparison& comparison) {
    std::string out = formatC("Water volume computed from %6.2f to %6.2f m   \n",
                              comparison.ztopUsedM, comparison.zbotUsedM);
    out += " N  time      V-Brevant         V-HYDRUS\n";
    for (int i = 0; i < series.count; ++i) {
        appendC(out, " %i  %f   %f   %f\n", i, series.times[at(i)], comparison.volumeMrsMm[at(i)],
                comparison.volumeHydrusMm[at(i)]);
    }
    return out;
}

Outcome writeComparisonExports(const std::string& indexPath, const HydrusRun& run,
                               const ResultSeries& series, const Comparison& comparison) {
    const std::string folder = exportRoot(indexPath) + "/Brevant_to_Surfer";
    if (std::string refused = refuseLinkedFolder(folder); !refused.empty()) {
        return Outcome::error(refused);
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::pair<const char*, std::string> files[] = {
        {"/Brevant_to_Surfer.dat", formatBrevantToSurfer(series)},
        {"/Difference_to_Surfer.dat", formatDifferenceToSurfer(run, comparison)},
        {"/Volume_to_Grapher.dat", formatVolumeToGrapher(series, comparison)}};
    for (const auto& [name, text] : files) {
        std::string problem;
        if (!writeFileAtomic(folder + name, text, &problem, {false, true})) {
            return Outcome::notOpened(folder + name, problem);
        }
    }
    return Outcome::success();
}

}  // namespace mrs::hyd
