// What the main window of mrskernel holds of a job, and the two steps between it and the
// KernelJob: ShowJob (job -> window) and ValidateJob (window -> checked job).
//
// The window's edit boxes and grid cells hold texts; the numbers are taken from them only
// when the job is validated, and a text that is not a number stops the validation with
// "'TEXT' is not a valid floating point value". The loop records and the frequency-shift
// table are kept as numbers by their dialogs.
#pragma once

#include <string>
#include <vector>

#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel {

// One row of the "Geoelectrical cross-section" grid SGData: depths in m, resistivity in
// ohm-m, as the cells show them.
struct LayerRow {
    std::string From;
    std::string To;
    std::string Resistivity;
    bool operator==(const LayerRow&) const = default;
};

struct JobForm {
    std::string ELarmFreq;  // Larmor frequency (Hz)
    std::string EInclin;    // inclination of the geomagnetic field, without sign (degrees)
    std::string EMaxDepth;  // maximum depth (m), without sign
    std::string EPulsDur;   // pulse duration (ms)
    std::string EMaxPulse;  // maximum pulse moment (A-ms)
    bool RBNorth = true;    // hemisphere: North checked, else South
    bool SingleDepthMode = false;
    bool CBElP = false;        // elliptical polarization
    bool CBFreqShift = false;  // frequency shift on; the "Set" button follows it
    std::vector<LayerRow> SGData;  // 1 to 6 rows; the "Layers" counter shows their number

    LoopSpec transmitter;  // kept by the loop dialog
    LoopSpec receiver;
    FrequencyShiftTable frequencyShift;  // kept by the frequency-shift dialog

    // Out-of-range counts of the job that ShowJob replaced (see ShowJob), one text each.
    std::vector<std::string> notices;
    // Values that the one-decimal display changed, with both values, one text each
    // ("Larmor frequency (Hz) 2000.45 is shown and computed as 2000.5"): the job is taken
    // back from the window's texts, so these are the values a run computes with.
    std::vector<std::string> rounded;

    bool operator==(const JobForm&) const = default;
};

// The window's values for a job. singleDepthMode is the window's current mode: a negative
// stored depth switches it on, a positive one leaves it as it is.
// - The frequency, pulse duration, pulse moment, depth and inclination show in "0.0", the
//   depth and inclination without sign; inclination >= 0 selects South. Every value that
//   this display changes is named in rounded (signed as the job stores it).
// - A layer count outside 1 to 6 (after truncation) shows one layer; a frequency-shift
//   zone count outside 0 to 9 shows the option off. Either adds a notice.
// - Row 0 starts at "0.0"; row k + 1 starts where row k ends.
JobForm ShowJob(const KernelJob& job, bool singleDepthMode = false);

// The "Layers" counter (1 to 6; other counts are held at the nearest end): rows are
// appended with "0.0" in To and Resistivity and From = the previous row's To, or removed
// from the end, until the grid has that many rows.
void setLayerCount(JobForm& form, int count);

// After an edit in the grid: the From cell of each row k + 1 becomes the To cell of row k
// (row 0 keeps its From).
void followFromColumn(JobForm& form);

struct JobCheck {
    std::string message;  // empty on success
    bool ok() const { return message.empty(); }
};

// Checks the window's values in order and returns the first failure's message. When every
// check passes, the values are gathered into job (its path strings are kept): the shift
// table is cleared unless CBFreqShift is checked, the reserved blocks are cleared, the
// receiver's type becomes 0 (in form and job), and a last layer ending above
// 1.5 x |maximum depth| is extended to it, also in the grid. On failure neither form nor
// job changes.
JobCheck ValidateJob(JobForm& form, KernelJob& job);

}  // namespace mrs::kernel
