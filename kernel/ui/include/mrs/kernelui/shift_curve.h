// The two curves of the frequency-shift chart, from the sorted table rows: the measured
// signal frequencies and the Larmor frequency over the same pulse moments, each carried on
// to the largest pulse moment Qmax (the measured one along the straight line through its
// last two rows, as the computation extrapolates it).
#pragma once

#include <vector>

namespace mrs::kernel::ui {

struct CurvePoint {
    double pulseMomentAms = 0.0;
    double frequencyHz = 0.0;
    bool operator==(const CurvePoint&) const = default;
};

struct ShiftCurves {
    std::vector<CurvePoint> measured;    // the rows
    CurvePoint measuredEnd;              // the measured line carried on to Qmax
    std::vector<CurvePoint> larmor;      // f_L at the rows' pulse moments, then at Qmax
};

// rows: at least two, sorted by pulse moment. Two rows with the same pulse moment give no
// slope; the line is then carried on level.
ShiftCurves shiftCurves(const std::vector<CurvePoint>& rows, double larmorHz, double qmaxAms);

}  // namespace mrs::kernel::ui
