// The water-content model file (".mod") of the forward modelling, in its two layouts.
//
// Modelling layout (written by mrsmodel, read by every program that loads models):
//   line 1   the eight SoundingTiming values (ms), each "%5i "
//   line 2   the eight NoiseOptions: manual-signal flag, manual amplitude (nV), manual T2*
//            (ms), manual phase (degrees), manual frequency offset (Hz), frequency (Hz),
//            notch flag, notch frequency (Hz)
//   line 3   layer count, pulse count n, Qmax (A-ms), random-noise flag, random amplitude
//            (nV), noise-from-file flag, attenuation factor
//   layers   top (m), bottom (m), water content (fraction), T2* (s), frequency offset (Hz),
//            T1 (s)
//   then     the noise file path, and "Model: " followed by the comment.
// Converter layout (written by hydconv for the newer inversion program): line 1 holds the
// eleven RecordHeader values, line 3 the layer count, n, the smallest and the largest pulse
// moment, and the layer lines carry the water content in per cent and T2*, T1 in ms.
//
// Both are read as white-space separated tokens (strtod / strtol, a non-numeric token reads
// as 0); the layout is told by the number of tokens on line 1 (eight or eleven).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mrs/record_file.h"
#include "mrs/text_reader.h"

namespace mrs {

// Layers a model file holds.
inline constexpr int kModelFileLayers = 40;

// One layer of a water-content model, in the units the file stores.
struct WaterLayer {
    double topM = 0;
    double bottomM = 0;
    double water = 0;        // volume fraction 0..1
    double t2StarS = 0;      // decay time T2*, s
    double dfHz = 0;         // frequency offset of the layer's signal, Hz
    double t1S = 0;          // longitudinal relaxation time T1, s
    bool operator==(const WaterLayer&) const = default;
};

struct WaterModel {
    std::vector<WaterLayer> layers;
    bool operator==(const WaterModel&) const = default;
};

// Record lengths and delays of the pulse sequence, ms: noise N, pulse 1 P1, FID1, delay D1
// before pulse 2, pulse 2 P2, FID2, delay D2 before the spin echo, echo SE.
struct SoundingTiming {
    enum Index { N = 0, P1, FID1, D1, P2, FID2, D2, SE };
    std::array<int, 8> ms{240, 40, 240, 20, 40, 240, 0, 0};
    int& operator[](std::size_t i) { return ms[i]; }
    int operator[](std::size_t i) const { return ms[i]; }
    bool operator==(const SoundingTiming&) const = default;
};

// The noise dialog's eight numbers, stored as line 2 of a model file.
struct NoiseOptions {
    enum Index { ManualFlag = 0, ManualAmplitude, ManualT2Ms, ManualPhaseDeg, ManualDfHz,
                 FrequencyHz, NotchFlag, NotchHz };
    std::array<double, 8> v{0, 0, 0, 0, 0, 0, 0, 50};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    // A flag is set when its value truncates to a nonzero integer (saturated: a flag
    // read as 1e30 is set, NaN is not).
    bool manualSignal() const { return truncToInt(v[ManualFlag]) != 0; }
    bool notch() const { return truncToInt(v[NotchFlag]) != 0; }
    bool operator==(const NoiseOptions&) const = default;
};

enum class ModelLayout { Modelling, Converter };

struct ModelFile {
    ModelLayout layout = ModelLayout::Modelling;
    SoundingTiming timing;          // line 1 of the modelling layout
    RecordHeader header;            // line 1 of the converter layout
    NoiseOptions noiseOptions;      // line 2 of the modelling layout
    int pulseCount = 16;            // n
    double qminAms = 60;            // converter layout only
    double qmaxAms = 10000;
    bool randomNoise = false;
    double randomAmplitudeNv = 0;
    bool fileNoise = false;
    double attenuation = 0;
    WaterModel model;
    std::string noisePath;          // a record set whose files P<j>.0<k> hold recorded noise
    std::string comment;            // as read: it keeps the blank that follows "Model:"
};

// The modelling layout's text. A layer whose top lies below its bottom is written with its
// bottom at top + 0.1 m. The caller keeps the layer count within kModelFileLayers (more
// layers are not written: check with modelFileProblem first).
std::string formatModelFile(const ModelFile& file);
// The converter layout's text (header, layer count, n, qmin, qmax, layers, path, comment).
std::string formatConverterModelFile(const ModelFile& file);
// The classic layout as the HYDRUS converter writes it (its version 6.6): the same values
// and tokens as the modelling layout, read back by the same reader, spaced differently:
// line 1 the eight timing values " %4i", line 2 fixed zeros, line 3
// " %3i  %3i  %6.1f  0     0.00  0  0.00000" with the layer count, n and Qmax, layer lines
// ending in a blank.
std::string formatClassicConverterModelFile(const ModelFile& file);
// One layer line "%4.1f %4.1f %3.4f %3.4f %3.3f %3.4f" (+ " " when trailingBlank) and "\n",
// with the six values in the units given (the converter layout writes per cent and ms).
void appendModelLayerLine(std::string& out, double top, double bottom, double water,
                          double t2, double df, double t1, bool trailingBlank);

// What keeps a model from being written whole: more layers than the file holds. Empty when
// it can be written.
std::string modelFileProblem(const ModelFile& file);

// Writes formatModelFile (or the converter layout) whole; false and *error with the path
// and reason when it cannot be written or the model has more than kModelFileLayers layers.
bool writeModelFile(const std::string& path, const ModelFile& file, std::string* error,
                    ModelLayout layout = ModelLayout::Modelling);

// Reads either layout from a file's text. A layer count above kModelFileLayers or below 0,
// a file that ends before its layer lines, or binary content is refused with a message.
std::optional<ModelFile> parseModelFile(const std::string& text, std::string* error);
std::optional<ModelFile> readModelFile(const std::string& path, std::string* error);

}  // namespace mrs
