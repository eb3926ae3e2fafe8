#include "mrs/hydconv/hydrus_export.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "hydrus_fixtures.h"
#include "mrs/file_io.h"
#include "mrs/model_file.h"
#include "mrs/record_file.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

namespace fs = std::filesystem;
using testing::nodInfText;
using testing::obsNodeText;
using testing::scratchFolder;

// A kernel matrix on simple grids: depths 0.05 + i m, pulse moments 1 + 40 j A-ms, and a
// kernel given as a function of (q, z) in nV per unit water content.
KernelMatrix testMatrix(double larmorHz, const std::function<std::complex<double>(double, double)>& k) {
    KernelMatrix m;
    m.inclinationDeg = -60;
    m.loopType = 1;
    m.loopSizeM = 100;
    m.larmorHz = larmorHz;
    for (int i = 0; i < kKernelGridSize; ++i) {
        m.depthsM[static_cast<std::size_t>(i)] = 0.05 + i;
        m.pulseMomentsAms[static_cast<std::size_t>(i)] = 1 + 40.0 * i;
    }
    for (int d = 0; d < kKernelGridSize; ++d) {
        for (int j = 0; j < kKernelGridSize; ++j) {
            m.setKernel(d, j, k(m.pulseMomentsAms[static_cast<std::size_t>(j)],
                                m.depthsM[static_cast<std::size_t>(d)]));
        }
    }
    return m;
}

// Nodes every 50 cm down to 12 m, water content rising with depth and time; observation node 5.
HydrusRun exportRun(int printTimes = 2) {
    HydrusRun run;
    std::vector<double> times;
    for (int t = 0; t < printTimes; ++t) times.push_back(2.5 * t);
    EXPECT_EQ(readNodInf(nodInfText("cm", times, 25, 50,
                                    [](int j, int t) { return 0.1 + 0.005 * j + 0.01 * t; }),
                         run)
                  .code,
              0);
    EXPECT_EQ(readObsNode(obsNodeText({5}, times, [](int, int) { return 0.2; }), run).code, 0);
    return run;
}

// Every entry under a folder, each file with its content.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        entries[name] = e.is_regular_file() ? *readWholeFile(e.path().string()) : "(folder)";
    }
    return entries;
}

// The entries that one of two snapshots lacks or holds with another content.
std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, content] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != content) names.push_back(name);
    }
    for (const auto& entry : b) {
        if (!a.count(entry.first)) names.push_back(entry.first);
    }
    return names;
}

// The names in a folder once the trees that exports gave up there are removed (they are
// removed in the background: a minute at most is waited for, then they are named too).
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (int wait = 0; wait < 6000; ++wait) {
        names.clear();
        bool removing = false;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            names.insert(e.path().filename().string());
            removing = removing || e.path().filename().string().find(".export-gone-") != std::string::npos;
        }
        if (!removing) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return names;
}

std::string goneTreeIn(const std::string& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind(".series.export-gone-", 0) == 0) return e.path().string();
    }
    return {};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    TokenReader reader(text);
    std::string line;
    while (reader.readLine(line)) out.push_back(line);
    return out;
}

TEST(ExportTiming, HeaderFromTheLarmorFrequency) {
    const ExportTiming t = exportTiming(2000);
    EXPECT_DOUBLE_EQ(t.dtMs, 2.0);
    const RecordHeader expected{{120, 112, 20, 320, 120, 160, 20, 320, 120, 0, 0}};
    EXPECT_EQ(t.header, expected);
    EXPECT_DOUBLE_EQ(t.deadTimeMs, 40.0);
    // 2330 Hz: dt = 1.7167 ms, each value rounded to the nearest integer.
    const ExportTiming u = exportTiming(2330);
    EXPECT_EQ(u.header[0], 140);  // 139.8
    EXPECT_EQ(u.header[1], 130);  // 130.5
    EXPECT_EQ(u.header[2], 23);   // 23.3
}

TEST(ExportPulseMoments, EvenInLogarithmFromTwentyToQmax) {
    const auto q = exportPulseMoments(4000);
    EXPECT_NEAR(q.front(), 20, 1e-9);
    EXPECT_NEAR(q.back(), 4000, 1e-9);
    for (std::size_t k = 1; k + 1 < q.size(); ++k) {
        EXPECT_NEAR(q[k] * q[k], q[k - 1] * q[k + 1], 1e-6 * q[k] * q[k]);
    }
}

TEST(ExportKernel, LayerIntegralOfKnownKernels) {
    LayeredModel layers;
    layers.count = 3;
    layers.topM = {0, 0.5, 10.2};
    layers.bottomM = {0.5, 10.2, 55.7};
    // Constant kernel 3 nV: stored 30000, integral 0.005 (K + K) dz over decimetres.
    ExportKernel kernel;
    ASSERT_EQ(prepareExportKernel(testMatrix(2000, [](double, double) { return 3.0; }), layers,
                                  kernel),
              "");
    for (int l = 0; l < 3; ++l) {
        const double thickness = layers.bottomM[static_cast<std::size_t>(l)] -
                                 layers.topM[static_cast<std::size_t>(l)];
        EXPECT_NEAR(kernel.gRe[0][static_cast<std::size_t>(l)], 30000 * 0.1 * thickness, 1e-6) << l;
        EXPECT_NEAR(kernel.gIm[7][static_cast<std::size_t>(l)], 0, 1e-12);
    }
    // Linear in q and z (within the grid): interpolation and trapezoids are exact, also at the
    // top where the surface lies above the first depth node (extrapolated).
    auto linear = [](double q, double z) { return std::complex<double>(0.001 * q, -0.1 * z); };
    ASSERT_EQ(prepareExportKernel(testMatrix(2000, linear), layers, kernel), "");
    for (int k = 0; k < kExportPulseMoments; ++k) {
        const double q = kernel.q[static_cast<std::size_t>(k)];
        for (int l = 0; l < 3; ++l) {
            const double a = layers.topM[static_cast<std::size_t>(l)];
            const double b = layers.bottomM[static_cast<std::size_t>(l)];
            // The stored integers truncate 10000 K toward zero: allow one unit per node.
            EXPECT_NEAR(kernel.gRe[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)],
                        10000 * 0.001 * q * (b - a) * 0.1, 0.1 * (b - a) + 1e-6);
            EXPECT_NEAR(kernel.gIm[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)],
                        -10000 * 0.1 * (b * b - a * a) / 2 * 0.1, 0.1 * (b - a) + 1e-6);
        }
    }
    EXPECT_NE(prepareExportKernel(testMatrix(0, linear), layers, kernel), "");
}

// The phase is truncated after the conversion with pi = 3.14159265, a little below pi: an
// angle that is an exact multiple of 45 degrees in quadrants II and IV (and 90, 180) comes out
// one degree lower.
TEST(ExportPhase, Quadrants) {
    struct Case {
        double re, im;
        int deg;
    } cases[] = {{1, 0, 0},      {1, 1, 45},        {-1, 1, 134},  {-1, -1, 225},
                 {1, -1, 314},   {0, 1, 89},        {0, -1, 270},  {-1, 0, 179},
                 {2, 0.0001, 0}, {1, -0.0001, 359}, {-1, 2, 116},  {3, -1, 341}};
    for (const Case& c : cases) EXPECT_EQ(exportPhaseDeg(c.re, c.im), c.deg) << c.re << " " << c.im;
}

class ExportTree : public ::testing::Test {
protected:
    ExportRequest request(const std::string& folder) {
        ExportRequest r;
        r.indexPath = folder + "/series.bhm";
        r.when = {3, 4, 2025, 9, 7};
        r.seed = 17;
        return r;
    }
    const KernelMatrix matrix = testMatrix(2000, [](double q, double z) {
        return std::complex<double>(0.02 * q * std::exp(-z / 10), 0.005 * q * std::exp(-z / 10));
    });
};

TEST_F(ExportTree, FilesOfTheClassicLayout) {
    const HydrusRun run = exportRun();
    const std::string folder = scratchFolder("export66");
    const ExportResult result = exportToMrs(run, matrix, request(folder));
    ASSERT_EQ(result.outcome.code, 0) << result.outcome.message;
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(result.filesWritten, 2 * 22);
    EXPECT_EQ(*readWholeFile(folder + "/series.bhm"),
              "   N   Time ( days )  Brevant files: 2\n"
              "   1  0.000000     MRS_Mod_Time_1.mod\n"
              "   2  2.500000     MRS_Mod_Time_2.mod\n");
    const std::string base = folder + "/series/Time_2/MRS_Mod_Time_2";
    EXPECT_TRUE(fs::is_directory(folder + "/series/All_zud"));

    const std::vector<std::string> model = lines(*readWholeFile(base + ".mod"));
    ASSERT_EQ(model.size(), 3u + 40u + 2u);
    EXPECT_EQ(model[0], "  240   40  240   20   40  240    0    0");
    EXPECT_EQ(model[1], "   0   0.00   0.00  0.0   0.00    0.00  0   0.00");
    EXPECT_EQ(model[2], "  40   20  3961.0  0     0.00  0  0.00000");
    // Layer 1 (0 .. 0.5 m): node 0 only (the node at 0.5 m starts the next layer).
    EXPECT_EQ(model[3], " 0.0  0.5 0.1100 0.2000 0.000 0.4000 ");
    EXPECT_EQ(model[43], "c:");
    EXPECT_EQ(model[44], "Model: HYDRUS provided water content data");
    // Layers below the 12 m profile keep 0.
    EXPECT_EQ(model[42], "19.5 20.0 0.0000 0.2000 0.000 0.4000 ");
    // The modelling program reads it as one of its own model files.
    std::string error;
    std::optional<ModelFile> back = parseModelFile(*readWholeFile(base + ".mod"), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->model.layers.size(), 40u);
    EXPECT_EQ(back->timing.ms[0], 240);
    EXPECT_EQ(back->qmaxAms, 3961.0);

    const std::vector<std::string> sounding = lines(*readWholeFile(base + ".inp"));
    ASSERT_EQ(sounding.size(), 5u + 20u);
    EXPECT_EQ(sounding[0], "Model: HYDRUS provided water content data");
    EXPECT_EQ(sounding[1], "Date: 03.04.2025    Time: 09:07");
    EXPECT_EQ(sounding[3], "      1   20   9000.0");
    // q_k truncated: exp(ln 20) and exp(ln 3961) land just below the integers.
    EXPECT_EQ(sounding[5].substr(0, 10), " 1     19 ");
    EXPECT_EQ(sounding[24].substr(0, 10), "20   3960 ");

    // Records .01 ... .020: h0 = 120 sample lines; no noise asked for.
    EXPECT_TRUE(fileExists(base + ".09") && fileExists(base + ".010") && fileExists(base + ".020"));
    EXPECT_FALSE(fileExists(base + ".021") || fileExists(base + ".10"));
    const std::vector<std::string> record = lines(*readWholeFile(base + ".01"));
    ASSERT_EQ(record.size(), 2u + 120u);
    EXPECT_EQ(record[0], "2000.00      0      0      1      0      0      0.00      0.00    120 ");
    EXPECT_EQ(record[1], "  120   112    20   320   120   160    20   320   120     0     0 ");
    EXPECT_EQ(record[2].substr(0, 24), "  0.00     0.00     0.00");
    EXPECT_EQ(record[121].substr(0, 6), "238.00");
}

TEST_F(ExportTree, RecordsReadBackToTheirPulseMoments) {
    const HydrusRun run = exportRun(1);
    const std::string folder = scratchFolder("export_readback");
    ASSERT_EQ(exportToMrs(run, matrix, request(folder)).outcome.code, 0);
    const std::string base = folder + "/series/Time_1/MRS_Mod_Time_1";
    const DataSetScan scan = scanDataSet(base);
    EXPECT_EQ(scan.count, 20);
    EXPECT_EQ(scan.format, RawFormat::DotZero);
    EXPECT_DOUBLE_EQ(scan.f0, 2000);
    const auto q = exportPulseMoments(matrix.qmaxAms());
    RecordReadContext context;
    context.capacity = sampleCapacity(scan.header, 120);
    context.dtMs = sampleIntervalMs(scan.f0);
    context.currentCalibrated = currentCalibrated(base);
    for (int k : {1, 10, 20}) {
        RecordHeader header = scan.header;
        RawRecord record;
        ASSERT_TRUE(readRecord(base, RawFormat::DotZero, k, context, header, record));
        // The current samples carry two decimals; the recovered q is within 0.1 %.
        EXPECT_NEAR(record.q1, q[static_cast<std::size_t>(k - 1)], 1e-3 * q[static_cast<std::size_t>(k - 1)]) << k;
    }
}

TEST_F(ExportTree, LaterLayoutAndNoRecordsBelow100Hz) {
    const HydrusRun run = exportRun(1);
    const std::string folder = scratchFolder("export12");
    ExportRequest r = request(folder);
    r.version = ModelVersion::V12;
    const KernelMatrix low = testMatrix(90, [](double, double) { return 1.0; });
    const ExportResult result = exportToMrs(run, low, r);
    ASSERT_EQ(result.outcome.code, 0);
    const std::string base = folder + "/series/Time_1/MRS_Mod_Time_1";
    EXPECT_TRUE(fileExists(base + ".mod") && fileExists(base + ".inp"));
    EXPECT_FALSE(fileExists(base + ".01"));
    EXPECT_EQ(result.filesWritten, 2);
    const std::vector<std::string> model = lines(*readWholeFile(base + ".mod"));
    // dt = 44.44 ms at 90 Hz.
    EXPECT_EQ(model[0], "    5     5     1    14     5     7     1    14     5     0     0 ");
    EXPECT_EQ(model[2], " 40.00  20.00  20.00  3961.00   0.00     0.00     0.00 0.000210  0");
    EXPECT_EQ(model[3], " 0.0  0.5 10.0000 200.0000 0.000 400.0000 ");
    EXPECT_EQ(model.back(), "Model : HYDRUS provided water content data");
    const std::vector<std::string> sounding = lines(*readWholeFile(base + ".inp"));
    EXPECT_EQ(sounding[1], "Loop:  1 - 100.0 x N  Date: 03.04.2025    Time: 09:07");
}

TEST_F(ExportTree, NoiseStaysInItsBandAndFollowsTheSeedWhateverTheThreads) {
    const HydrusRun run = exportRun(5);
    const std::string a = scratchFolder("noise_a"), b = scratchFolder("noise_b");
    ExportRequest ra = request(a), rb = request(b);
    ra.noiseNv = rb.noiseNv = 10;
    ra.threads = 1;
    rb.threads = 3;
    ASSERT_EQ(exportToMrs(run, matrix, ra).outcome.code, 0);
    ASSERT_EQ(exportToMrs(run, matrix, rb).outcome.code, 0);
    for (int t = 1; t <= 5; ++t) {
        for (const char* ext : {".mod", ".inp", ".01", ".020"}) {
            const std::string name = "/series/Time_" + std::to_string(t) + "/MRS_Mod_Time_" +
                                     std::to_string(t) + ext;
            EXPECT_EQ(*readWholeFile(a + name), *readWholeFile(b + name)) << name;
        }
    }
    const std::string record = *readWholeFile(a + "/series/Time_1/MRS_Mod_Time_1.05");
    EXPECT_NE(record, *readWholeFile(a + "/series/Time_2/MRS_Mod_Time_2.05"));
    const std::vector<std::string> rows = lines(record);
    double lowest = 0, highest = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        std::string t[3];
        splitTokens(rows[i], t, 3);
        for (int c = 1; c < 3; ++c) {
            lowest = std::min(lowest, toDouble(t[c]));
            highest = std::max(highest, toDouble(t[c]));
        }
    }
    EXPECT_GE(lowest, -10.0);
    EXPECT_LE(highest, 9.998);
    EXPECT_LT(lowest, -8.0);
    EXPECT_GT(highest, 8.0);
}

TEST_F(ExportTree, RefusesWithoutHydrusData) {
    HydrusRun empty;
    const ExportResult result = exportToMrs(empty, matrix, request(scratchFolder("nodata")));
    EXPECT_EQ(result.outcome.code, 2);
    EXPECT_EQ(result.outcome.message, "HYDRUS data have to be loaded");
}

// Refused before anything is written: the folder keeps exactly what it held.
TEST_F(ExportTree, RefusalsWriteNothing) {
    const HydrusRun run = exportRun(2);
    struct Case {
        const char* name;
        const char* indexName;
        const char* linkedFolder;  // inside the tree, made a link to a folder outside it
        const char* message;
    };
    const Case cases[] = {
        {"index without .bhm", "series", nullptr, "must end in \".bhm\"; nothing was written"},
        {"index with another extension", "series.txt", nullptr, "must end in \".bhm\""},
        {"linked Time_2", "series.bhm", "Time_2", "/series/Time_2 is a symbolic link"},
        {"linked All_zud", "series.bhm", "All_zud", "/series/All_zud is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = scratchFolder("refused");
        const std::string outside = folder + "/elsewhere";
        fs::create_directories(outside);
        if (c.linkedFolder) {
            fs::create_directories(folder + "/series");
            fs::create_directory_symlink(outside, folder + "/series/" + c.linkedFolder);
        }
        ExportRequest r = request(folder);
        r.indexPath = folder + "/" + c.indexName;
        r.confirm = [] { return true; };
        const ExportResult result = exportToMrs(run, matrix, r);
        EXPECT_EQ(result.outcome.code, 2);
        EXPECT_NE(result.outcome.message.find(c.message), std::string::npos) << result.outcome.message;
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(folder + "/series/Time_1"));
        EXPECT_FALSE(fs::exists(r.indexPath));
    }
    // A file where the tree would be is neither replaced nor written through.
    {
        const std::string folder = scratchFolder("file");
        ASSERT_TRUE(writeFileAtomic(folder + "/series", "a file of the user"));
        ExportRequest r = request(folder);
        r.confirm = [] { return true; };
        EXPECT_EQ(exportToMrs(run, matrix, r).outcome.code, 1);
        EXPECT_EQ(*readWholeFile(folder + "/series"), "a file of the user");
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"series"});
    }
    // An upper-case extension is an index file too.
    ExportRequest r = request(scratchFolder("upper"));
    r.indexPath = r.indexPath.substr(0, r.indexPath.size() - 4) + ".BHM";
    EXPECT_EQ(exportToMrs(run, matrix, r).outcome.code, 0);
}

// A profile that does not reach the bottom of the first (0.5 m) layer gives models without
// water; the export says so.
TEST_F(ExportTree, ShallowProfileIsReportedWithAWarning) {
    HydrusRun run;
    ASSERT_EQ(readNodInf(nodInfText("cm", {0}, 11, 4, [](int, int) { return 0.3; }), run).code, 0);
    ASSERT_EQ(readObsNode(obsNodeText({5}, {0}, [](int, int) { return 0.3; }), run).code, 0);
    ExportResult result = exportToMrs(run, matrix, request(scratchFolder("shallow")));
    ASSERT_EQ(result.outcome.code, 0);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], "The HYDRUS profile is 0.4 m deep, shallower than the first model "
                                  "layer (0 to 0.5 m): every model and sounding holds no water");
    // 25 nodes every 50 cm reach 12 m: no warning.
    result = exportToMrs(exportRun(1), matrix, request(scratchFolder("deep")));
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(ExportTree, CleanUpDeletesOnlyItsOwnFilesAndOnlyAfterConfirmation) {
    const HydrusRun run = exportRun(1);
    const std::string folder = scratchFolder("cleanup");
    const std::string root = folder + "/series";
    const std::string outside = folder + "/elsewhere";
    fs::create_directories(root + "/Time_1/keep");
    fs::create_directories(root + "/All_zud");
    fs::create_directories(root + "/notes");
    fs::create_directories(outside);
    ASSERT_TRUE(writeFileAtomic(root + "/Time_1/old.qov", "x"));
    ASSERT_TRUE(writeFileAtomic(root + "/Time_1/keep/inner.txt", "x"));
    ASSERT_TRUE(writeFileAtomic(root + "/All_zud/old.qov", "x"));
    ASSERT_TRUE(writeFileAtomic(root + "/All_zud/readme.txt", "x"));
    ASSERT_TRUE(writeFileAtomic(root + "/notes/n.txt", "x"));
    ASSERT_TRUE(writeFileAtomic(root + "/Time_300.txt", "x"));
    ASSERT_TRUE(writeFileAtomic(outside + "/precious.dat", "x"));
    fs::create_directory_symlink(outside, root + "/Time_2");

    ExportRequest r = request(folder);
    int asked = 0;
    r.confirm = [&] {
        ++asked;
        return false;
    };
    ExportResult result = exportToMrs(run, matrix, r);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fileExists(root + "/Time_1/old.qov"));
    EXPECT_FALSE(fileExists(folder + "/series.bhm"));

    r.confirm = [&] {
        ++asked;
        return true;
    };
    result = exportToMrs(run, matrix, r);
    ASSERT_EQ(result.outcome.code, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fileExists(root + "/Time_1/old.qov"));
    EXPECT_FALSE(fileExists(root + "/All_zud/old.qov"));
    EXPECT_TRUE(fileExists(root + "/Time_1/keep/inner.txt"));
    EXPECT_TRUE(fileExists(root + "/All_zud/readme.txt"));
    EXPECT_TRUE(fileExists(root + "/notes/n.txt"));
    EXPECT_TRUE(fileExists(root + "/Time_300.txt"));
    EXPECT_TRUE(fileExists(outside + "/precious.dat"));
    EXPECT_TRUE(fileExists(root + "/Time_1/MRS_Mod_Time_1.mod"));
}

// An export that ends part-way (the process stops at once, as a killed one does) leaves the
// previous export as it was; the next export removes what it left and writes its tree whole.
TEST_F(ExportTree, KilledExportLeavesThePreviousExportWhole) {
    const std::string folder = scratchFolder("killed");
    ExportRequest r = request(folder);
    r.threads = 1;
    r.confirm = [] { return true; };
    ASSERT_EQ(exportToMrs(exportRun(3), matrix, r).outcome.code, 0);
    ASSERT_TRUE(writeFileAtomic(folder + "/series/Time_2/MRS_Mod_Time_2.qov", "results"));
    const std::map<std::string, std::string> before = snapshot(folder + "/series");
    const std::string index = *readWholeFile(r.indexPath);

    const HydrusRun longer = exportRun(5);
    for (int stopAt : {2, 5}) {  // while the time steps are written; once all of them are
        SCOPED_TRACE(stopAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ExportRequest stopped = r;
            stopped.progress = [stopAt](int done, int) {
                if (done == stopAt) ::_exit(3);
            };
            exportToMrs(longer, matrix, stopped);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(differences(before, snapshot(folder + "/series")), std::vector<std::string>{});
        EXPECT_EQ(*readWholeFile(r.indexPath), index);
    }

    ASSERT_EQ(exportToMrs(longer, matrix, r).outcome.code, 0);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
    const std::map<std::string, std::string> after = snapshot(folder + "/series");
    EXPECT_EQ(after.count("Time_2/MRS_Mod_Time_2.qov"), 0u);
    EXPECT_EQ(after.count("Time_5/MRS_Mod_Time_5.020"), 1u);
    EXPECT_EQ(after.size(), 1u + 5u * (1u + 22u));  // All_zud, five folders of 22 files
}

// What a stopped export can leave beside the tree, and how the next one puts it right: the
// previous tree waiting under its retired name (the two-rename swap stopped in between) goes
// back, or gives up its notes to the new tree; a tree still being built is removed.
TEST_F(ExportTree, InterruptedSwapsArePutRight) {
    struct Case {
        const char* name;
        bool rootThere;            // R holds the new tree
        const char* leftover;      // what lies beside it
        bool building;             // the leftover still carries the marker of a tree being built
        const char* notesAfter;    // where the notes of the previous tree end up
    };
    const Case cases[] = {
        {"stopped between the two renames", false, ".series.export-old", false, "/series/notes.txt"},
        {"stopped before the retired tree was cleared", true, ".series.export-old", false, "/series/notes.txt"},
        {"stopped right after the exchange", true, ".series.export-next", false, "/series/notes.txt"},
        {"stopped while building", true, ".series.export-next", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = scratchFolder("swap");
        const std::string left = folder + "/" + c.leftover;
        fs::create_directories(left + "/Time_1");
        ASSERT_TRUE(writeFileAtomic(left + "/Time_1/MRS_Mod_Time_1.mod", "previous"));
        ASSERT_TRUE(writeFileAtomic(left + "/notes.txt", "notes"));
        if (c.building) {
            ASSERT_TRUE(writeFileAtomic(left + "/.export-building", ""));
        }
        if (c.rootThere) {
            fs::create_directories(folder + "/series/Time_1");
            ASSERT_TRUE(writeFileAtomic(folder + "/series/Time_1/MRS_Mod_Time_1.mod", "new"));
            ASSERT_TRUE(writeFileAtomic(folder + "/series/.export-building", ""));
        }
        std::vector<std::string> warnings;
        recoverInterruptedExport(folder + "/series.bhm", warnings);
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"series"});
        EXPECT_FALSE(fs::exists(folder + "/series/.export-building"));
        EXPECT_EQ(*readWholeFile(folder + "/series/Time_1/MRS_Mod_Time_1.mod"),
                  c.rootThere ? "new" : "previous");
        EXPECT_EQ(fileExists(folder + "/series/notes.txt"), c.notesAfter != nullptr);
    }
}

// The previous tree goes after the export has returned: moved out of the way beside the tree
// whole, its export files removed by a process of its own (held back here until the test has
// looked), the new tree complete and untouched by the removal. A tree given up by a remover
// that was killed is removed by the next export, links in it removed as links.
TEST_F(ExportTree, PreviousTreeIsRemovedAfterTheExportReturns) {
    const std::string folder = scratchFolder("gone");
    const std::string gate = scratchFolder("gone_gate") + "/open";
    ExportRequest r = request(folder);
    r.confirm = [] { return true; };
    ASSERT_EQ(exportToMrs(exportRun(3), matrix, r).outcome.code, 0);
    const std::string previousMod = *readWholeFile(folder + "/series/Time_2/MRS_Mod_Time_2.mod");
    fs::create_directories(folder + "/series/Time_2/picks");
    ASSERT_TRUE(writeFileAtomic(folder + "/series/Time_2/picks/p.txt", "mine"));

    setDetachedRemovalGateForTests(gate);
    const ExportResult result = exportToMrs(exportRun(4), matrix, r);
    ASSERT_EQ(result.outcome.code, 0) << result.outcome.message;
    EXPECT_TRUE(result.warnings.empty());
    const std::string gone = goneTreeIn(folder);
    ASSERT_FALSE(gone.empty());
    EXPECT_TRUE(folderRemovalRuns(gone));
    EXPECT_EQ(*readWholeFile(gone + "/Time_2/MRS_Mod_Time_2.mod"), previousMod);
    EXPECT_FALSE(fs::exists(gone + "/Time_2/picks"));
    const std::map<std::string, std::string> installed = snapshot(folder + "/series");
    EXPECT_EQ(installed.size(), 1u + 4u * 23u + 2u);  // All_zud, four folders of 22 files, the picks
    EXPECT_EQ(installed.at("Time_2/picks/p.txt"), "mine");
    ASSERT_TRUE(writeFileAtomic(gate, ""));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
    EXPECT_EQ(differences(installed, snapshot(folder + "/series")), std::vector<std::string>{});
    setDetachedRemovalGateForTests("");

    // What a killed remover leaves, deeper than the remover descends, with links to a folder
    // and a file outside.
    const std::string outside = scratchFolder("gone_outside");
    ASSERT_TRUE(writeFileAtomic(outside + "/precious.txt", "keep"));
    const std::string left = folder + "/.series.export-gone-1-0";
    std::string deep = left;
    for (int level = 0; level < 40; ++level) deep += "/d";
    fs::create_directories(deep);
    ASSERT_TRUE(writeFileAtomic(deep + "/MRS_Mod_Time_1.mod", "old"));
    fs::create_directory_symlink(outside, left + "/Time_1");
    fs::create_symlink(outside + "/precious.txt", left + "/d/precious.txt");
    ASSERT_EQ(exportToMrs(exportRun(2), matrix, r).outcome.code, 0);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
    EXPECT_EQ(namesIn(outside), std::set<std::string>{"precious.txt"});
    EXPECT_EQ(*readWholeFile(outside + "/precious.txt"), "keep");
}

// The export's own folders are every Time_N, however many the previous export had (more than
// the 256 the index of a small series could list), and nothing else of the tree goes.
TEST_F(ExportTree, ShortSeriesOverALongOneLeavesOnlyItsOwnTimeFolders) {
    const KernelMatrix low = testMatrix(90, [](double, double) { return 1.0; });  // no records
    const std::string folder = scratchFolder("stale");
    const std::string root = folder + "/series";
    ExportRequest r = request(folder);
    r.confirm = [] { return true; };
    ASSERT_EQ(exportToMrs(exportRun(300), low, r).outcome.code, 0);
    ASSERT_TRUE(fileExists(root + "/Time_300/MRS_Mod_Time_300.inp"));
    fs::create_directory(root + "/Brevant_to_Surfer");
    ASSERT_TRUE(writeFileAtomic(root + "/Brevant_to_Surfer/volumes.dat", "kept"));
    ASSERT_TRUE(writeFileAtomic(root + "/Time_299/MRS_Mod_Time_299.qov", "gone"));

    ASSERT_EQ(exportToMrs(exportRun(5), low, r).outcome.code, 0);
    EXPECT_EQ(namesIn(root), (std::set<std::string>{"All_zud", "Brevant_to_Surfer", "Time_1",
                                                    "Time_2", "Time_3", "Time_4", "Time_5"}));
    EXPECT_EQ(*readWholeFile(root + "/Brevant_to_Surfer/volumes.dat"), "kept");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
}

// A small tmpfs over folder, when this machine lets the tests mount one (as root in a
// container that allows it); false otherwise.
bool mountSmallDisk(const std::string& folder, std::size_t bytes, bool remount = false) {
    const std::string size = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", remount ? MS_REMOUNT : 0, size.c_str()) == 0;
}
std::size_t bytesUsed(const std::string& folder) {
    std::size_t used = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) used += (e.file_size() + 4095) / 4096 * 4096;
    }
    return used;
}

// A disk that fills up while the new tree is written: the previous tree and its index stay
// byte for byte, nothing is left beside them, and the export says it failed. On a small
// tmpfs where the machine allows one; otherwise a file size limit in a child process makes
// the record files fail to be written (the same failure seen from the export).
TEST_F(ExportTree, FullDiskLeavesThePreviousTreeAndIndexByteForByte) {
    const std::string folder = scratchFolder("full");
    ExportRequest r = request(folder);
    r.confirm = [] { return true; };
    const bool tmpfs = mountSmallDisk(folder, 64u << 20);
    struct Unmount {
        std::string folder;
        bool mounted;
        ~Unmount() {
            if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
        }
    } unmount{folder, tmpfs};
    ASSERT_EQ(exportToMrs(exportRun(3), matrix, r).outcome.code, 0);
    const std::map<std::string, std::string> before = snapshot(folder + "/series");
    const std::string index = *readWholeFile(r.indexPath);
    const HydrusRun longer = exportRun(6);
    int code = 0;
    std::string message;
    if (tmpfs) {
        // Room for half of the new tree beside the old one.
        ASSERT_TRUE(mountSmallDisk(folder, bytesUsed(folder) * 2, true));
        const ExportResult failed = exportToMrs(longer, matrix, r);
        code = failed.outcome.code;
        message = failed.outcome.message;
        EXPECT_NE(failed.outcome.detail.find("No space left on device"), std::string::npos)
            << failed.outcome.detail;
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};  // models and soundings fit, records do not
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const ExportResult failed = exportToMrs(longer, matrix, r);
            ::_exit(failed.outcome.code == 2 &&
                            failed.outcome.message.find("could not be written") != std::string::npos
                        ? 7
                        : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 7);
        code = 2;
        message = "could not be written; the previous export is left as it was";
    }
    EXPECT_EQ(code, 2);
    EXPECT_NE(message.find("could not be written; the previous export is left as it was"),
              std::string::npos) << message;
    EXPECT_EQ(differences(before, snapshot(folder + "/series")), std::vector<std::string>{});
    EXPECT_EQ(*readWholeFile(r.indexPath), index);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
    if (tmpfs) {
        ASSERT_TRUE(mountSmallDisk(folder, 64u << 20, true));
        EXPECT_EQ(exportToMrs(longer, matrix, r).outcome.code, 0);
        EXPECT_EQ(snapshot(folder + "/series").size(), 1u + 6u * 23u);
    }
}

// A folder of the new tree removed while the export runs: the tree is not complete, so it
// is not swapped in.
TEST_F(ExportTree, TreeMissingFilesIsNotSwappedIn) {
    const std::string folder = scratchFolder("removed");
    ExportRequest r = request(folder);
    r.threads = 1;
    r.confirm = [] { return true; };
    ASSERT_EQ(exportToMrs(exportRun(3), matrix, r).outcome.code, 0);
    const std::map<std::string, std::string> before = snapshot(folder + "/series");
    const std::string index = *readWholeFile(r.indexPath);
    const std::string staging = exportStagingPath(folder + "/series");
    r.progress = [&](int done, int) {
        std::error_code ec;
        if (done == 2) fs::remove_all(staging + "/Time_1", ec);
    };
    const ExportResult result = exportToMrs(exportRun(4), matrix, r);
    EXPECT_EQ(result.outcome.code, 2);
    EXPECT_NE(result.outcome.detail.find("Time_1/MRS_Mod_Time_1.mod"), std::string::npos)
        << result.outcome.detail;
    EXPECT_EQ(differences(before, snapshot(folder + "/series")), std::vector<std::string>{});
    EXPECT_EQ(*readWholeFile(r.indexPath), index);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
}

// Sixteen exports of one index started together: one of them writes the tree, the others
// are turned away before they touch it, and the tree and index left are whole.
TEST_F(ExportTree, ExportsSideBySideLeaveOneCompleteTree) {
    const std::string folder = scratchFolder("sixteen");
    ExportRequest r = request(folder);
    r.threads = 2;
    r.confirm = [] { return true; };
    ASSERT_EQ(exportToMrs(exportRun(2), matrix, r).outcome.code, 0);
    const HydrusRun run = exportRun(4);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 16; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char start = 0;
            if (::read(go[0], &start, 1) != 1) ::_exit(1);
            ExportRequest mine = r;
            // The one that gets in holds on for a while, so that all sixteen overlap.
            mine.progress = [](int done, int) {
                if (done == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            };
            const ExportResult result = exportToMrs(run, matrix, mine);
            if (result.outcome.ok()) ::_exit(0);
            ::_exit(result.outcome.message.rfind("Another export to ", 0) == 0 ? 4 : 1);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "xxxxxxxxxxxxxxxx", 16), 16);  // all at once
    ::close(go[1]);
    std::map<int, int> exits;
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ++exits[WEXITSTATUS(status)];
    }
    EXPECT_EQ(exits, (std::map<int, int>{{0, 1}, {4, 15}}));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"series", "series.bhm"}));
    const std::map<std::string, std::string> tree = snapshot(folder + "/series");
    EXPECT_EQ(tree.size(), 1u + 4u * 23u);
    EXPECT_EQ(tree.count("Time_4/MRS_Mod_Time_4.020"), 1u);
    EXPECT_NE(readWholeFile(r.indexPath)->find("Brevant files: 4"), std::string::npos);
}

}  // namespace
}  // namespace mrs::hyd
