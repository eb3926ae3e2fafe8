#include "mrs/kernelui/shift_curve.h"

#include <gtest/gtest.h>

namespace mrs::kernel::ui {
namespace {

TEST(ShiftCurves, CarryTheLastSegmentToQmax) {
    const ShiftCurves c = shiftCurves({{100, 2000}, {500, 2002}, {1000, 2010}}, 2000, 2000);
    // Through the last two rows: slope 8 Hz per 500 A-ms.
    EXPECT_EQ(c.measuredEnd, (CurvePoint{2000, 2026}));
    ASSERT_EQ(c.larmor.size(), 4u);
    EXPECT_EQ(c.larmor.front(), (CurvePoint{100, 2000}));
    EXPECT_EQ(c.larmor.back(), (CurvePoint{2000, 2000}));
    EXPECT_EQ(c.measured.size(), 3u);
}

TEST(ShiftCurves, LastTwoRowsAtOnePulseMomentCarryLevel) {
    const ShiftCurves c = shiftCurves({{100, 2000}, {100, 2004}}, 2000, 500);
    EXPECT_EQ(c.measuredEnd, (CurvePoint{500, 2004}));
}

}  // namespace
}  // namespace mrs::kernel::ui
