// Frequency shift: the signal frequency measured at a few pulse moments turned into an
// off-resonance value (rad/s) for every pulse moment of the grid.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mrs/kernel/kernel_constants.h"
#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel {

inline constexpr int kShiftTableSize = static_cast<int>(FrequencyShiftTable::Count);
inline constexpr int kMaxShiftZones = FrequencyShiftTable::MaxZones;

// dw_j = 2 pi (f(q_j) - f_L) with f interpolated linearly between the table rows and
// extrapolated along the first or last segment. A zone count of 0 gives all zeros. A count
// above 9 (more rows than the table holds) is taken as 9; a segment of zero length keeps the
// value of its first row instead of dividing by zero.
std::array<double, kGridNodes> OffResonance(const std::array<double, kShiftTableSize>& table,
                                            double larmorHz,
                                            const std::array<double, kGridNodes>& pulseMomentsAms);

// One row of the frequency-shift grid as the dialog holds it: pulse moment and signal
// frequency as texts.
struct ShiftRow {
    std::string pulseMoment;
    std::string frequency;
};

// Orders the rows by pulse moment, ascending, by exchanging neighbouring rows until no
// exchange is needed; each row moved down is rewritten in "0.0". A cell that is not a
// number stops the sort with the conversion message "'TEXT' is not a valid floating point
// value" and leaves the rows as they were.
std::optional<std::string> sortShiftRows(std::vector<ShiftRow>& rows);

}  // namespace mrs::kernel
