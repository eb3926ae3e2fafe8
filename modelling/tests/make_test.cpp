// The "Make" sequence: the files of a synthetic data set, byte for byte against golden
// files, what it deletes and what it refuses; and the data set read back by the record
// processing of the inversion program.
#include <cmath>
#include <filesystem>
#include <map>
#include <sys/wait.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/inversion/sounding_processing.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/modelling/synthesis.h"
#include "mrs/file_io.h"
#include "mrs/record_file.h"
#include "mrs/results_file.h"
#include "mrs/text_reader.h"
#include "test_kernels.h"

namespace mrs::modelling {
namespace {

namespace fs = std::filesystem;

class Make : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("make_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& p) { return readWholeFile(p).value_or("<missing>"); }

    // Two aquifers over the integer matrix, 10 nV of noise, a fixed seed and date.
    MakeRequest goldenRequest() const {
        MakeRequest r;
        r.modelPath = path("B.mod");
        r.settings.pulseCount = 6;
        r.settings.qmaxAms = 5000;
        r.settings.comment = "golden";
        r.settings.noisePath = "c:\\";
        r.settings.model.layers = {{5, 12, 0.15, 0.15, 0, 0.4}, {25, 45, 0.3, 0.3, 1.0, 0.7}};
        r.noise.addNoise = true;
        r.noise.randomNoise = true;
        r.noise.randomAmplitudeNv = 10;
        r.noise.noisePath = "c:\\";
        r.seed = 1234;
        r.when = {21, 6, 2024, 9, 5};
        return r;
    }
    fs::path dir_;
    KernelMatrix matrix_ = testing::integerMatrix();
};

TEST_F(Make, GoldenFilesOfASyntheticDataSet) {
    const MakeResult made = makeSounding(&matrix_, goldenRequest());
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_TRUE(made.fileErrors.empty());
    const std::string golden = std::string(MRS_TEST_DATA_DIR) + "/golden/";
    for (const char* name : {"B.mod", "B.eq", "B.inp", "B.01", "B.06"}) {
        EXPECT_EQ(read(path(name)), read(golden + name)) << name;
    }
    EXPECT_EQ(made.written.size(), 3u + 6u);
    EXPECT_FALSE(fs::exists(path("B.07")));

    // Two rows of the golden amplitude table worked out independently (data/golden/check_eq.py:
    // q, Re E1, Im E1, |E1|, phase), to the file's two decimals.
    const std::string eq = read(golden + "B.eq");
    const double expect[2][5] = {{60.0, 964.8854913379074, -1224.6275263915666, 1559.075556151889, -51.76538271348615},
                                 {5000.0, 7985.814906115896, 874.6196919504948, 8033.5670358994585, 6.250217786635965}};
    TokenReader rows(eq);
    std::vector<std::vector<double>> table;
    for (std::string line; rows.readLine(line);) {
        TokenReader values(line);
        std::vector<double> row;
        for (double v = 0; values.nextDouble(v);) row.push_back(v);
        table.push_back(row);
    }
    ASSERT_EQ(table.size(), 6u);
    for (int r = 0; r < 2; ++r) {
        const std::vector<double>& row = table[r == 0 ? 0 : 5];
        ASSERT_GE(row.size(), 5u);
        for (int c = 0; c < 5; ++c) EXPECT_NEAR(row[static_cast<std::size_t>(c)], expect[r][c], 0.0051) << r << " " << c;
    }
}

TEST_F(Make, SoundingFileLinesOneAndTwo) {
    MakeRequest r = goldenRequest();
    r.settings.comment = "test";
    ASSERT_TRUE(makeSounding(&matrix_, r).error.empty());
    const std::string inp = read(path("B.inp"));
    EXPECT_EQ(inp.substr(0, inp.find('\n')), "Model: test");
    const std::string line2 = inp.substr(inp.find('\n') + 1, inp.find('\n', inp.find('\n') + 1) - inp.find('\n') - 1);
    EXPECT_EQ(line2, "Loop:  1 - 100.0 x N  Date: 21.06.2024;    Time: 09:05");
    // Read as the inversion program reads it: no loop size to check, currents scaled.
    EXPECT_EQ(readLoopSize(path("B")), -1);
    EXPECT_FALSE(currentCalibrated(path("B")));
    // B.mod keeps the comment: "Model: test".
    const std::string mod = read(path("B.mod"));
    EXPECT_EQ(mod.substr(mod.rfind("Model:")), "Model: test\n");
}

TEST_F(Make, DeletesOnlyTheOldRecordAndSignalFilesOfB) {
    const char* old[] = {"B.00", "B.07", "B.040", "B.f0", "B.f12", "B.f40"};
    const char* kept[] = {"B.041", "B.f41", "B.0x", "B.1", "B.qov", "C.07", "B.07.bak", "B.mrm"};
    for (const char* n : old) ASSERT_TRUE(writeFileAtomic(path(n), "old\n"));
    for (const char* n : kept) ASSERT_TRUE(writeFileAtomic(path(n), "keep\n"));
    fs::create_directories(dir_ / "B.f3");  // a folder of that name is not a file to delete
    ASSERT_TRUE(makeSounding(&matrix_, goldenRequest()).error.empty());
    for (const char* n : old) EXPECT_FALSE(fs::exists(path(n))) << n;
    for (const char* n : kept) EXPECT_EQ(read(path(n)), "keep\n") << n;
    EXPECT_TRUE(fs::is_directory(dir_ / "B.f3"));
}

// Every file of the folder with its content.
std::map<std::string, std::string> folderFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        files[e.path().filename().string()] = readWholeFile(e.path().string()).value_or("<folder>");
    }
    return files;
}

// A Make that is stopped (the process ends there, as a killed one does) while it writes its
// files leaves the previous data set exactly as it was; stopped while it switches them, the
// inversion's check refuses the mixed data set; the next Make removes the temporaries and
// writes its set whole.
TEST_F(Make, StoppedMakeLeavesThePreviousDataSetWholeOrTellsItsMix) {
    MakeRequest r = goldenRequest();
    ASSERT_TRUE(makeSounding(&matrix_, r).fileErrors.empty());
    const std::map<std::string, std::string> before = folderFiles(dir_);
    ASSERT_EQ(before.count("B.06"), 1u);
    const std::string base = path("B");
    EXPECT_EQ(dataSetProblem(base), "");

    MakeRequest bigger = r;  // other records, more of them
    bigger.settings.pulseCount = 9;
    bigger.seed = 99;
    for (int stopAt : {1, 7, 12}) {  // temporaries complete when it stops (12: all of them)
        SCOPED_TRACE(stopAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int complete = 0;
            FileSet::setSeamForTests([&](const std::string&) {
                if (++complete == stopAt) ::_exit(3);
            });
            makeSounding(&matrix_, bigger);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 3);
        for (const auto& [name, text] : folderFiles(dir_)) {
            if (name.find(".tmp") != std::string::npos) continue;
            EXPECT_EQ(before.count(name) ? before.at(name) : "<new>", text) << name;
        }
        EXPECT_EQ(folderFiles(dir_).size(), before.size() + static_cast<std::size_t>(stopAt));
        EXPECT_EQ(dataSetProblem(base), "");
    }
    for (int renameAt : {2, 6, 13}) {  // 1 is the manifest's; 13: the last record's
        SCOPED_TRACE(renameAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int renames = 0;
            FileSet::setRenameSeamForTests([&](const std::string&) {
                if (++renames == renameAt) ::_exit(3);
            });
            makeSounding(&matrix_, bigger);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 3);
        EXPECT_NE(dataSetProblem(base), "");
    }
    // The old B.f files of a processing go with the new set, once.
    ASSERT_TRUE(writeFileAtomic(path("B.f3"), "processed\n"));
    const MakeResult made = makeSounding(&matrix_, bigger);
    EXPECT_TRUE(made.fileErrors.empty());
    EXPECT_EQ(made.written.size(), 12u);
    EXPECT_EQ(dataSetProblem(base), "");
    const std::map<std::string, std::string> after = folderFiles(dir_);
    for (const auto& [name, text] : after) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(after.count("B.09"), 1u);
    EXPECT_EQ(after.count("B.f3"), 0u);
    EXPECT_EQ(scanDataSet(base).count, 9);
    // Back to fewer records: the extra ones go.
    ASSERT_TRUE(makeSounding(&matrix_, r).fileErrors.empty());
    EXPECT_EQ(scanDataSet(base).count, 6);
    EXPECT_EQ(folderFiles(dir_), before);
}

// A file that refuses (a read-only model file) stops the whole set before anything is
// replaced; replaced records keep their modes, and records that are links stay links.
TEST_F(Make, ReadOnlyModelFileReplacesNothingAndModesAndLinksStay) {
    MakeRequest r = goldenRequest();
    ASSERT_TRUE(makeSounding(&matrix_, r).fileErrors.empty());
    fs::create_directories(dir_ / "store");
    fs::rename(dir_ / "B.02", dir_ / "store" / "B.02");
    fs::create_symlink("store/B.02", dir_ / "B.02");
    fs::permissions(dir_ / "B.03", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir_ / "B.mod", fs::perms::owner_read | fs::perms::group_read);
    const std::map<std::string, std::string> before = folderFiles(dir_);
    MakeRequest other = r;
    other.seed = 5;
    const MakeResult refused = makeSounding(&matrix_, other);
    ASSERT_FALSE(refused.fileErrors.empty());
    EXPECT_EQ(refused.fileErrors.front(), path("B.mod") + ": the file is read-only");
    EXPECT_TRUE(refused.written.empty());
    EXPECT_EQ(folderFiles(dir_), before);

    fs::permissions(dir_ / "B.mod", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(makeSounding(&matrix_, other).fileErrors.empty());
    EXPECT_TRUE(fs::is_symlink(dir_ / "B.02"));
    EXPECT_NE(read(path("store/B.02")), before.at("B.02"));
    EXPECT_EQ(fs::status(dir_ / "B.03").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Two runs on one B take turns: whatever order they end in, the data set is one of theirs,
// whole (its records as many as its sounding file announces, all of its manifest).
TEST_F(Make, RunsSideBySideLeaveOneWholeDataSet) {
    MakeRequest six = goldenRequest();
    MakeRequest nine = six;
    nine.settings.pulseCount = 9;
    std::vector<pid_t> children;
    for (const MakeRequest* request : {&six, &nine}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int round = 0; round < 5; ++round) makeSounding(&matrix_, *request);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(dataSetProblem(path("B")), "");
    const std::string inp = read(path("B.inp"));
    const int count = scanDataSet(path("B")).count;
    EXPECT_TRUE(count == 6 || count == 9) << count;
    std::vector<std::string> lines;
    TokenReader reader(inp);
    for (std::string line; reader.readLine(line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(static_cast<int>(lines.size()) - 5, count) << inp;
}

TEST_F(Make, RefusalsWriteNothing) {
    MakeRequest r = goldenRequest();
    MakeResult made = makeSounding(nullptr, r);
    EXPECT_EQ(made.error, "Matrix has not been loaded");
    KernelMatrix noMatrix = matrix_;
    noMatrix.larmorHz = 1;  // what the program keeps when no matrix file could be opened
    EXPECT_EQ(makeSounding(&noMatrix, r).error, "Matrix has not been loaded");

    KernelMatrix damaged = matrix_;
    damaged.larmorHz = 0;
    EXPECT_EQ(makeSounding(&damaged, r).error, "the matrix gives no usable Larmor frequency (0 Hz)");

    r.settings.model.layers.assign(41, {5, 12, 0.15, 0.15, 0, 0.4});
    made = makeSounding(&matrix_, r);
    EXPECT_EQ(made.error, "model file announces 41 layers; a model file holds at most 40");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Make, LimitsAppliedToTheModelInUse) {
    MakeRequest r = goldenRequest();
    r.settings.pulseCount = 3;
    r.settings.qmaxAms = 500;
    r.settings.model.layers = {{0.2, 10, 1.5, 0.005, 0, 6.0}};
    const MakeResult made = makeSounding(&matrix_, r);
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_EQ(made.pulseCount, 4);
    EXPECT_EQ(made.qmaxAms, 1000);
    EXPECT_EQ(made.model.layers[0], (WaterLayer{0.5, 10, 1.0, 0.01, 0, 5.0}));
    EXPECT_EQ(made.notices.size(), 4u);
    // B.mod is written before the grid is validated: it keeps the layer as given, with the
    // limited n and Qmax.
    const std::string mod = read(path("B.mod"));
    EXPECT_NE(mod.find(" 1  4   1000.0  1    10.00  0  0.00000\n 0.2 10.0 1.5000 0.0050 0.000 6.0000\n"),
              std::string::npos)
        << mod;
}

TEST_F(Make, ModelMadeToADataSetUsesItsPulseMomentsAndTiming) {
    ModelData data;
    data.header = RecordHeader{{100, 112, 20, 320, 150, 160, 20, 320, 150, 0, 0}};
    data.f0Hz = 2000;
    data.loopType = 1;
    data.loopSizeM = 100;
    data.q1 = {80, 400, 2000, 6000};
    data.q2 = {81, 401, 2001, 7000};
    data.e0Fid1 = {10, 50, 100, 60};
    data.e0Fid2 = {5, 20, 40, 30};
    MakeRequest r = goldenRequest();
    r.data = &data;
    const MakeResult made = makeSounding(&matrix_, r);
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_EQ(made.q, data.q1);
    EXPECT_EQ(made.qmaxAms, 7000);
    EXPECT_EQ(made.timing, (SoundingTiming{{200, 40, 300, 20, 40, 300, 0, 0}}));
    ASSERT_TRUE(made.compared);
    double fid1 = 0;
    for (std::size_t k = 0; k < 4; ++k) fid1 += std::fabs(std::abs(made.amplitudes.e1[k]) - data.e0Fid1[k]);
    EXPECT_DOUBLE_EQ(made.comparison.fid1, fid1 / 4);
}

TEST_F(Make, ManualSignalInTheSoundingFile) {
    MakeRequest r = goldenRequest();
    r.noise.options.v = {1, 120, 180, 45, 0.5, 0, 0, 50};
    const MakeResult made = makeSounding(&matrix_, r);
    ASSERT_TRUE(made.error.empty());
    const std::string inp = read(path("B.inp"));
    // Amplitude and phase of the manual signal; the frequency of the matrix (the dialog's
    // rule for the frequency).
    EXPECT_NE(inp.find("\n 3    "), std::string::npos);
    EXPECT_NE(inp.find(" 120.00     0    0.0     0 2000.00    45 \n"), std::string::npos) << inp;
    // Without "Add Noise" the manual signal is off.
    r.noise.addNoise = false;
    ASSERT_TRUE(makeSounding(&matrix_, r).error.empty());
    EXPECT_EQ(read(path("B.inp")).find(" 120.00 "), std::string::npos);
}

TEST_F(Make, ModelFileLineTwoHoldsTheAcceptedNoiseOptionsWithOrWithoutAddNoise) {
    // The options as a new window holds them (never through the dialog): the model file
    // still names the matrix's frequency and the dialog's smallest amplitude and T2*, as
    // `mrs model` (always through the dialog's rules) writes them.
    MakeRequest r = goldenRequest();
    r.noise = NoiseSettings{};
    r.noise.noisePath = "c:\\";
    ASSERT_TRUE(makeSounding(&matrix_, r).error.empty());
    const std::string without = read(path("B.mod"));
    const std::size_t start = without.find('\n') + 1;
    EXPECT_EQ(without.substr(start, without.find('\n', start) - start),
              " 0   1.00  10.00  0.0   0.00 2000.00  0  50.00");
    r.noise.addNoise = true;
    ASSERT_TRUE(makeSounding(&matrix_, r).error.empty());
    EXPECT_EQ(read(path("B.mod")), without);
    // A notch set in the options is kept without "Add Noise" (and not applied).
    r.noise.addNoise = false;
    r.noise.options[NoiseOptions::NotchFlag] = 1;
    r.noise.options[NoiseOptions::NotchHz] = 60;
    ASSERT_TRUE(makeSounding(&matrix_, r).error.empty());
    EXPECT_NE(read(path("B.mod")).find(" 2000.00  1  60.00\n"), std::string::npos);
}

// With the kernel of the example job and no noise, the processing reads back the model's
// pulse moments (the writer's current scaling cancels the reader's) and amplitudes close
// to |E1|: the processing takes the second sample line as time zero, one sample (2 ms)
// after the time of E1, which alone makes e0 smaller by exp(-2 / 200) = 0.990; the RC
// filter and the fit add a little (measured: within 1.9 %).
TEST_F(Make, ReadBackByTheRecordProcessing) {
    const KernelMatrix& kernel = testing::exampleKernel();
    MakeRequest r;
    r.modelPath = path("B.mod");
    r.settings.pulseCount = 20;
    r.settings.qmaxAms = 10000;
    r.settings.model.layers = {{10, 30, 0.3, 0.2, 0, 0.5}};
    r.seed = 5;
    const MakeResult made = makeSounding(&kernel, r);
    ASSERT_TRUE(made.error.empty()) << made.error;

    const DataSetScan scan = scanDataSet(path("B"));
    ASSERT_EQ(scan.format, RawFormat::DotZero);
    ASSERT_EQ(scan.count, 20);
    EXPECT_EQ(scan.header, made.header);
    inversion::ProcessingParameters p;  // RC filter of 15 ms, 200 ms window
    const int W = inversion::windowSamples(p.windowMs, scan.header, sampleIntervalMs(scan.f0));
    const inversion::ProcessingOutcome outcome =
        inversion::processSounding(path("B"), scan.format, scan.count, scan.f0, scan.header, p, W);
    ASSERT_TRUE(outcome.error.empty()) << outcome.error;
    ASSERT_EQ(outcome.sounding.count, 20);

    // The currents are written with two decimals (about 44 A at 60 A-ms up to 7300 A at
    // 10000 A-ms over 20 samples of 2 ms): q is recovered within 20 x 2 ms x 0.005 A x
    // 15/16 x 150/4096 = 0.0069 A-ms, plus single-precision sums.
    double worstQ = 0, worstE = 0;
    for (int k = 0; k < 20; ++k) {
        const inversion::RecordFit& fit = outcome.sounding.records[static_cast<std::size_t>(k)];
        const double q = made.q[static_cast<std::size_t>(k)];
        const double e1 = std::abs(made.amplitudes.e1[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(fit.q1, q, 0.0069 + 2e-6 * q) << k;
        EXPECT_NEAR(fit.q2, q, 0.0069 + 2e-6 * q) << k;
        worstQ = std::max(worstQ, std::fabs(fit.q1 - q) / q);
        worstE = std::max(worstE, std::fabs(fit.e0 - e1) / e1);
        EXPECT_NEAR(fit.e0, e1, 0.025 * e1) << k;
        EXPECT_NEAR(fit.t2StarMs, 200, 5) << k;
    }
    std::printf("read back: q within %.2e, e0 within %.2e of |E1| (relative)\n", worstQ, worstE);
}

}  // namespace
}  // namespace mrs::modelling
