#include <gtest/gtest.h>

#include "mrs/appraisal_file.h"
#include <clocale>

namespace mrs {
namespace {

AppraisalFile twoLayers() {
    AppraisalFile f;
    f.depthOfInvestigationM = 62.25;
    f.rows.push_back({0, 1, 3.5, 1.25, 6.75, 150, 120.5, 180.25, 300, 250, 350, 1.5e-4, 1e-4,
                      2e-4, 1.5e-4, 1e-4, 2e-4, 0.035, 0.0125, 0.0675});
    f.rows.push_back({1, 12.3, 25.125, 24, 26, 200, 190, 210, 400, 380, 420, 3e-3, 2.5e-3,
                      3.5e-3, 3.39e-2, 2.825e-2, 3.955e-2, 2.87, 2.72, 3.01});
    return f;
}

TEST(AppraisalFile, ExactText) {
    const std::string expected =
        "# top_m bottom_m w_median w_p05 w_p95 t2_median t2_p05 t2_p95 t1_median t1_p05 "
        "t1_p95 perm_median perm_p05 perm_p95 trans_median trans_p05 trans_p95 wcol_median "
        "wcol_p05 wcol_p95\n"
        "# depth of investigation: 62.2 m\n"
        "0.00 1.00 3.500 1.250 6.750 150.0 120.5 180.2 300.0 250.0 350.0 1.500000e-04 "
        "1.000000e-04 2.000000e-04 1.500000e-04 1.000000e-04 2.000000e-04 0.0350 0.0125 0.0675\n"
        "1.00 12.30 25.125 24.000 26.000 200.0 190.0 210.0 400.0 380.0 420.0 3.000000e-03 "
        "2.500000e-03 3.500000e-03 3.390000e-02 2.825000e-02 3.955000e-02 2.8700 2.7200 3.0100\n";
    EXPECT_EQ(formatAppraisalFile(twoLayers()), expected);

    // Numbers never follow the user's locale.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    const std::string text = formatAppraisalFile(twoLayers());
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, expected);
}

TEST(AppraisalFile, ReadsBackWhatItWrites) {
    const std::optional<AppraisalFile> back = readAppraisalFile(formatAppraisalFile(twoLayers()));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->depthOfInvestigationM, 62.2);
    ASSERT_EQ(back->rows.size(), 2u);
    EXPECT_DOUBLE_EQ(back->rows[1].bottomM, 12.3);
    EXPECT_DOUBLE_EQ(back->rows[1].wP05, 24.0);
    EXPECT_DOUBLE_EQ(back->rows[1].t2P95, 210.0);
    EXPECT_DOUBLE_EQ(back->rows[0].wcolP95, 0.0675);
    // Written on Windows.
    std::string crlf;
    for (char c : formatAppraisalFile(twoLayers())) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(readAppraisalFile(crlf));
    EXPECT_EQ(readAppraisalFile(crlf)->rows.size(), 2u);
}

TEST(AppraisalFile, RefusesWhatIsNotOne) {
    const std::string good = formatAppraisalFile(twoLayers());
    const std::string noDepth = good.substr(0, good.find('\n') + 1) + "0 1 2\n";
    const std::string shortRow = good.substr(0, good.find("0.00 1.00")) + "0.00 1.00 3.5\n";
    struct Row {
        std::string text;
        const char* why;
    };
    for (const Row& row : {Row{"", "first line"}, Row{"0 1 2\n", "first line"},
                           Row{noDepth, "line 2"}, Row{shortRow, "layer row 1 has 3 of the 20"}}) {
        std::string error;
        EXPECT_FALSE(readAppraisalFile(row.text, &error));
        EXPECT_NE(error.find(row.why), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(readAppraisalFile(good, &error, 1));
    EXPECT_NE(error.find("more than 1 layer rows"), std::string::npos) << error;
}

}  // namespace
}  // namespace mrs
