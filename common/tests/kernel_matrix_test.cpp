#include "mrs/kernel_matrix.h"

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"

namespace fs = std::filesystem;

namespace mrs {
namespace {

// A matrix from fixed values: a 100 m circle at 2000 Hz over three layers, on the grids of
// the kernel computation for Qmax 10000 A-ms and 100 m, with a smooth made-up kernel and a
// few values that show the truncation rule.
KernelMatrix exampleMatrix() {
    KernelMatrix m;
    m.inclinationDeg = -60;
    m.loopType = 1;
    m.loopSizeM = 100.0;
    m.larmorHz = 2000.0;
    m.section[0] = {0.02, 1e8};
    m.section[1] = {5.0, 100.0};
    m.section[2] = {30.0, 20.0};
    m.section[3] = {150.0, 1000.0};
    const double qmax = 10000.0, d = 100.0;
    for (int j = 0; j < kKernelGridSize; ++j) {
        double t = j / 99.0;
        m.pulseMomentsAms[j] =
            std::pow(std::pow(qmax - 1 - qmax / 500, 0.25) * t, 4.0) + qmax / 500 * t + 1;
        m.depthsM[j] = std::pow(std::pow(d - 0.05 - d / 25, 1 / 2.5) * t, 2.5) + d / 25 * t + 0.05;
    }
    for (int i = 0; i < kKernelGridSize; ++i) {
        for (int j = 0; j < kKernelGridSize; ++j) {
            double phase = 0.03 * i - 0.02 * j;
            double amp = 9.0 * std::exp(-0.03 * i) * std::sin(0.05 * (j + 1) + 0.01 * i);
            m.setKernel(i, j, {amp * std::cos(phase), amp * std::sin(phase)});
        }
    }
    m.setKernel(0, 0, {-0.00019, 0.00009});
    m.setKernel(0, 1, {123.45678, -3.99999});
    return m;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class KernelMatrixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mrs_matrix_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void write(const char* name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path dir_;
};

TEST(KernelMatrixFormat, TruncatesTowardZero) {
    EXPECT_EQ(scaledKernelValue(-0.00019), -1);
    EXPECT_EQ(scaledKernelValue(0.00009), 0);
    EXPECT_EQ(scaledKernelValue(-0.00009), 0);
    EXPECT_EQ(scaledKernelValue(-3.99999), -39999);
    EXPECT_EQ(scaledKernelValue(1e12), 2147483647);
}

TEST(KernelMatrixFormat, LinesAndWidths) {
    std::string text = formatKernelMatrix(exampleMatrix());
    ASSERT_EQ(text.back(), '\n');
    std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 10108u);
    EXPECT_EQ(lines[0], " -60    1   100.00  2000.00 ");
    EXPECT_EQ(lines[1], "  0.0200  100000000.00 ");
    EXPECT_EQ(lines[2], "  5.0000        100.00 ");
    EXPECT_EQ(lines[7], "  0.0000          0.00 ");
    EXPECT_EQ(lines[8], "        1.0000       0.0500 ");
    EXPECT_EQ(lines[107], "    10000.0000     100.0000 ");
    EXPECT_EQ(lines[108], "    -1      0 ");
    EXPECT_EQ(lines[109], "1234567 -39999 ");  // wider than its field: the line widens
    for (std::size_t k = 110; k < lines.size(); ++k) {
        ASSERT_EQ(lines[k].size(), 14u) << "line " << k + 1;
    }
}

// The golden file was written by this writer once and checked by eye against the layout
// (widths, truncation, line order); MRS_UPDATE_GOLDEN=1 rewrites it after a deliberate change.
// A few of its lines are also checked here against the made-up kernel and the grid formulas
// evaluated directly: line 109 + 100 i + j holds trunc(10000 K(q_j, z_i)), line 9 + j holds
// q_j and z_j.
TEST(KernelMatrixFormat, MatchesGoldenFile) {
    const std::string goldenPath = std::string(MRS_TEST_DATA_DIR) + "/golden_matrix.mrm";
    if (std::getenv("MRS_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writeFileAtomic(goldenPath, formatKernelMatrix(exampleMatrix())));
    }
    std::optional<std::string> golden = readWholeFile(goldenPath);
    ASSERT_TRUE(golden);
    EXPECT_TRUE(formatKernelMatrix(exampleMatrix()) == *golden);

    const std::vector<std::string> lines = linesOf(*golden);
    ASSERT_EQ(lines.size(), 10108u);
    for (const auto& [i, j] : {std::pair{3, 7}, std::pair{50, 99}, std::pair{99, 0}, std::pair{17, 64}}) {
        const double amp = 9.0 * std::exp(-0.03 * i) * std::sin(0.05 * (j + 1) + 0.01 * i);
        const double phase = 0.03 * i - 0.02 * j;
        long re = 0, im = 0;
        std::istringstream(lines[static_cast<std::size_t>(108 + 100 * i + j)]) >> re >> im;
        EXPECT_EQ(re, static_cast<long>(std::trunc(10000.0 * amp * std::cos(phase)))) << i << " " << j;
        EXPECT_EQ(im, static_cast<long>(std::trunc(10000.0 * amp * std::sin(phase)))) << i << " " << j;
    }
    for (int j : {0, 33, 99}) {
        const double t = j / 99.0;
        const double q = std::pow(std::pow(10000.0 - 1 - 20, 0.25) * t, 4.0) + 20 * t + 1;
        const double z = std::pow(std::pow(100.0 - 0.05 - 4, 1 / 2.5) * t, 2.5) + 4 * t + 0.05;
        double qRead = 0, zRead = 0;
        std::istringstream(lines[static_cast<std::size_t>(8 + j)]) >> qRead >> zRead;
        EXPECT_NEAR(qRead, q, 5e-5) << j;
        EXPECT_NEAR(zRead, z, 5e-5) << j;
    }
}

TEST(KernelMatrixFormat, SameBytesUnderDecimalCommaLocale) {
    std::string plain = formatKernelMatrix(exampleMatrix());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::string underComma = formatKernelMatrix(exampleMatrix());
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(plain == underComma);
}

TEST_F(KernelMatrixFiles, RoundTrip) {
    KernelMatrix m = exampleMatrix();
    std::string message;
    ASSERT_TRUE(WriteKernelMatrix(path("job.mrm"), m, &message));
    std::string error;
    std::optional<KernelMatrix> back = readKernelMatrix(path("job.mrm"), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->inclinationDeg, -60);
    EXPECT_EQ(back->loopType, 1);
    EXPECT_EQ(back->re, m.re);
    EXPECT_EQ(back->im, m.im);
    for (int j = 0; j < kKernelGridSize; ++j) {
        EXPECT_NEAR(back->pulseMomentsAms[j], m.pulseMomentsAms[j], 5e-5);
        EXPECT_NEAR(back->depthsM[j], m.depthsM[j], 5e-5);
    }
    EXPECT_EQ(back->qmaxAms(), 10000.0);
    EXPECT_EQ(back->kernel(0, 1), std::complex<double>(123.4567, -3.9999));
    // Any extension is accepted, and the writer takes the name by its last three characters.
    ASSERT_TRUE(WriteKernelMatrix(path("job.mat"), m, &message));
    EXPECT_TRUE(fs::exists(path("job.mrm")));
    fs::rename(path("job.mrm"), path("other.mat"));
    EXPECT_TRUE(readKernelMatrix(path("other.mat"), &error)) << error;
}

TEST_F(KernelMatrixFiles, RefusesBadFilesWithAMessage) {
    std::string good = formatKernelMatrix(exampleMatrix());
    std::vector<std::string> lines = linesOf(good);
    auto join = [](const std::vector<std::string>& ls, std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n && k < ls.size(); ++k) s += ls[k] + "\n";
        return s;
    };
    std::vector<std::string> withLetters = lines;
    withLetters[5000] = "    12    ab ";
    std::vector<std::string> shortHeader = lines;
    shortHeader[0] = " -60    1 ";
    struct Row {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Row rows[] = {
        {"empty.mrm", "", "the file is empty"},
        {"cut.mrm", join(lines, 5000), "ends after line 5000"},
        {"cut-in-line.mrm", good.substr(0, good.size() - 9), "line 10108 holds 1 numbers"},
        {"letters.mrm", join(withLetters, withLetters.size()), "line 5001: 'ab' is not a number"},
        {"header.mrm", join(shortHeader, shortHeader.size()), "line 1 holds 2 numbers instead of 4"},
        {"binary.mrm", std::string("\x7f" "ELF\0\0\x01", 7) + good, "not text"},
    };
    for (const Row& r : rows) {
        write(r.name, r.text);
        std::string error;
        EXPECT_FALSE(readKernelMatrix(path(r.name), &error)) << r.name;
        EXPECT_NE(error.find(r.expected), std::string::npos) << r.name << ": " << error;
        EXPECT_NE(error.find(r.name), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(readKernelMatrix(path("missing.mrm"), &error));
    EXPECT_NE(error.find("Could not open matrix file"), std::string::npos) << error;
    // The header alone is enough for the information view.
    write("header-only.mrm", join(lines, 108));
    EXPECT_TRUE(readKernelMatrixHeader(path("header-only.mrm"), &error)) << error;
    EXPECT_FALSE(readKernelMatrix(path("header-only.mrm"), &error));
}

TEST_F(KernelMatrixFiles, WriteFailuresGiveTheMessages) {
    KernelMatrix m = exampleMatrix();
    std::array<std::complex<double>, kKernelGridSize> values{};
    std::string message, detail;
    EXPECT_FALSE(WriteKernelMatrix(path("no/such/folder/job.mrm"), m, &message, &detail));
    EXPECT_EQ(message, "Could not write matrix file on the disk");
    EXPECT_NE(detail.find("job.mrm"), std::string::npos);
    EXPECT_FALSE(WriteSignalFile(path("no/job.mrm"), m.pulseMomentsAms, values, &message));
    EXPECT_EQ(message, "Could not write signal file on the disk");
    EXPECT_FALSE(WriteKernelMatrix("ab", m, &message, &detail));
    EXPECT_NE(detail.find("too short"), std::string::npos);
}

TEST(SignalFile, PhaseRuleAndLayout) {
    KernelMatrix m = exampleMatrix();
    std::array<std::complex<double>, kKernelGridSize> v{};
    v[0] = {0.003, -0.004};  // Re > 0, Im < 0: between -90 and 0 degrees
    v[1] = {-0.003, 0.004};  // Re < 0: shifted by 180 degrees
    v[2] = {0.0, -0.5};
    v[3] = {0.0, 0.0};
    std::vector<std::string> lines = linesOf(formatSignalFile(m.pulseMomentsAms, v));
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], "N Q Re(nV) Im(nV) Amplitude(nV) Phase(degr) ");
    EXPECT_EQ(lines[1], "    0         1.0000       30      -40    50.00 -53.13 ");
    EXPECT_EQ(lines[2].substr(48), "126.87 ");
    EXPECT_EQ(lines[3].substr(48), "-90.00 ");
    EXPECT_EQ(lines[4].substr(48), " 90.00 ");
}

TEST(MatrixSummary, ListsTheModel) {
    KernelMatrix m = exampleMatrix();
    std::vector<std::string> expected = {
        "This matrix has been calculated using following model :",
        " ",
        "antenna: ",
        "circular, diameter = 100.0 m",
        " ",
        "geomagnetic field: ",
        "inclination = -60 degr.;   Larmor frequency = 2000.0 Hz",
        " ",
        "geoelectrical section:",
        "depth from 0.0  to 5.0 m;  resistivity 100.0 ohm-m",
        "depth from 5.0  to 30.0 m;  resistivity 20.0 ohm-m",
        "depth from 30.0  to 150.0 m;  resistivity 1000.0 ohm-m",
        " ",
        "max. depth = 100.0 m;   Qmax = 10000.0 A-ms",
    };
    EXPECT_EQ(matrixSummaryLines(m), expected);

    // A half-space written with depth 0 reaches down to the maximum depth.
    m.section[1] = {0.0, 50.0};
    m.section[2] = m.section[3] = {};
    m.loopType = 12;
    std::vector<std::string> lines = matrixSummaryLines(m);
    EXPECT_EQ(lines[3], "non-standard, size = 100.0 m");
    EXPECT_EQ(lines[9], "depth from 0.0  to 100.0 m;  resistivity 50.0 ohm-m");
    EXPECT_EQ(lines[10], " ");
}

TEST(LoopText, Codes) {
    EXPECT_STREQ(loopText(4), "eight square, side = ");
    EXPECT_STREQ(loopText(9), "virtual eight square, side = ");
    EXPECT_STREQ(loopText(0), "non-standard, size = ");
}

}  // namespace
}  // namespace mrs
