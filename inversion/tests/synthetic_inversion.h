// Kernel matrices and processed soundings built from a known model, for the tests of the
// inversion.
//
// The kernel is a simple physical caricature of a coincident circular loop of radius a:
// the pulse field falls off with depth as B(z) = (1 + (z / a)^2)^(-3/2), a pulse moment q
// tips the spins by theta = kappa q B(z), and a thin layer returns A B(z) |sin theta|. It
// has what matters for the inversion: small moments see the surface, large ones reach down
// to about three loop radii, and neighbouring moments overlap.
#pragma once

#include <string>
#include <vector>

#include "mrs/inversion/inversion.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/kernel_matrix.h"

namespace mrs::testing {

struct LoopKernel {
    double radiusM = 50;
    double qmaxAms = 10000;
    double maxDepthM = 150;
    double qRightAngleAms = 300;  // q that tips the spins at the surface by 90 degrees
    double amplitude = 2000;      // scaled units of the matrix file
    int loopType = 1;
    double loopSizeM = 100;
};

// The grids of the kernel program: q_j = (((Qmax - 1 - Qmax/500)^(1/4)) j/99)^4 +
// (Qmax/500) j/99 + 1 and z_i likewise with the power 2.5 (z_0 = 0.05 m, z_99 = D).
KernelMatrix makeLoopKernel(const LoopKernel& spec);

// A layered model: water content, T2* and T1 per depth interval.
struct ModelLayer {
    double topM, bottomM;
    double w;
    double t2StarMs;
    double t1Ms;
};

struct SoundingSpec {
    std::vector<double> q1;          // ascending
    double f0 = 2000;
    RecordHeader header;
    int windowSamples = 100;
    double relativeNoise = 0;        // standard deviation of the multiplicative noise
    unsigned long long seed = 7;
};

// A header with pulses of 20 samples, no dead times, FID1 and FID2 of fid samples.
RecordHeader inversionHeader(int fid);

// The Sounding that processing would give for the model if every fit were perfect: e0 and
// the fitted curves from the model's layer kernel (sum of the layers' decays), the FID2
// amplitudes after the recovery delay. q2 = q1.
inversion::Sounding makeSounding(const KernelMatrix& matrix, const std::vector<ModelLayer>& model,
                                 const SoundingSpec& spec);

// Log-spaced pulse moments from q0 to q1 (A ms).
std::vector<double> logSpaced(double q0, double q1, int n);

// Thickness-weighted mean of the inverted water content over [top, bottom].
double meanWater(const inversion::InversionResult& result, double topM, double bottomM);

// Writes a matrix file to path (formatKernelMatrix).
void writeMatrix(const std::string& path, const KernelMatrix& matrix);

}  // namespace mrs::testing
