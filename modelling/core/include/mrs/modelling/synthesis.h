// Synthetic QUARN soundings over a water-content model: the record of every pulse moment
// with its FID1, FID2 and transmitter currents, optional disturbances (uniform random
// noise, a hand-made signal in place of the model, the power-line notch, noise recorded in
// the field), and the "Make" sequence that writes the model file, the amplitude table, the
// sounding file and the record files of one data set.
#pragma once

#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mrs/modelling/forward_model.h"
#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/synthetic_files.h"

namespace mrs::modelling {

// The disturbances of a synthetic sounding ("Add Noise" and the noise dialog).
struct NoiseSettings {
    bool addNoise = false;        // without it: no random noise, no file noise, no manual
                                  // signal and no notch
    NoiseOptions options;         // manual signal and notch
    bool randomNoise = false;
    double randomAmplitudeNv = 0; // b: draws are uniform in [-b, 0.9998 b]
    bool fileNoise = false;
    std::string noisePath;        // a record set: its files P<j>.0<k>, P without the
                                  // path's last four characters
    double attenuation = 0;       // factor on the recorded noise
    int fileCount = 1;            // noise files per pulse moment
};

// Noise files read per pulse moment at most.
inline constexpr int kMaxNoiseFiles = 100;

// The draws of the random noise: b (r - 5000) 0.0002 with r the generator's value modulo
// 10000. The generator is the standard Mersenne twister, so a given seed gives the same
// sounding on every machine.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : generator_(seed) {}
    // A seed from the clock, for a new sounding each time.
    static std::uint32_t clockSeed();
    double draw(double amplitudeNv) {
        const auto r = static_cast<int>(generator_() % 10000u);
        return amplitudeNv * (r - 5000) * 0.0002;
    }

private:
    std::mt19937 generator_;
};

struct SynthesisInput {
    const WaterModel* model = nullptr;   // validated
    const LayerKernel* kernel = nullptr; // of model at the pulse moments q
    std::vector<double> q;               // A-ms
    RecordHeader header;
    double larmorHz = 0;                 // of the matrix
    int loopType = 1;                    // of the matrix
    NoiseOptions options;                // as accepted by the dialog
    bool manualSignal = false;
    bool notch = false;
    double randomAmplitudeNv = 0;        // b (0: the draws are made and add nothing)
    double attenuation = 0;              // a (0: no file noise)
    std::string noisePath;
    int fileCount = 1;
};

struct SynthesisOutput {
    std::vector<SyntheticRecord> records;        // one per pulse moment
    std::vector<std::string> missingNoiseFiles;  // noise files that could not be read
    std::string error;                           // set when nothing could be made
};

// Sample lines of every record: S = max(h0, h2, h4, h6, h8, h10).
int sampleLineCount(const RecordHeader& header);

// The records of all pulse moments, in order k = 1..n, drawing from one noise source.
SynthesisOutput synthesizeRecords(const SynthesisInput& input, NoiseSource& noise);

// B.eq: one line per pulse moment with q, E1 (re, im, modulus, phase in degrees), E2.
std::string formatAmplitudeTable(const std::vector<double>& q, const Amplitudes& amplitudes);

// Phase in degrees as the amplitude table and the sounding file give it: the four-quadrant
// angle times 180 / 3.14159.
double phaseDegrees(std::complex<double> value);

inline constexpr const char* kNoMatrixMessage = "Matrix has not been loaded";

struct MakeRequest {
    std::string modelPath;       // the model file chosen; B is this path without extension
    ModelFile settings;          // model, timing, n, Qmax and comment as edited
    NoiseSettings noise;
    const ModelData* data = nullptr;  // "Data" checked: pulse moments and timing of the data
    std::uint32_t seed = 0;
    WritingTime when;
};

struct MakeResult {
    std::string error;                      // nothing was written
    std::vector<std::string> notices;       // values brought to their limits; with the
                                            // notch, each harmonic it treats near the signal
    std::vector<std::string> fileErrors;    // files that could not be written or deleted
    std::vector<std::string> missingNoiseFiles;
    std::vector<std::string> written;       // paths, in writing order
    std::string basePath;
    WaterModel model;                       // as validated and used
    SoundingTiming timing;
    RecordHeader header;
    int pulseCount = 0;
    double qmaxAms = 0;
    std::vector<double> q;
    Amplitudes amplitudes;
    bool compared = false;
    Comparison comparison;
};

// The "Make" sequence after its dialogs. matrix is null (or has the frequency 1) when no
// matrix is loaded. Files: B.mod, B.eq, B.inp and B.01 .. B.0n, written as one set (FileSet)
// that also removes B.00, B.0(n+1) .. B.040 and B.f0 .. B.f40: a file that cannot be
// written (a read-only B.mod, a full disk) or a run that is stopped leaves the previous data
// set whole, replaced files keep their modes and links, and two runs on one B take turns.
// The set's manifest (setManifestPath) lets the inversion refuse a data set whose
// switch was cut short. A model with more layers than the model file or the layer kernel
// holds, or records longer than a record file may be, are refused before anything is
// written.
MakeResult makeSounding(const KernelMatrix* matrix, const MakeRequest& request);

// The amplitudes of a model without writing anything (the "+" and "-" buttons).
Amplitudes modelAmplitudes(const KernelMatrix& matrix, const WaterModel& validatedModel,
                           const std::vector<double>& q, const RecordHeader& header);

// Deletes the files B.0j and B.fj, j = 0..40, of the base path; only those exact names and
// only plain files. Failures are appended to *errors.
void deleteOldRecords(const std::string& basePath, std::vector<std::string>* errors);

// What "Make" would replace at a base path: the record files B.0j (j = 0..40) that are
// there, and whether B.mod or B.inp is.
struct ExistingDataSet {
    int records = 0;
    bool modelFile = false;
    bool soundingFile = false;
    bool exists() const { return records > 0 || modelFile || soundingFile; }
};
ExistingDataSet existingDataSet(const std::string& basePath);

}  // namespace mrs::modelling
