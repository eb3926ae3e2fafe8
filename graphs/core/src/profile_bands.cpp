#include "mrs/graphs/profile_bands.h"

#include <cmath>

#include "mrs/file_io.h"
#include "mrs/results_file.h"

namespace mrs::graphs {
namespace {

// The results file gives depths to 0.1 m, the appraisal file to 0.01 m.
constexpr double kDepthTolerance = 0.051;

float f32(double v) { return static_cast<float>(v); }

bool sameLayers(const AppraisalFile& a, const ResultsFile& r) {
    if (a.rows.size() != r.layers.size()) return false;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (std::fabs(a.rows[i].topM - r.layers[i].topM) > kDepthTolerance ||
            std::fabs(a.rows[i].bottomM - r.layers[i].bottomM) > kDepthTolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string appraisalPathOfResults(const std::string& resultsPath) {
    const std::size_t keep = resultsPath.size() >= 4 ? resultsPath.size() - 4 : 0;
    return resultsPath.substr(0, keep) + "_appraisal.txt";
}

void clearProfileBands(GraphModel& m) {
    for (int kind : {kWaterContentZ, kT2StarZ}) {
        m.kind(kind).band.clear();
        m.kind(kind).hasDepthMark = false;
    }
}

void setProfileBands(GraphModel& m, const AppraisalFile& a) {
    clearProfileBands(m);
    for (const AppraisalRow& r : a.rows) {
        m.kind(kWaterContentZ).band.push_back({-f32(r.topM), -f32(r.bottomM), f32(r.wP05), f32(r.wP95)});
        m.kind(kT2StarZ).band.push_back({-f32(r.topM), -f32(r.bottomM), f32(r.t2P05), f32(r.t2P95)});
    }
    for (int kind : {kWaterContentZ, kT2StarZ}) {
        m.kind(kind).hasDepthMark = true;
        m.kind(kind).depthMark = -f32(a.depthOfInvestigationM);
    }
}

std::string loadProfileBands(GraphModel& m, const std::string& resultsPath,
                             const ResultsFile& results) {
    clearProfileBands(m);
    const std::string path = appraisalPathOfResults(resultsPath);
    std::string error;
    const std::optional<std::string> text = readWholeFile(path, &error);
    if (!text) return "";  // no appraisal of these results
    // A set with a manifest holds its appraisal: one it does not name (or names as gone), or
    // that differs from it, is of another run or its switch was cut short.
    const std::size_t keep = resultsPath.size() >= 4 ? resultsPath.size() - 4 : 0;
    const std::string manifest = setManifestPath(resultsPath.substr(0, keep));
    if (fileExists(manifest) &&
        (!fileSetNames(manifest, path) || !fileSetMismatch(manifest, {path}).empty())) {
        return path + ": not of the run that wrote " + resultsPath + "; no band is drawn";
    }
    const std::optional<AppraisalFile> a = readAppraisalFile(*text, &error);
    if (!a) return path + ": " + error + "; no band is drawn";
    if (!sameLayers(*a, results)) {
        return path + ": its layers are not those of " + resultsPath +
               " (an appraisal of other results); no band is drawn";
    }
    setProfileBands(m, *a);
    return "";
}

}  // namespace mrs::graphs
