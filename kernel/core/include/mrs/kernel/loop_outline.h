// The map outline of the transmitter loop, as the program draws it (east and north in m),
// and the checks of the loop dialog.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel {

// The job keeps the outlines in two arrays of 100 points; the transmitter uses the first 50
// slots (slot 0), a receiver the second 50 (slot 1).
struct LoopOutline {
    std::array<double, 100> east{};
    std::array<double, 100> north{};
    std::array<int, 2> points{};  // points used in each slot
};

// Points of the outline of a loop type: 31 circle, 5 square, 33 eight, 10 eight square.
int outlinePointCount(int loopType);

// Fills one slot with the outline of the loop: the shape of its type and size, turned
// clockwise by the azimuth (eights are first turned by 90 degrees so that at azimuth 0 the
// lobes lie north and south; a circle is not turned), then moved by the shifts. A type
// outside 1..4 leaves the slot empty.
void BuildOutline(LoopOutline& outline, int slot, const LoopSpec& loop);

// The outline drawn as rows of dots: each segment cut into trunc(32/S) x 50 dots (S the
// number of segments of the type), then the last point. A type outside 1..4 gives no dots.
struct MapPoint {
    double east = 0.0;
    double north = 0.0;
};
std::vector<MapPoint> outlineDots(const LoopOutline& outline, int slot, int loopType);

// The common range of both chart axes for the dots: the smallest and largest east or north
// value, widened to min - 0.08 |min| and max + 0.08 |max|.
struct AxisRange {
    double minimum = 0.0;
    double maximum = 0.0;
};
AxisRange outlineAxisRange(const std::vector<MapPoint>& dots);

// Checks of a transmitter loop shared by the loop dialog and the job's validation: bounds
// (inclusive) and messages.
inline constexpr double kMinLoopSizeM = 0.1, kMaxLoopSizeM = 500;
inline constexpr double kMinTurns = 1, kMaxTurns = 50000;
inline constexpr const char* kSelectTxLoopMessage = "Select Tx loop";
inline constexpr const char* kTxSizeMessage = "Tx size is wrong (0.1m < size < 500m)";
inline constexpr const char* kTxTurnsMessage = "Tx number of turns is wrong (1 < turns < 50000)";

// The items of the type combo of the loop dialog, in order (codes 1..4), then an empty item.
inline constexpr std::array<const char*, 4> kLoopTypeItems = {
    "circular (type 1)", "square (type 2)", "eight (type 3)", "eight square (type 4)"};

// What the loop dialog holds: the combo's text and the edit texts.
struct LoopDialogForm {
    std::string CBTx;
    std::string ETxSize;
    std::string ETxDirect;  // azimuth
    std::string ETxTurns;
    std::string ETxLSepar;  // separation of an eight's lobes
};

// The dialog's values for a loop: the combo item of its type (none for type 0) and the
// numbers in their shortest decimal text.
LoopDialogForm showLoop(const LoopSpec& loop);

// Checks the dialog's values in order (type, size, azimuth, turns, separation); each value
// that passes is stored into working at once, so a later failure keeps the earlier values.
// On success the receiver's type becomes 0. Returns the first failure's message, or "".
std::string validateLoopDialog(const LoopDialogForm& form, LoopSpec& working, LoopSpec& receiver);

}  // namespace mrs::kernel
