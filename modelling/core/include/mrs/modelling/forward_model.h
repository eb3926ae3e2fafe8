// Forward computation of a sounding over a layered water-content model: the kernel of the
// matrix integrated over each layer, and the complex initial amplitudes of FID1 and FID2
// that a QUARN sounding would record for each pulse moment.
//
// The kernel is used as the matrix file stores it, as integers 10000 times the value; the
// interpolation in q and the integration over depth keep integers at each step, so that a
// model computed here and an inversion of the same matrix see the same numbers.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/record_file.h"

namespace mrs::modelling {

// Values the layer kernel holds: (n + 1) L at most.
inline constexpr int kLayerKernelCapacity = 1936;

// Empty when n pulse moments by L layers fit the layer kernel, else the reason.
std::string layerKernelProblem(int pulses, int layers);

// The scaled kernel table (re or im of the matrix) at depth node i (0-based) interpolated
// to pulse moment q: the nearest grid node among the 2nd..99th, then linearly towards the
// side of q (extrapolated from the end pair beyond the grid); truncated to an integer.
int kernelAtPulseMoment(const KernelMatrix& matrix, const std::vector<int>& table,
                        int depthIndex, double qAms);

// The kernel integrated over each layer, per pulse moment. raw(k, l) holds the integrated
// integers before the water content, g(k, l) = raw(k, l) times the layer's water fraction.
struct LayerKernel {
    int pulses = 0;
    int layers = 0;
    std::vector<std::complex<double>> raw;  // index k * layers + l
    std::vector<std::complex<double>> g;

    std::complex<double> at(int k, int l) const {
        return g[static_cast<std::size_t>(k * layers + l)];
    }
};

// Depth integration of one integer kernel profile (the 100 depth nodes interpolated to one
// pulse moment) from top to bottom (m): depths in decimetres truncated to integers, end
// nodes replaced by the layer bounds with interpolated (truncated) values, trapezoids
// summed with the factor 0.005 and the sum rounded as trunc(x + 0.5).
int integrateLayer(const std::vector<int>& depthDm, const std::vector<int>& profile,
                   double topM, double bottomM);

LayerKernel layerKernel(const KernelMatrix& matrix, const WaterModel& model,
                        const std::vector<double>& pulseMomentsAms);

struct Amplitudes {
    std::vector<std::complex<double>> e1;  // FID1 initial amplitude, nV
    std::vector<std::complex<double>> e2;  // FID2 initial amplitude, nV
};

// Dead-time and recovery factors of one layer for the header at Larmor frequency F.
struct LayerFactors {
    double h = 1;  // FID1 decay over the dead time after pulse 1
    double j = 1;  // FID2 decay over the dead time after pulse 2
    double i = 0;  // exp(-tau / T1): magnetisation not recovered between the pulses
};
LayerFactors layerFactors(const WaterLayer& layer, const RecordHeader& header, double larmorHz);

// E1(k) = sum_l H_l G(k, l) and E2(k) = sum_l (1 - I_l) J_l G(k, l).
Amplitudes forwardModel(const WaterModel& model, const LayerKernel& kernel,
                        const RecordHeader& header, double larmorHz);

// A results file of the inversion used as measured data for comparison.
struct ModelData {
    RecordHeader header;
    int layers = 0;
    double f0Hz = 0;
    int loopType = 0;
    double loopSizeM = 0;
    std::vector<double> q1, e0Fid1, q2, e0Fid2;  // columns 1, 2, 11 and 19 of the records

    int records() const { return static_cast<int>(q1.size()); }
    // The larger of the last q1 and the last q2: Qmax of a model made to the data.
    double qmaxAms() const;
};

// Reads B.qov. q2 is taken as 0 when the header's h8 is below 10. More than 40 records
// (the pulse moments a sounding holds) are refused, as is any results file the reader
// refuses; *error then says why.
std::optional<ModelData> parseModelData(const std::string& text, std::string* error);
std::optional<ModelData> readModelData(const std::string& path, std::string* error);

// Mean over k of | |E1(k)| - e0FID1(k) | and of | |E2(k)| - e0FID2(k) |.
struct Comparison {
    double fid1 = 0;
    double fid2 = 0;
};
Comparison compareWithData(const Amplitudes& amplitudes, const ModelData& data);

}  // namespace mrs::modelling
