#include "mrs/results_file.h"

#include <filesystem>

#include "mrs/file_io.h"
#include "mrs/record_file.h"
#include "mrs/text_reader.h"

namespace mrs {
namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string count(long n) { return std::to_string(n); }

}  // namespace

std::optional<ResultsFile> readResultsFile(const std::string& text, std::string* error,
                                           const ResultsLimits& limits) {
    TokenReader in(text);
    ResultsFile r;
    for (long& h : r.header) {
        if (!in.nextLong(h)) {
            fail(error, "results file ends in its header line");
            return std::nullopt;
        }
    }
    if (!in.nextLong(r.layerCount) || !in.nextLong(r.recordCount) ||
        !in.nextLong(r.inclinationDeg) || !in.nextDouble(r.f0Hz) || !in.nextLong(r.loopType) ||
        !in.nextDouble(r.loopSizeM)) {
        fail(error, "results file ends in its second line");
        return std::nullopt;
    }
    if (r.layerCount < 0 || r.recordCount < 0) {
        fail(error, "results file gives a negative count of layers or records (" +
                        count(r.layerCount) + ", " + count(r.recordCount) + ")");
        return std::nullopt;
    }
    if (r.layerCount > limits.maxLayers) {
        fail(error, "results file holds " + count(r.layerCount) + " layers, more than the " +
                        count(limits.maxLayers) + " that can be shown");
        return std::nullopt;
    }
    if (r.recordCount > limits.maxRecords) {
        fail(error, "results file holds " + count(r.recordCount) +
                        " pulse moments, more than the " + count(limits.maxRecords) +
                        " that can be shown");
        return std::nullopt;
    }

    for (long j = 0; j < r.layerCount; ++j) {
        ResultsLayer l;
        double* fields[] = {&l.topM,    &l.bottomM,      &l.middleM,
                            &l.waterPercent, &l.t2StarMs, &l.waterCorrectedPercent,
                            &l.t1Ms,    &l.permeability, &l.transmissivity};
        for (double* f : fields) {
            if (!in.nextDouble(*f)) {
                fail(error, "results file ends in layer line " + count(j + 1) + " of " +
                                count(r.layerCount));
                return std::nullopt;
            }
        }
        r.layers.push_back(l);
    }
    for (long k = 0; k < r.recordCount; ++k) {
        ResultsRecord rec;
        for (double& v : rec.values) {
            if (!in.nextDouble(v)) {
                fail(error, "results file ends in record line " + count(k + 1) + " of " +
                                count(r.recordCount));
                return std::nullopt;
            }
        }
        r.records.push_back(rec);
    }
    return r;
}

std::optional<StackedSignals> readStackedSignals(const std::string& text, long recordCount,
                                                 std::string* error, long maxRows) {
    TokenReader in(text);
    StackedSignals s;
    s.recordCount = recordCount < 0 ? 0 : recordCount;
    if (!in.nextLong(s.sampleCount)) {
        fail(error, "stacked-signal file is empty");
        return std::nullopt;
    }
    if (s.sampleCount < 0) {
        fail(error, "stacked-signal file gives a negative sample count (" +
                        count(s.sampleCount) + ")");
        return std::nullopt;
    }
    for (long j = 0; j <= s.recordCount; ++j) {
        double a = 0;
        if (!in.nextDouble(a)) {
            fail(error, "stacked-signal file ends in its offsets (" + count(j) + " of " +
                            count(s.recordCount + 1) + ")");
            return std::nullopt;
        }
        s.offsets.push_back(a);
    }
    const long rows = s.sampleCount < maxRows ? s.sampleCount : (maxRows < 0 ? 0 : maxRows);
    for (long i = 0; i < rows; ++i) {
        double t = 0;
        bool ok = in.nextDouble(t);
        if (ok) s.timesMs.push_back(t);
        for (long k = 0; ok && k < s.recordCount; ++k) {
            double v = 0;
            ok = in.nextDouble(v);
            s.values.push_back(v);
        }
        if (!ok) {
            fail(error, "stacked-signal file ends in row " + count(i + 1) + " of " +
                            count(s.sampleCount));
            return std::nullopt;
        }
    }
    return s;
}

std::string setManifestPath(const std::string& basePath) { return basePath + ".qset"; }

std::string resultSetProblem(const std::string& resultsPath) {
    const std::size_t keep = resultsPath.size() >= 4 ? resultsPath.size() - 4 : 0;
    const std::string base = resultsPath.substr(0, keep);
    const std::string manifest = setManifestPath(base);
    // The results file first: it is the last file of the set to be switched.
    const std::string odd = fileSetMismatch(
        manifest, {resultsPath, base + ".qvi", base + ".qid", base + "_TF.txt", base + ".qbl"});
    if (odd.empty()) return {};
    if (odd == manifest) return manifest + ": the manifest of the result files cannot be read";
    return odd + " is not of the run that wrote " + resultsPath +
           " (a run was stopped while it replaced its files); run the inversion again";
}

std::string dataSetProblem(const std::string& basePath) {
    const std::string manifest = setManifestPath(basePath);
    // The records only: they are switched after the sounding file, so a switch cut short
    // shows in them, and a sounding file edited by hand afterwards is no reason to refuse.
    std::vector<std::string> files;
    for (int k = 0; k <= kMaxRecordNumber; ++k) files.push_back(basePath + ".0" + std::to_string(k));
    // A record the data set has is never missing on purpose: without it the sounding is
    // another one.
    const std::string odd = fileSetMismatch(manifest, files, true);
    if (odd.empty()) return {};
    if (odd == manifest) return manifest + ": the manifest of the data set cannot be read";
    std::error_code ec;
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(odd, ec));
    return odd + (present ? " is not of the data set " : " is missing from the data set ") +
           basePath + ".inp was switched to (its writing was stopped before its end); make the data set again";
}

}  // namespace mrs
