#include "mrs/kernelui/shift_curve.h"

namespace mrs::kernel::ui {

ShiftCurves shiftCurves(const std::vector<CurvePoint>& rows, double larmorHz, double qmaxAms) {
    ShiftCurves c;
    c.measured = rows;
    for (const CurvePoint& r : rows) c.larmor.push_back({r.pulseMomentAms, larmorHz});
    c.larmor.push_back({qmaxAms, larmorHz});
    if (rows.size() < 2) {
        c.measuredEnd = rows.empty() ? CurvePoint{qmaxAms, larmorHz}
                                     : CurvePoint{qmaxAms, rows.back().frequencyHz};
        return c;
    }
    const CurvePoint& a = rows[rows.size() - 2];
    const CurvePoint& b = rows.back();
    const double dq = b.pulseMomentAms - a.pulseMomentAms;
    const double slope = dq != 0.0 ? (b.frequencyHz - a.frequencyHz) / dq : 0.0;
    c.measuredEnd = {qmaxAms, b.frequencyHz + (qmaxAms - b.pulseMomentAms) * slope};
    return c;
}

}  // namespace mrs::kernel::ui
