#include "mrs/inversion/layer_kernel.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "synthetic_inversion.h"

namespace fs = std::filesystem;

namespace mrs::inversion {
namespace {

TEST(AutomaticLayers, TwelveLayersOverAHundredMetres) {
    // Layer 3 would end at 101^(3/12) = 3.170 m and so be thinner than layer 2; it is made
    // as thick as layer 2 instead.
    const double bottoms[] = {1,     2.158, 3.316, 4.657, 6.841, 10.05,
                              14.76, 21.69, 31.86, 46.80, 68.75, 100};
    const LayerGeometry g = automaticLayers(12, 100.0);
    ASSERT_EQ(g.count(), 12);
    EXPECT_EQ(g.topM[0], 0.0);
    for (int k = 0; k < 12; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        EXPECT_NEAR(g.bottomM[kk], bottoms[k], 0.006) << "layer " << k + 1;
        if (k > 0) {
            EXPECT_EQ(g.topM[kk], g.bottomM[kk - 1]);
            if (k < 11) {
                EXPECT_GE(g.bottomM[kk] - g.topM[kk], g.bottomM[kk - 1] - g.topM[kk - 1]);
            }
        }
    }
    EXPECT_EQ(g.bottomM[11], 100.0);
}

TEST(AutomaticLayers, FewLayersAndShallowMatrices) {
    LayerGeometry g = automaticLayers(1, 90.0);
    ASSERT_EQ(g.count(), 1);
    EXPECT_EQ(g.bottomM[0], 90.0);
    g = automaticLayers(3, 90.0);
    ASSERT_EQ(g.count(), 3);
    EXPECT_DOUBLE_EQ(g.bottomM[0], 30.0);
    EXPECT_DOUBLE_EQ(g.topM[2], 60.0);
    EXPECT_EQ(g.bottomM[2], 90.0);

    // 40 layers fit above 100 m; above 10 m the thickness rule reaches the bottom at
    // layer 10, which then is the last one (no layer ends above its top).
    EXPECT_EQ(automaticLayers(40, 100.0).count(), 40);
    g = automaticLayers(20, 10.0);
    ASSERT_LT(g.count(), 20);
    EXPECT_EQ(g.bottomM.back(), 10.0);
    for (int k = 0; k < g.count(); ++k) {
        EXPECT_GT(g.bottomM[static_cast<std::size_t>(k)], g.topM[static_cast<std::size_t>(k)]);
    }
    g = automaticLayers(8, 0.5);
    ASSERT_EQ(g.count(), 1);
    EXPECT_EQ(g.bottomM[0], 0.5);
}

// A bilinear kernel |K| = z q / 10 on integer grids (z = 1..100 m, q = 10..1000 A ms) is
// interpolated and integrated exactly: G = 0.1 (q / 10) (b^2 - a^2) / 2, also for moments
// beyond the grid and for the top layer above the first grid depth.
TEST(LayerKernel, BilinearKernelIsIntegratedExactly) {
    KernelMatrix m;
    for (int j = 0; j < 100; ++j) {
        m.pulseMomentsAms[static_cast<std::size_t>(j)] = 10.0 * (j + 1);
        m.depthsM[static_cast<std::size_t>(j)] = j + 1.0;
    }
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
            const auto k = static_cast<std::size_t>(KernelMatrix::index(i, j));
            // 3-4-5 triangle: the amplitude is exactly 5 (i + 1)(j + 1).
            m.re[k] = 3 * (i + 1) * (j + 1);
            m.im[k] = 4 * (i + 1) * (j + 1);
        }
    }
    ASSERT_FALSE(matrixUnusableForInversion(m));
    const std::vector<double> q = {10.0, 25.0, 500.0, 995.0, 1000.0, 4.0, 1200.0};
    LayerGeometry layers;
    layers.topM = {0.0, 0.5, 3.2, 3.4, 40.0};
    layers.bottomM = {0.5, 3.2, 3.4, 40.0, 100.0};
    const LayerKernel G = integrateLayerKernel(m, kernelAmplitudes(m), q, layers);
    for (std::size_t r = 0; r < q.size(); ++r) {
        for (int k = 0; k < layers.count(); ++k) {
            const double a = layers.topM[static_cast<std::size_t>(k)];
            const double b = layers.bottomM[static_cast<std::size_t>(k)];
            // |K| = 5 z q / 10 (z in m, index i + 1 = z; j + 1 = q / 10).
            const double expected = 0.1 * 5.0 * (q[r] / 10.0) * (b * b - a * a) / 2.0;
            EXPECT_NEAR(G.at(static_cast<int>(r), k), expected, 1e-9 * (1 + expected))
                << "q " << q[r] << " layer " << k + 1;
        }
    }
}

class MatrixFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_layer_kernel_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "m.mrm").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string path_;
};

TEST_F(MatrixFile, ErrorsOfTheMatrixFile) {
    const std::vector<double> q = {100, 200, 300};
    LayerKernelBuild b = buildLayerKernel(path_, q, 3, 1);
    EXPECT_EQ(b.errorCode, 3);
    EXPECT_NE(b.detail.find(path_), std::string::npos);

    KernelMatrix m = testing::makeLoopKernel({});
    testing::writeMatrix(path_, m);
    b = buildLayerKernel(path_, q, 3, 1);
    EXPECT_EQ(b.errorCode, 0) << b.detail;
    EXPECT_EQ(b.G.rows(), 3);
    EXPECT_EQ(b.G.cols(), 3);
    EXPECT_EQ(b.inclinationDeg, -60);
    EXPECT_EQ(b.loopSizeM, 100.0);
    EXPECT_EQ(b.larmorHz, 2000.0);

    b = buildLayerKernel(path_, q, 3, 2);
    EXPECT_EQ(b.errorCode, 4);

    // A file with a line missing, and one with letters in a kernel line.
    std::string text = formatKernelMatrix(m);
    std::ofstream(path_, std::ios::binary) << text.substr(0, text.rfind('\n', text.size() - 2) + 1);
    b = buildLayerKernel(path_, q, 3, 1);
    EXPECT_EQ(b.errorCode, 3);
    EXPECT_NE(b.detail.find("ends after line 10107"), std::string::npos) << b.detail;

    const std::size_t line200 = [&] {
        std::size_t pos = 0;
        for (int i = 1; i < 200; ++i) pos = text.find('\n', pos) + 1;
        return pos;
    }();
    std::string letters = text;
    letters.replace(line200, 6, "  12ab");
    std::ofstream(path_, std::ios::binary) << letters;
    b = buildLayerKernel(path_, q, 3, 1);
    EXPECT_EQ(b.errorCode, 3);
    EXPECT_NE(b.detail.find("line 200"), std::string::npos) << b.detail;

    // A single-depth matrix has no depth range to integrate over.
    KernelMatrix single = m;
    for (int i = 1; i < 100; ++i) single.depthsM[static_cast<std::size_t>(i)] = 0.0;
    testing::writeMatrix(path_, single);
    b = buildLayerKernel(path_, q, 3, 1);
    EXPECT_EQ(b.errorCode, 3);
    EXPECT_NE(b.detail.find("single-depth"), std::string::npos) << b.detail;
}

}  // namespace
}  // namespace mrs::inversion
