#include "mrs/inversion/run_driver.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/inversion/result_files.h"
#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/results_file.h"
#include "synthetic_inversion.h"
#include "synthetic_records.h"

namespace fs = std::filesystem;

namespace mrs::inversion {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
        text.replace(p, from.size(), to);
    }
    return text;
}

// A data set of record files whose FID1 and FID2 amplitudes are those of an aquifer
// (30 % water, 15..45 m, T2* 200 ms, T1 400 ms) over the loop kernel of the tests.
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_run_driver_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        base_ = (dir_ / "site").string();
        matrix_ = (dir_ / "m100.mrm").string();
        testing::writeMatrix(matrix_, testing::makeLoopKernel({}));
        p_.matrixPath = matrix_;
        p_.dataPath = base_ + ".inp";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writeRecords(int n, double noiseNv = 0.0, bool calibrated = false) {
        const KernelMatrix m = testing::makeLoopKernel({});
        const std::vector<double> q = testing::logSpaced(50.0, 8000.0, n);
        LayerGeometry aquifer;
        aquifer.topM = {15.0};
        aquifer.bottomM = {45.0};
        const LayerKernel G = integrateLayerKernel(m, kernelAmplitudes(m), q, aquifer);
        RecordHeader h = testing::makeHeader(200, 200, 200);
        const double tauMs = recoveryDelayMs(h, sampleIntervalMs(2000.0));
        std::vector<testing::SyntheticRecord> records;
        std::vector<int> numbers;
        for (int r = 0; r < n; ++r) {
            testing::SyntheticRecord rec;
            rec.header = h;
            const double e0 = G.at(r, 0) * 0.30;
            rec.fid1 = {e0, 200.0, 1.5, 20.0};
            rec.fid2 = {e0 * (1.0 - std::exp(-tauMs / 400.0)), 200.0, 1.5, 20.0};
            rec.q1 = rec.q2 = q[static_cast<std::size_t>(r)];
            rec.noiseNv = noiseNv;
            rec.calibrated = calibrated;
            rec.seed = static_cast<std::uint64_t>(r + 1);
            records.push_back(rec);
            numbers.push_back(r + 1);
        }
        testing::writeSounding(base_, RawFormat::Dotted, records, numbers);
    }

    fs::path dir_;
    std::string base_, matrix_;
    RunParameters p_;
};

std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        files[e.path().filename().string()] = readText(e.path().string());
    }
    return files;
}

// A run stopped between two files of its set (the process ends there, as a killed one or one
// stopped by a full disk does) leaves the previous set exactly as it was; the next run
// removes the temporaries it left and writes its own set whole.
TEST_F(Run, StoppedRunLeavesThePreviousResultSetWhole) {
    writeRecords(8);
    p_.layers = 4;
    ASSERT_EQ(runInversion(p_), ErrorCode::None);
    const std::map<std::string, std::string> before = filesIn(dir_);
    ASSERT_EQ(before.count("site.f8") + before.count("site.qov") + before.count("site_TF.txt"), 3u);

    RunParameters other = p_;  // other layers and another filter: every file of the set changes
    other.layers = 6;
    other.timeConstantMs = 8.0f;
    for (int stopAfter : {1, 9, 13}) {  // temporaries complete when it stops (13: all of them)
        SCOPED_TRACE(stopAfter);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int complete = 0;
            FileSet::setSeamForTests([&](const std::string&) {
                if (++complete == stopAfter) ::_exit(3);
            });
            RunParameters q = other;
            runInversion(q);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 3);
        const std::map<std::string, std::string> now = filesIn(dir_);
        int temporaries = 0;
        for (const auto& [name, text] : now) {
            if (before.count(name)) {
                EXPECT_EQ(text, before.at(name)) << name;
            } else {
                EXPECT_NE(name.find(".tmp"), std::string::npos) << name;
                ++temporaries;
            }
        }
        EXPECT_EQ(temporaries, stopAfter);
        EXPECT_EQ(now.size(), before.size() + static_cast<std::size_t>(stopAfter));
    }

    ASSERT_EQ(runInversion(other), ErrorCode::None);
    const std::map<std::string, std::string> after = filesIn(dir_);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& entry : after) EXPECT_EQ(entry.first.find(".tmp"), std::string::npos) << entry.first;
    for (const char* name : {"site.f1", "site.qid", "site.qov", "site.qvi", "site_TF.txt"}) {
        EXPECT_NE(after.at(name), before.at(name)) << name;
    }
    EXPECT_EQ(readResultsFile(after.at("site.qov"))->layerCount, 6);
}

// Golden files of a fixed small case: 12 records, 5 layers, RC filter 15 ms, window 200 ms,
// automatic parameters. MRS_UPDATE_GOLDEN=1 rewrites them after a deliberate change.
TEST_F(Run, GoldenResultFiles) {
    writeRecords(12, 5.0);
    p_.layers = 5;
    int lastPercent = -1;
    RunReport report;
    const ErrorCode code = runInversion(p_, [&](int percent) { lastPercent = percent; }, &report);
    ASSERT_EQ(code, ErrorCode::None) << report.detail;
    EXPECT_TRUE(report.resultFilesWritten);
    EXPECT_EQ(lastPercent, 100);
    EXPECT_EQ(p_.windowMs, 200);             // automatic values written back
    EXPECT_EQ(p_.timeConstantMs, 15.0f);

    const std::string qov = readText(base_ + ".qov");
    EXPECT_EQ(lineCount(qov), 2 + 5 + 12);
    const auto parsed = readResultsFile(qov);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->layerCount, 5);
    EXPECT_EQ(parsed->recordCount, 12);

    const std::string golden = std::string(MRS_TEST_DATA_DIR) + "/inversion_golden/";
    const std::pair<std::string, std::string> files[] = {
        {base_ + ".qov", "site.qov"}, {base_ + ".qvi", "site.qvi"}, {base_ + "_TF.txt", "site_TF.txt"}};
    for (const auto& [produced, name] : files) {
        // The report names the folder of the run; the golden copy says <DIR>.
        const std::string text = replaceAll(readText(produced), dir_.string(), "<DIR>");
        if (std::getenv("MRS_UPDATE_GOLDEN")) {
            fs::create_directories(golden);
            std::ofstream(golden + name, std::ios::binary) << text;
        }
        EXPECT_EQ(text, readText(golden + name)) << name;
    }
    // The golden results checked against what the data were made from, not against the code:
    // every record's pulse moment, e0 (the aquifer's G w with 5 nV of noise), T2* (200 ms) and
    // frequency (1.5 Hz below 2000 Hz); every layer's middle, permeability Cp w T1^2 and
    // transmissivity from its own printed columns (c = v = 1 here: f0 = F and h3 = 0).
    const auto goldenResults = readResultsFile(readText(golden + "site.qov"));
    ASSERT_TRUE(goldenResults);
    {
        const KernelMatrix m = testing::makeLoopKernel({});
        const std::vector<double> q = testing::logSpaced(50.0, 8000.0, 12);
        LayerGeometry aquifer;
        aquifer.topM = {15.0};
        aquifer.bottomM = {45.0};
        const LayerKernel G = integrateLayerKernel(m, kernelAmplitudes(m), q, aquifer);
        ASSERT_EQ(goldenResults->records.size(), 12u);
        for (std::size_t r = 0; r < 12; ++r) {
            const auto& v = goldenResults->records[r].values;
            EXPECT_NEAR(v[0], q[r], 1e-6 * q[r] + 5e-4) << r;  // currents carry two decimals
            const double e0 = 0.30 * G.at(static_cast<int>(r), 0);
            // Measured 1.5-2.1 % low: the 15 ms RC filter and the fit's start after it.
            EXPECT_NEAR(v[1], e0, 0.03 * e0) << r;
            EXPECT_NEAR(v[3], 200.0, 0.02 * 200.0) << r;
            EXPECT_NEAR(v[4], 1998.5, 0.1) << r;
        }
        for (const ResultsLayer& l : goldenResults->layers) {
            EXPECT_NEAR(l.middleM, 0.5 * (l.topM + l.bottomM), 0.051);
            const double k = 7e-9 * l.waterCorrectedPercent / 100.0 * l.t1Ms * l.t1Ms;
            EXPECT_NEAR(l.permeability, k, 1e-3 * k + 1e-12);
            // The printed depths are rounded to 0.1 m.
            EXPECT_NEAR(l.transmissivity, l.permeability * (l.bottomM - l.topM), 0.1 * l.permeability + 1e-12);
        }
    }

    // The inversion finds the aquifer: the layer around 30 m holds most of the water.
    double wettestMiddle = 0, wettest = 0;
    for (const ResultsLayer& l : parsed->layers) {
        if (l.waterPercent > wettest) {
            wettest = l.waterPercent;
            wettestMiddle = l.middleM;
        }
    }
    EXPECT_GT(wettestMiddle, 15.0);
    EXPECT_LT(wettestMiddle, 45.0);
}

// A run stopped at a rename of its set leaves files of two runs; the readers' check names
// the first file not of the new run (the results file itself while it is still the old
// one), and the next run makes the set agree again. A run that fails with an error code
// writes nothing, so the previous processing files stay with their results file.
TEST_F(Run, ReadersRefuseASetOfTwoRunsAndFailedRunsKeepThePreviousSet) {
    writeRecords(8);
    p_.layers = 4;
    ASSERT_EQ(runInversion(p_), ErrorCode::None);
    EXPECT_EQ(resultSetProblem(base_ + ".qov"), "");
    RunParameters other = p_;
    other.layers = 6;
    other.timeConstantMs = 8.0f;
    for (const char* stopBefore : {".qid", ".qov", ".qvi"}) {
        SCOPED_TRACE(stopBefore);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileSet::setRenameSeamForTests([&](const std::string& path) {
                if (path == base_ + stopBefore) ::_exit(3);
            });
            RunParameters q = other;
            runInversion(q);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 3);
        const std::string problem = resultSetProblem(base_ + ".qov");
        EXPECT_NE(problem, "");
        // The order of the switch: B.qid before B.qov before B.qvi.
        const std::string odd = std::string(stopBefore) == ".qvi" ? ".qvi" : ".qov";
        EXPECT_EQ(problem.rfind(base_ + odd + " is not of the run", 0), 0u) << problem;
    }
    ASSERT_EQ(runInversion(other), ErrorCode::None);
    EXPECT_EQ(resultSetProblem(base_ + ".qov"), "");

    // Error 6 (the loop of the data does not fit the matrix's): nothing of the run is kept.
    const std::map<std::string, std::string> before = filesIn(dir_);
    testing::LoopKernel loop;
    loop.loopSizeM = 75.0;
    testing::writeMatrix(matrix_, testing::makeLoopKernel(loop));
    testing::writeText(base_ + ".inp", "QUARN field sounding\n"
                                       "Site 7\n"
                                       "square loop side  - 100.0 m\n"
                                       "line 4\nline 5\n");
    RunParameters failing = other;
    failing.timeConstantMs = 12.0f;  // other processed signals, were they written
    ASSERT_EQ(runInversion(failing), ErrorCode::AntennaSize);
    for (const auto& [name, text] : filesIn(dir_)) {
        if (name == "site.inp" || name == "m100.mrm") continue;
        EXPECT_EQ(before.count(name) ? before.at(name) : "<new>", text) << name;
    }
    EXPECT_EQ(resultSetProblem(base_ + ".qov"), "");
}

TEST_F(Run, ErrorCodesLeaveNoResultFiles) {
    writeRecords(8);
    // A sounding file whose line 3 gives 100.0 m after a dash at position 19 (line 2 does
    // not begin with "L", so line 3 is examined), against a matrix of a 75 m loop.
    testing::LoopKernel loop;
    loop.loopSizeM = 75.0;
    testing::writeMatrix(matrix_, testing::makeLoopKernel(loop));
    testing::writeText(base_ + ".inp", "QUARN field sounding\n"
                                       "Site 7\n"
                                       "square loop side  - 100.0 m\n"
                                       "line 4\nline 5\n");
    testing::writeText(base_ + ".qov", "earlier results\n");
    RunReport report;
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::AntennaSize);
    EXPECT_EQ(readText(base_ + ".qov"), "earlier results\n");
    EXPECT_FALSE(fs::exists(base_ + ".qvi"));
    EXPECT_FALSE(fs::exists(base_ + "_TF.txt"));

    // A matrix with a line missing, and one with letters in a kernel line: code 3 with the
    // reason.
    std::string text = formatKernelMatrix(testing::makeLoopKernel({}));
    testing::writeText(matrix_, text.substr(0, text.size() - 12));
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::MatrixFile);
    EXPECT_NE(report.detail.find("not a kernel matrix file"), std::string::npos) << report.detail;
    std::string letters = text;
    letters.replace(letters.find('\n', 5000) + 1, 6, "  1x2y");
    testing::writeText(matrix_, letters);
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::MatrixFile);
    EXPECT_NE(report.detail.find("is not a number"), std::string::npos) << report.detail;
    EXPECT_EQ(readText(base_ + ".qov"), "earlier results\n");

    fs::remove(matrix_);
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::MatrixFile);

    // Fewer than four records, and a data path without extension.
    testing::writeMatrix(matrix_, testing::makeLoopKernel({}));
    for (int n = 4; n <= 8; ++n) fs::remove(base_ + "." + std::to_string(n));
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::NotEnoughData);
    p_.dataPath = base_;
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::NotEnoughData);
    EXPECT_NE(report.detail.find("names no sounding file"), std::string::npos) << report.detail;
    EXPECT_EQ(readText(base_ + ".qov"), "earlier results\n");
    EXPECT_EQ(std::string(errorMessage(ErrorCode::AntennaSize)), "ERROR 6. Antenna size is wrong ");
    EXPECT_EQ(std::string(errorMessage(9)), "ERROR. Non-recognized error. ");
}

TEST_F(Run, BandPassReportAndLayerLimit) {
    writeRecords(6);
    p_.filterMode = 1;
    p_.layers = 55;
    RunReport report;
    ASSERT_EQ(runInversion(p_, {}, &report), ErrorCode::None) << report.detail;
    EXPECT_EQ(p_.bandHz, 10.0);
    EXPECT_EQ(p_.layers, 40);
    const std::string qvi = readText(base_ + ".qvi");
    EXPECT_NE(qvi.find("\nbandpass = 10.00 Hz \n"), std::string::npos) << qvi;
    EXPECT_NE(qvi.find("\nnumber of layers =  40 \n"), std::string::npos) << qvi;
    EXPECT_NE(qvi.find("QUARN data set: " + base_ + ".inp\n"), std::string::npos);
}

// The sounding file is the file the user named, whatever the case of its extension: a
// field sounding site.INP whose line 4 says "File" has calibrated currents (pulse moments
// unscaled) and a loop size that the matrix must match. A path that names no sounding file
// (a record file, or no extension) is refused before anything runs.
TEST_F(Run, SoundingFileIsReadThroughTheGivenPath) {
    writeRecords(6, 0.0, true);
    fs::remove(base_ + ".inp");
    const std::string field = "QUARN field sounding\n"
                              "Site 7\n"
                              "square loop side  - 100.0 m\n"
                              "File records calibrated\n"
                              "line 5\n";
    testing::writeText(base_ + ".INP", field);
    p_.dataPath = base_ + ".INP";
    RunReport report;
    ASSERT_EQ(runInversion(p_, {}, &report), ErrorCode::None) << report.detail;
    const std::vector<double> q = testing::logSpaced(50.0, 8000.0, 6);
    ASSERT_EQ(report.sounding.count, 6);
    for (int k = 0; k < 6; ++k) {
        // Currents are written as %8.2f: the pulse moments come back within 0.1 %.
        EXPECT_NEAR(report.sounding.records[static_cast<std::size_t>(k)].q1,
                    q[static_cast<std::size_t>(k)], 1e-3 * q[static_cast<std::size_t>(k)]);
    }
    EXPECT_NE(readText(base_ + ".qvi").find("QUARN field sounding"), std::string::npos);

    testing::LoopKernel loop;
    loop.loopSizeM = 75.0;
    testing::writeMatrix(matrix_, testing::makeLoopKernel(loop));
    EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::AntennaSize);

    for (const std::string& path : {base_ + ".1", base_ + ".qov", base_}) {
        SCOPED_TRACE(path);
        p_.dataPath = path;
        std::optional<InputProblem> problem = checkRunInputs(p_);
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->matrix);
        EXPECT_NE(problem->reason.find("names no sounding file"), std::string::npos)
            << problem->reason;
        EXPECT_EQ(runInversion(p_, {}, &report), ErrorCode::NotEnoughData);
    }
}

TEST(ResultFileNames, FromTheDataPath) {
    RunParameters p;
    p.dataPath = "/x/site.inp";
    const std::string B = basePath(p.dataPath);
    EXPECT_EQ(B, "/x/site");
    EXPECT_EQ(resultsPath(B), "/x/site.qov");
    EXPECT_EQ(reportPath(B), "/x/site.qvi");
    EXPECT_EQ(tradeOffPath(B), "/x/site_TF.txt");
    EXPECT_EQ(B + ".qid", "/x/site.qid");
    EXPECT_EQ(blacklistPathOf(p.dataPath), "/x/site.qbl");
}

TEST(ViewWindow, BlacklistToggling) {
    const struct {
        const char* before;
        const char* after;
    } rows[] = {
        {"good       1        100.00", "good       1        100.00"},  // toggled twice below
        {"bad        2        200.00", "good       2        200.00"},
        {"Bad        3", "good       3"},
        {"good      b", "good      b"},  // a b within the first 11 characters: bad
        {"go", "bad "},
    };
    std::string once = rows[0].before;
    toggleBlacklistLine(once);
    EXPECT_EQ(once, "bad        1        100.00");
    toggleBlacklistLine(once);
    EXPECT_EQ(once, rows[0].after);
    for (std::size_t i = 1; i < std::size(rows); ++i) {
        std::string line = rows[i].before;
        toggleBlacklistLine(line);
        EXPECT_EQ(line, rows[i].after) << rows[i].before;
    }
}

}  // namespace
}  // namespace mrs::inversion
