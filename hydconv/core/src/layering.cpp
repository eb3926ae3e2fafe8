#include "mrs/hydconv/layering.h"

#include <algorithm>
#include <cmath>

namespace mrs::hyd {
namespace {

// The node whose |depth| (m) is nearest to a boundary; the first one wins a tie.
int nearestNode(const HydrusRun& run, double boundaryM) {
    int best = 0;
    double bestDistance = std::fabs(run.depthM(0) - boundaryM);
    for (int j = 1; j < run.nodeCount; ++j) {
        const double d = std::fabs(run.depthM(j) - boundaryM);
        if (d < bestDistance) {
            best = j;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

bool makeLayers(int n, double deepestDepthM, LayeredModel& model) {
    if (n < 1 || n > kMaxModelLayers) return false;
    const double zmax = std::max(deepestDepthM, kMinLayeringDepthM);
    model.count = n;
    model.topM[0] = 0;
    for (int i = 1; i < n; ++i) {
        const double ratio = static_cast<double>(i) / n;
        double bottom = zmax * ratio * ratio * ratio;
        const double top = model.topM[static_cast<std::size_t>(i - 1)];
        if (bottom - top < kMinLayerThicknessM) bottom = top + kMinLayerThicknessM;
        model.bottomM[static_cast<std::size_t>(i - 1)] = bottom;
        model.topM[static_cast<std::size_t>(i)] = bottom;
    }
    model.bottomM[static_cast<std::size_t>(n - 1)] = zmax;
    return true;
}

void averageProfile(const HydrusRun& run, int printTime, LayeredModel& model) {
    if (run.nodeCount < 1) return;
    const double deepest = run.deepestDepthM();
    for (int i = 0; i < model.count; ++i) {
        const std::size_t li = static_cast<std::size_t>(i);
        if (deepest < model.bottomM[li]) continue;
        const int first = nearestNode(run, model.topM[li]);
        const int last = nearestNode(run, model.bottomM[li]);
        if (last <= first) {
            model.water[li] = run.theta(first, printTime);
            continue;
        }
        double sum = 0;
        for (int j = first; j < last; ++j) sum += run.theta(j, printTime);
        model.water[li] = sum / (last - first);
    }
}

int layerContaining(const LayeredModel& model, double depthM) {
    int found = -1;
    for (int i = 0; i < model.count; ++i) {
        const std::size_t li = static_cast<std::size_t>(i);
        if (depthM >= model.topM[li] && depthM < model.bottomM[li]) found = i;
    }
    return found;
}

std::vector<std::vector<double>> observationLayerValues(const HydrusRun& run) {
    const int K = run.observationNodeCount();
    const int T = run.printTimeCount();
    std::vector<std::vector<double>> values(static_cast<std::size_t>(K),
                                            std::vector<double>(static_cast<std::size_t>(T), kNotCovered));
    const double deepest = run.deepestDepthM();
    LayeredModel model;
    for (int t = 0; t < T; ++t) {
        makeLayers(kObservationLayers, kObservationModelDepthM, model);
        averageProfile(run, t, model);
        for (int k = 0; k < K; ++k) {
            const double depth =
                std::fabs(run.observationDepth[static_cast<std::size_t>(k)]) / run.unitFactor;
            const int layer = layerContaining(model, depth);
            // A layer the profile does not reach holds no average of HYDRUS nodes.
            if (layer >= 0 && deepest >= model.bottomM[static_cast<std::size_t>(layer)]) {
                values[static_cast<std::size_t>(k)][static_cast<std::size_t>(t)] =
                    model.water[static_cast<std::size_t>(layer)];
            }
        }
    }
    return values;
}

}  // namespace mrs::hyd
