// The model window's texts: grid cells to a model and back, the "+"/"-" steps, whole-number
// edits, the matrix view's loop texts, and the curves computed without writing files.
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/modelling/model_form.h"
#include "mrs/modelling/synthesis.h"
#include "test_kernels.h"

namespace mrs::modelling {
namespace {

TEST(ModelGrid, CellsInGridUnitsBecomeTheStoredModel) {
    std::string error;
    const auto model = modelFromGrid({{"5", "12.5", "15", "150", "-1.5", "400"},
                                      {" 25.25 ", "45", "30", "300", "2", "700"}}, &error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->layers.size(), 2u);
    // w per cent -> fraction, T2* and T1 ms -> s.
    const WaterLayer first{5, 12.5, 0.15, 0.15, -1.5, 0.4};
    EXPECT_EQ(model->layers[0], first);
    EXPECT_DOUBLE_EQ(model->layers[1].topM, 25.25);
    EXPECT_DOUBLE_EQ(model->layers[1].t1S, 0.7);
    // Back in grid units with the window's two formats.
    EXPECT_EQ(gridFromModel(*model, "0.0")[0], (GridRow{"5.0", "12.5", "15.0", "150.0", "-1.5", "400.0"}));
    EXPECT_EQ(gridFromModel(*model, "0.00")[1], (GridRow{"25.25", "45.00", "30.00", "300.00", "2.00", "700.00"}));
}

TEST(ModelGrid, TheFirstCellThatIsNotANumberStopsWithTheConversionMessage) {
    std::string error;
    EXPECT_FALSE(modelFromGrid({{"5", "12", "15", "150", "0", "400"}, {"5", "1,5", "x", "1", "1", "1"}}, &error));
    EXPECT_EQ(error, "'1,5' is not a valid floating point value");
    EXPECT_FALSE(modelFromGrid({{"5", "12", "", "150", "0", "400"}}, &error));
    EXPECT_EQ(error, "'' is not a valid floating point value");
}

TEST(ModelGrid, StepsOfPlusAndMinusPerColumn) {
    struct Row { int column; int direction; const char* text; double expected; };
    const Row rows[] = {
        {1, +1, "5", 5.25}, {2, -1, "12", 11.75},        // m
        {3, +1, "15", 15.1}, {5, -1, "0", -0.1},          // w (%) and DF (Hz)
        {4, +1, "150", 160}, {6, -1, "400", 390},         // T2* and T1 (ms)
    };
    for (const Row& r : rows) {
        std::string error;
        const auto v = steppedCell(r.text, r.column, r.direction, &error);
        ASSERT_TRUE(v) << r.column;
        EXPECT_DOUBLE_EQ(*v, r.expected) << r.column;
    }
    std::string error;
    EXPECT_FALSE(steppedCell("abc", 1, 1, &error));
    EXPECT_EQ(error, "'abc' is not a valid floating point value");
}

TEST(EditTexts, WholeNumbers) {
    struct Row { const char* text; std::optional<int> value; };
    const Row rows[] = {{"16", 16}, {" 40 ", 40}, {"-3", -3}, {"+7", 7}, {"0", 0},
                        {"", std::nullopt}, {"12.5", std::nullopt}, {"1e3", std::nullopt},
                        {"+-5", std::nullopt}, {"abc", std::nullopt}, {"99999999999", std::nullopt}};
    for (const Row& r : rows) EXPECT_EQ(editTextToInt(r.text), r.value) << "'" << r.text << "'";
    EXPECT_EQ(notAValidIntegerMessage("4a"), "'4a' is not a valid integer value");
}

TEST(MatrixView, LoopTextsOfTheModellingProgram) {
    KernelMatrix m = testing::integerMatrix();
    const struct { int type; const char* line; } rows[] = {
        {1, "circular, diameter = 100.0 m"}, {2, "square, side = 100.0 m"},
        {3, "eight, diameter = 100.0 m"}, {4, "square eight, side = 100.0 m"},
        {5, "non-standard, size = 100.0 m"}, {0, "non-standard, size = 100.0 m"}};
    for (const auto& r : rows) {
        m.loopType = r.type;
        const std::vector<std::string> lines = modelMatrixSummaryLines(m);
        ASSERT_GT(lines.size(), 4u);
        EXPECT_EQ(lines[2], "antenna: ");
        EXPECT_EQ(lines[3], r.line);
    }
}

TEST(LoopCheck, TypeAndSizeAsTheResultsFileCarriesThem) {
    KernelMatrix m = testing::integerMatrix();  // type 1, 100 m
    ModelData d;
    d.loopType = 1;
    d.loopSizeM = 100.0;
    EXPECT_FALSE(loopsDiffer(&m, &d));
    EXPECT_TRUE(loopsDiffer(&m, nullptr));       // no data: type 0, size 0
    EXPECT_TRUE(loopsDiffer(nullptr, &d));
    EXPECT_FALSE(loopsDiffer(nullptr, nullptr));
    d.loopType = 2;
    EXPECT_TRUE(loopsDiffer(&m, &d));
    d.loopType = 1;
    d.loopSizeM = 50;
    EXPECT_TRUE(loopsDiffer(&m, &d));
    m.loopSizeM = 12.25;  // written "%5.1f" into the results file: " 12.2"
    d.loopSizeM = 12.2;
    EXPECT_FALSE(loopsDiffer(&m, &d));
    d.loopSizeM = 12.3;
    EXPECT_TRUE(loopsDiffer(&m, &d));
}

// The curves shown while editing are those that "Make" writes into B.eq.
TEST(Preview, SameAmplitudesAsMakeAndTheLimitsOfTheEdits) {
    const KernelMatrix matrix = testing::integerMatrix();
    ModelFile settings;
    settings.model.layers = {{0.2, 12, 1.5, 0.005, 0, 6.0}, {25, 45, 0.3, 0.3, 1.0, 0.7}};
    settings.pulseCount = 3;
    settings.qmaxAms = 500;
    const ModelPreview p = previewModel(matrix, settings, nullptr);
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.pulseCount, 4);
    EXPECT_EQ(p.qmaxAms, 1000);
    ASSERT_EQ(p.q.size(), 4u);
    EXPECT_NEAR(p.q.front(), 60, 1e-9);
    EXPECT_NEAR(p.q.back(), 1000, 1e-9);
    // Top 0.2 m -> 0.5, w 150 % -> 100, T2* 5 ms -> 10, T1 6000 ms -> 5000.
    const WaterLayer held{0.5, 12, 1.0, 0.01, 0, 5.0};
    EXPECT_EQ(p.model.layers[0], held);

    const auto dir = std::filesystem::path(::testing::TempDir()) / ("preview_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    MakeRequest request;
    request.modelPath = (dir / "B.mod").string();
    request.settings = settings;
    const MakeResult made = makeSounding(&matrix, request);
    ASSERT_TRUE(made.error.empty()) << made.error;
    ASSERT_EQ(made.amplitudes.e1.size(), p.amplitudes.e1.size());
    for (std::size_t k = 0; k < p.q.size(); ++k) {
        EXPECT_EQ(p.q[k], made.q[k]);
        EXPECT_EQ(p.amplitudes.e1[k], made.amplitudes.e1[k]) << k;
        EXPECT_EQ(p.amplitudes.e2[k], made.amplitudes.e2[k]) << k;
    }
    std::filesystem::remove_all(dir);

    settings.pulseCount = 45;
    EXPECT_EQ(previewModel(matrix, settings, nullptr).pulseCount, 40);
}

TEST(Preview, WithDataThePulseMomentsAndTimingOfTheDataAndTheMisfit) {
    const KernelMatrix matrix = testing::integerMatrix();
    ModelData data;
    data.header.h = {120, 112, 20, 320, 120, 160, 20, 320, 120, 0, 0};
    data.f0Hz = 2000;
    data.q1 = {100, 400, 900, 1600};
    data.q2 = {110, 410, 910, 1700};
    data.e0Fid1 = {10, 20, 30, 40};
    data.e0Fid2 = {1, 2, 3, 4};
    ModelFile settings;
    settings.model.layers = {{5, 20, 0.2, 0.2, 0, 0.5}};
    const ModelPreview p = previewModel(matrix, settings, &data);
    ASSERT_TRUE(p.error.empty());
    EXPECT_EQ(p.q, data.q1);
    EXPECT_EQ(p.pulseCount, 4);
    EXPECT_EQ(p.qmaxAms, 1700);
    // dt = 2 ms: N = 240, D1 = 2 * 160 / 16 = 20 ms.
    EXPECT_EQ(p.timing[SoundingTiming::N], 240);
    EXPECT_EQ(p.timing[SoundingTiming::D1], 20);
    ASSERT_TRUE(p.compared);
    double fid1 = 0, fid2 = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        fid1 += std::fabs(std::abs(p.amplitudes.e1[k]) - data.e0Fid1[k]) / 4;
        fid2 += std::fabs(std::abs(p.amplitudes.e2[k]) - data.e0Fid2[k]) / 4;
    }
    EXPECT_NEAR(p.comparison.fid1, fid1, 1e-9);
    EXPECT_NEAR(p.comparison.fid2, fid2, 1e-9);
}

}  // namespace
}  // namespace mrs::modelling
