// The texts of the model window: the cells of the model grid and the edits as a model and
// back, the step of the "+" and "-" buttons, and the curves of a model computed without
// writing anything (the amplitudes the chart shows while the model is edited).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/modelling/forward_model.h"

namespace mrs::modelling {

// One row of the model grid as typed, in grid units: top (m), bottom (m), w (%), T2* (ms),
// DF (Hz), T1 (ms). In the window these are columns 1..6; column 0 holds the row number.
using GridRow = std::array<std::string, 6>;

// The rows as a model: w / 100, T2* and T1 / 1000. Nullopt with the conversion message
// ("'TEXT' is not a valid floating point value") of the first cell that is not a number.
std::optional<WaterModel> modelFromGrid(const std::vector<GridRow>& rows, std::string* error);

// The model in grid units, each value formatted with pattern ("0.0" when a model file is
// read, "0.00" after validation).
std::vector<GridRow> gridFromModel(const WaterModel& model, const char* pattern);

// Step of "+" and "-" in grid column 1..6: 0.25 m for top and bottom, 0.1 for w and DF,
// 10 ms for T2* and T1; 0 for any other column.
double gridStep(int column);

// The value of a cell after one step up (direction +1) or down (-1); nullopt with the
// conversion message when the cell is not a number.
std::optional<double> steppedCell(const std::string& text, int column, int direction,
                                  std::string* error);

// A whole-number edit text (spaces around it allowed, an optional sign); nullopt for
// anything else, including numbers beyond the int range.
std::optional<int> editTextToInt(std::string_view text);
// "'TEXT' is not a valid integer value".
std::string notAValidIntegerMessage(std::string_view text);

// Loop texts of the matrix view of this program: 1 "circular, diameter = ", 2 "square,
// side = ", 3 "eight, diameter = ", 4 "square eight, side = ", any other code
// "non-standard, size = ".
const char* modelLoopText(int loopType);
// The matrix summary with those loop texts.
std::vector<std::string> modelMatrixSummaryLines(const KernelMatrix& matrix);

// The loop check after a matrix or a data set is loaded: true when the loop types differ or
// the loop sizes do (a matrix or data set not loaded counts as type 0, size 0). The data set
// carries the matrix's loop size with one decimal, so the sizes are compared at that
// precision: a 12.25 m loop and its 12.2 m of the results file are the same loop.
bool loopsDiffer(const KernelMatrix* matrix, const ModelData* data);

// The curves of a model without any file written, by the rules of "Make": with data, the
// pulse moments, n, Qmax and timing of the data set; otherwise n and Qmax held to their
// limits and the logarithmic pulse moments; the timing and the model validated.
struct ModelPreview {
    std::string error;                  // nothing computed (too many layers for the kernel)
    std::vector<std::string> notices;   // values brought to their limits
    WaterModel model;                   // as validated
    SoundingTiming timing;              // as validated
    int pulseCount = 0;
    double qmaxAms = 0;
    std::vector<double> q;
    RecordHeader header;
    Amplitudes amplitudes;
    bool compared = false;              // data given: the comparison below holds
    Comparison comparison;
};
ModelPreview previewModel(const KernelMatrix& matrix, const ModelFile& settings,
                          const ModelData* data);

}  // namespace mrs::modelling
