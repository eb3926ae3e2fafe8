// The corrections of the reported quantities where none of them is the identity: a data set
// whose reference frequency differs from the matrix's Larmor frequency and whose header
// counts are all distinct and not multiples of their divisors. Expected values are worked by
// hand from the definitions (Python, double precision):
//   c = (F / f0)^2, td = h3 * 250 / f0 ms, v = exp(td / (T2* + 1)),
//   water % = 100 c w, corrected % = 100 c w v, permeability = Cp c w v T1^2,
//   transmissivity = permeability * thickness,
//   tau = (h6 / 2 + h5 / 16 + h4 + h3 / 16 + h2 / 2) dt in single precision, dt = 4000 / f0
//   (real divisions here: the recovery delay counts fractions of a sample).
#include <gtest/gtest.h>

#include "mrs/inversion/inversion.h"
#include "mrs/inversion/result_files.h"

namespace mrs::inversion {
namespace {

// h0..h10: h3 / 16 = 20 (333), h5 / 16 = 10 (165), h2 / 2 = 10 (21), h6 / 2 = 9 (19).
RecordHeader distinctHeader() {
    RecordHeader h;
    h.h = {100, 30, 21, 333, 120, 165, 19, 150, 110, 0, 0};
    return h;
}

}  // namespace

TEST(CorrectionFactors, ReportedLayersWithF0DifferentFromTheMatrix) {
    Sounding s;
    s.f0 = 2012.5;
    s.header = distinctHeader();
    InversionResult r;
    r.matrixLarmorHz = 2000.0;
    r.layers = {{0.0, 10.0, 0.2, 150.0, 400.0, 0.1}, {10.0, 30.0, 0.05, 40.0, 1200.0, 0.02}};
    ResultContext c;
    c.cp = 7e-9;
    const ResultsFile f = resultsFileOf(s, r, c);
    ASSERT_EQ(f.layers.size(), 2u);
    // c = 0.98761621851, td = 41.366459627 ms, v = 1.3151491270 and 2.7426868434.
    struct Expect {
        double water, corrected, permeability, transmissivity;
    };
    const Expect expect[2] = {{19.752324370201766, 25.977252151548612, 2.9094522409734455e-4, 2.9094522409734455e-3},
                              {4.9380810925504415, 13.543610043961587, 1.3651958924313283e-3, 2.7303917848626565e-2}};
    for (int k = 0; k < 2; ++k) {
        const ResultsLayer& l = f.layers[static_cast<std::size_t>(k)];
        EXPECT_NEAR(l.waterPercent, expect[k].water, 1e-12 * expect[k].water) << k;
        EXPECT_NEAR(l.waterCorrectedPercent, expect[k].corrected, 1e-12 * expect[k].corrected) << k;
        EXPECT_NEAR(l.permeability, expect[k].permeability, 1e-12 * expect[k].permeability) << k;
        EXPECT_NEAR(l.transmissivity, expect[k].transmissivity, 1e-12 * expect[k].transmissivity) << k;
    }
}

TEST(CorrectionFactors, RecoveryDelayCountsFractionsOfSamples) {
    // 9.5 + 10.3125 + 120 + 20.8125 + 10.5 = 171.125 samples of 4000 / 2012.5 ms (169 with
    // integer divisions, 4.2 ms less).
    const float dtMs = static_cast<float>(4000.0 / 2012.5);
    EXPECT_NEAR(recoveryDelayMs(distinctHeader(), dtMs), 340.12422360248447, 1e-4);
}

}  // namespace mrs::inversion
