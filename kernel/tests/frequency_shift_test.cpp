#include "mrs/kernel/frequency_shift.h"
#include <cmath>

#include <gtest/gtest.h>

#include "mrs/kernel/kernel_grids.h"

namespace mrs::kernel {
namespace {

std::array<double, kShiftTableSize> table(std::initializer_list<double> rows) {
    std::array<double, kShiftTableSize> t{};
    t[0] = static_cast<double>(rows.size() / 2 - 1);
    std::size_t i = 1;
    for (double v : rows) t[i++] = v;
    return t;
}

TEST(OffResonance, InterpolatesAndExtrapolates) {
    std::array<double, kGridNodes> q{};
    q[0] = 1.0;
    q[1] = 550.0;
    q[2] = 100.0;
    q[99] = 5000.0;
    auto dw = OffResonance(table({100, 2000, 1000, 2010}), 2000.0, q);
    EXPECT_NEAR(dw[1], 2 * kPi * 5.0, 1e-9);
    EXPECT_NEAR(dw[0], 2 * kPi * -1.1, 1e-9);
    EXPECT_NEAR(dw[2], 0.0, 1e-12);
    EXPECT_NEAR(dw[99], 2 * kPi * (10.0 + 4000.0 / 900.0 * 10.0), 1e-9);
}

TEST(OffResonance, ZonesAndLimits) {
    std::array<double, kGridNodes> q = pulseMomentGrid(1000.0);
    auto off = OffResonance(std::array<double, kShiftTableSize>{}, 2000.0, q);
    for (double v : off) EXPECT_EQ(v, 0.0);
    // Three rows: a moment below the second row's uses the first segment.
    auto three = OffResonance(table({10, 2000, 100, 2009, 500, 2001}), 2000.0, q);
    EXPECT_NEAR(three[0], 2 * kPi * (-9.0 / 90.0 * 9.0), 1e-9);
    // A last row beyond Qmax is pulled back to Qmax: the line then ends at (Qmax, f_last).
    auto pulled = OffResonance(table({100, 2000, 2000, 2010}), 2000.0, q);
    EXPECT_NEAR(pulled[99], 2 * kPi * 10.0, 1e-9);
    // Equal moments and a zone count beyond the table give finite values.
    auto equal = OffResonance(table({100, 2005, 100, 2010}), 2000.0, q);
    for (double v : equal) EXPECT_TRUE(std::isfinite(v));
    auto big = table({100, 2000, 1000, 2010});
    big[0] = 1e9;
    for (double v : OffResonance(big, 2000.0, q)) EXPECT_TRUE(std::isfinite(v));
}

// Five rows, four segments of different slopes: a moment inside each segment (and below the
// first row) takes its own segment's line, so a neighbouring segment's gives another value.
// Worked by hand: f(q) = f_k + (q - q_k) (f_(k+1) - f_k) / (q_(k+1) - q_k).
TEST(OffResonance, EachSegmentTakesItsOwnRows) {
    std::array<double, kGridNodes> q{};
    const double moments[] = {50, 250, 700, 2000, 4000, 5000};
    const double expectedHz[] = {-1.0, 3.0, 4.5, 6.5, 4.0, -2.0};
    for (std::size_t i = 0; i < 6; ++i) q[i] = moments[i];
    q[99] = 5000.0;
    auto dw = OffResonance(table({100, 2000, 400, 2006, 1000, 2003, 3000, 2010, 5000, 1998}),
                           2000.0, q);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(dw[i], 2 * kPi * expectedHz[i], 1e-9) << "q = " << moments[i];
    }
}

TEST(SortShiftRows, OrdersByPulseMomentAndRewritesMovedRows) {
    std::vector<ShiftRow> rows = {{"500", "2001"}, {"10", "2000.04"}, {"100", "2009"}};
    EXPECT_FALSE(sortShiftRows(rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pulseMoment, "10");
    EXPECT_EQ(rows[0].frequency, "2000.04");  // moved up: kept as typed
    EXPECT_EQ(rows[1].pulseMoment, "100");
    EXPECT_EQ(rows[2].pulseMoment, "500.0");  // moved down: rewritten
    EXPECT_EQ(rows[2].frequency, "2001.0");

    std::vector<ShiftRow> bad = {{"5", "2000"}, {"x1", "2000"}};
    EXPECT_EQ(sortShiftRows(bad), "'x1' is not a valid floating point value");
    EXPECT_EQ(bad[0].pulseMoment, "5");
}

}  // namespace
}  // namespace mrs::kernel
