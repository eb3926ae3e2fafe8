#include "mrs/kernel/compute_kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/file_io.h"
#include "static_field_stub.h"

namespace fs = std::filesystem;

namespace mrs::kernel {
namespace {

KernelInputs exampleInputs(int type) {
    KernelInputs in;
    in.loopType = type;
    in.sizeM = type >= 3 ? 50.0 : 100.0;
    in.turns = 1;
    in.larmorHz = 2000.0;
    in.inclinationDeg = -60.0;
    in.signedMaxDepthM = 100.0;
    in.pulseMs = 40.0;
    in.qmaxAms = 10000.0;
    in.layers = 3;
    in.bottomM = {5.0, 30.0, 150.0};
    in.resistivityOhmM = {100.0, 20.0, 1000.0};
    return in;
}

FieldFunction stubField(std::atomic<long>* calls, int failAfter = -1) {
    test::StaticFieldStub stub;
    stub.calls = calls;
    stub.failAfter = failAfter;
    return stub;
}

long callsForOneDepth(int type, double azimuth, bool elliptical) {
    KernelInputs in = exampleInputs(type);
    in.azimuthDeg = azimuth;
    in.elliptical = elliptical;
    FieldSetup setup = makeFieldSetup(in, ".");
    DepthFieldTable table;
    long calls = 0;
    EXPECT_TRUE(computeDepthFields(setup, 10.0, stubField(nullptr), table, &calls));
    return calls;
}

TEST(FieldTables, CallsPerDepthWithAndWithoutSymmetry) {
    struct Row {
        int type;
        double azimuth;
        long calls;  // with the reference half-space (elliptical polarization on)
    };
    const Row rows[] = {{1, 0, 2},   {1, 33, 2},  {2, 0, 10},  {2, 45, 66},  {2, -90, 10},
                        {2, 91.5, 10}, {2, 87, 66}, {3, 0, 32},  {3, 45, 122}, {4, 180, 32},
                        {4, 10, 122}};
    for (const Row& r : rows) {
        EXPECT_EQ(callsForOneDepth(r.type, r.azimuth, true), r.calls) << r.type << " " << r.azimuth;
        // Without elliptical polarization the reference field is not needed.
        EXPECT_EQ(callsForOneDepth(r.type, r.azimuth, false), r.calls / 2) << r.type << " " << r.azimuth;
    }
}

// The symmetry rules derive most angles from a few computed ones; with a field that has
// the loop's symmetry they must reproduce what direct calls give.
TEST(FieldTables, SymmetryReproducesDirectCalls) {
    for (int type : {1, 2, 3, 4}) {
        KernelInputs sym = exampleInputs(type);
        sym.elliptical = true;
        KernelInputs direct = sym;
        direct.azimuthDeg = 2.5;  // beyond the 2 degrees: every angle called, same orientation
        DepthFieldTable a, b;
        ASSERT_TRUE(computeDepthFields(makeFieldSetup(sym, "."), 7.0, stubField(nullptr), a));
        ASSERT_TRUE(computeDepthFields(makeFieldSetup(direct, "."), 7.0, stubField(nullptr), b));
        ASSERT_EQ(a.angles, b.angles);
        double worst = 0.0, scale = 0.0;
        for (std::size_t i = 0; i < a.receive.size(); ++i) {
            worst = std::max(worst, std::abs(a.receive[i] - b.receive[i]));
            worst = std::max(worst, std::abs(a.transmit[i] - b.transmit[i]));
            scale = std::max(scale, std::abs(b.receive[i]));
        }
        EXPECT_LT(worst, 1e-5 * scale) << "type " << type;
    }
}

// A circle's field is the same on every ray, turned with it: the horizontal magnitude and
// the vertical part agree on every angle of a ring, and so does |B_perp| under a vertical
// geomagnetic field (under an inclined one it varies with the angle to the field).
TEST(FieldTables, CircleIsTheSameOnEveryAngle) {
    KernelInputs in = exampleInputs(1);
    in.azimuthDeg = 33.0;
    in.inclinationDeg = -90.0;
    DepthFieldTable t;
    ASSERT_TRUE(computeDepthFields(makeFieldSetup(in, "."), 20.0, stubField(nullptr), t));
    for (int j = 0; j < kRadii; ++j) {
        double ring = std::abs(t.br(0, j));
        for (int k = 1; k < t.angles; ++k) EXPECT_NEAR(std::abs(t.br(k, j)), ring, 1e-6 * ring);
    }
}

TEST(FieldTables, ReindexingFollowsTheAzimuth) {
    PolarGrid square = polarGrid(2, 100, 0);
    EXPECT_EQ(orientationIndex(square, 45.0), 4);    // 45 / 11.25
    EXPECT_EQ(orientationIndex(square, -90.0), 24);  // taken as 270
    EXPECT_EQ(orientationIndex(square, 0.0), 0);
    EXPECT_EQ(orientationIndex(polarGrid(3, 50, 0), 90.0), 15);
}

// Turning a loop turns its field with it: the field's horizontal components as well as the
// points they belong to. A square turned by a quarter turn, or an eight by a half turn, is the
// same loop on the ground and must give the same tables under the inclined Earth's field;
// re-indexed points with unturned components give the field of another loop.
TEST(FieldTables, TurningByALoopsOwnSymmetryChangesNothing) {
    struct Row {
        int type;
        double azimuth;
    };
    for (const Row& row : {Row{2, 90.0}, Row{2, -90.0}, Row{2, 180.0}, Row{3, 180.0}, Row{4, 180.0}, Row{1, 37.0}}) {
        KernelInputs turned = exampleInputs(row.type), plain = exampleInputs(row.type);
        turned.azimuthDeg = row.azimuth;
        // Without the elliptical correction: on the loop's axes its sign follows the rounding
        // noise of a field component that vanishes there by symmetry.
        DepthFieldTable a, b;
        ASSERT_TRUE(computeDepthFields(makeFieldSetup(turned, "."), 15.0, stubField(nullptr), a));
        ASSERT_TRUE(computeDepthFields(makeFieldSetup(plain, "."), 15.0, stubField(nullptr), b));
        double worst = 0.0, scale = 0.0;
        for (std::size_t i = 0; i < a.receive.size(); ++i) {
            worst = std::max({worst, std::abs(a.receive[i] - b.receive[i]), std::abs(a.transmit[i] - b.transmit[i])});
            scale = std::max(scale, std::abs(b.receive[i]));
        }
        EXPECT_LT(worst, 1e-5 * scale) << "type " << row.type << " azimuth " << row.azimuth;
    }
}

TEST(TransmitReceive, PerpendicularPartAndPolarization) {
    // A field along the geomagnetic field has no perpendicular part; across it all counts.
    const double inc = -60.0 * kDegToRad;
    FieldVector along{std::cos(inc), 0, -std::sin(inc), 0, 0, 0};
    FieldVector across{0, 2.0, 0, 0, 0.5, 0};
    Complex br, bt;
    transmitReceive(along, FieldVector{}, inc, false, br, bt);
    EXPECT_NEAR(std::abs(br), 0.0, 1e-20);
    // The sense of the imaginary part relative to the real part: parallel parts (cosine > 0)
    // give a negative imaginary part, antiparallel or perpendicular ones a positive one; the
    // real part is the magnitude of the real vector's perpendicular part throughout, so that
    // it cannot flip between neighbouring nodes.
    struct SignRow {
        FieldVector h;
        Complex expected;  // in units of mu0
    };
    const SignRow signRows[] = {
        {{0, 2.0, 0, 0, 0.5, 0}, {2.0, -0.5}},   // parallel
        {{0, 2.0, 0, 0, -0.5, 0}, {2.0, 0.5}},   // antiparallel
        {{0, 2.0, 0, 0, 0, 0.5}, {2.0, std::fabs(std::cos(inc)) * 0.5}},  // perpendicular
        {{0, 0, 0, 0, 0.5, 0}, {0.0, 0.5}},      // no real part: cosine 0
    };
    for (const SignRow& row : signRows) {
        transmitReceive(row.h, FieldVector{}, inc, false, br, bt);
        EXPECT_NEAR(br.real(), kMu0 * row.expected.real(), 1e-18) << row.expected;
        EXPECT_NEAR(br.imag(), kMu0 * row.expected.imag(), 1e-18) << row.expected;
        EXPECT_EQ(bt, br / 2.0);
    }
    // With elliptical polarization and the field equal to the reference, alpha = 0.
    transmitReceive(across, across, inc, true, br, bt);
    EXPECT_NEAR(std::abs(bt - br / 2.0), 0.0, 1e-20);
    EXPECT_EQ(vectorCosine({0, 0, 0}, {0, 0, 0}), 1.0);
    EXPECT_EQ(vectorCosine({1, 0, 0}, {0, 0, 0}), 1.0);
    EXPECT_EQ(vectorCosine({0, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_EQ(vectorCosine({1, 0, 0}, {-3, 0, 0}), -1.0);
}

// The kernel sees a node's fields only through |B_R|, |B_T| and the sum of their phases, so a
// field table negated as a whole gives the same kernel: choosing which of the two signs a
// node stores changes no node's contribution, only what the parabolas between nodes see.
TEST(Integration, NegatedFieldsGiveTheSameKernel) {
    for (bool elliptical : {false, true}) {
        KernelInputs in = exampleInputs(2);
        in.azimuthDeg = 2.5;
        in.elliptical = elliptical;
        in.shiftTable = {1, 100, 2001, 8000, 2004};
        FieldSetup setup = makeFieldSetup(in, ".");
        DepthFieldTable table;
        ASSERT_TRUE(computeDepthFields(setup, 12.0, stubField(nullptr), table));
        DepthFieldTable negated = table;
        for (Complex& b : negated.receive) b = -b;
        for (Complex& b : negated.transmit) b = -b;
        IntegrationSetup integration;
        integration.grid = &setup.grid;
        integration.elliptical = elliptical;
        integration.pulseMomentsAms = pulseMomentGrid(in.qmaxAms);
        integration.offResonance = OffResonance(in.shiftTable, in.larmorHz, integration.pulseMomentsAms);
        integration.computedPulses = computedIndices(kGridNodes);
        std::vector<Complex> a = integrateDepth(integration, table);
        std::vector<Complex> b = integrateDepth(integration, negated);
        double largest = 0.0;
        for (const Complex& v : a) largest = std::max(largest, std::abs(v));
        ASSERT_GT(largest, 0.0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_LT(std::abs(a[i] - b[i]), 1e-9 * largest) << "pulse " << i << " elliptical " << elliptical;
        }
    }
}

// Where the real and imaginary parts of H are parallel everywhere (g = 1 on every node) the
// table is the whole-table negation of the one built by negating the real part instead, so
// the kernel is what that rule gives. The old rule is written out here from the field.
TEST(Integration, KernelUnchangedWhereTheFieldPartsNeverTurn) {
    KernelInputs in = exampleInputs(2);
    in.azimuthDeg = 2.5;  // every angle called, in order, no re-indexing
    std::vector<std::array<float, 6 * kRadii>> rays;
    test::StaticFieldStub parallel;
    parallel.imagFraction = 0.2;
    parallel.parallelImag = true;
    FieldFunction recording = [&](float* block, char* path, int length) {
        parallel(block, path, length);
        std::array<float, 6 * kRadii> ray{};
        std::copy(block + 1, block + 1 + 6 * kRadii, ray.begin());
        rays.push_back(ray);
    };
    FieldSetup setup = makeFieldSetup(in, ".");
    DepthFieldTable table;
    ASSERT_TRUE(computeDepthFields(setup, 8.0, recording, table));
    ASSERT_EQ(static_cast<int>(rays.size()), table.angles);
    const double inc = in.inclinationDeg * kDegToRad;
    DepthFieldTable old = table;
    for (int k = 0; k < table.angles; ++k) {
        for (int j = 0; j < kRadii; ++j) {
            const float* h = &rays[static_cast<std::size_t>(k)][static_cast<std::size_t>(6 * j)];
            double pr = kMu0 * std::hypot(std::cos(inc) * h[2] + std::sin(inc) * h[0], h[1]);
            double pi = kMu0 * std::hypot(std::cos(inc) * h[5] + std::sin(inc) * h[3], h[4]);
            Complex b(pr == 0.0 && pi == 0.0 ? 0.0 : -pr, pi);
            std::size_t idx = static_cast<std::size_t>(k * kRadii + j);
            old.receive[idx] = b;
            old.transmit[idx] = b / 2.0;
            if (pr > 0.0) {
                EXPECT_NEAR(std::abs(table.receive[idx] + b), 0.0, 1e-12 * pr);
            }
        }
    }
    IntegrationSetup integration;
    integration.grid = &setup.grid;
    integration.pulseMomentsAms = pulseMomentGrid(in.qmaxAms);
    integration.computedPulses = computedIndices(kGridNodes);
    std::vector<Complex> now = integrateDepth(integration, table);
    std::vector<Complex> before = integrateDepth(integration, old);
    double largest = 0.0;
    for (const Complex& v : before) largest = std::max(largest, std::abs(v));
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_LT(std::abs(now[i] - before[i]), 1e-9 * largest) << i;
}

TEST(Interpolation, ParabolasReproduceQuadratics) {
    std::array<double, kGridNodes> x = pulseMomentGrid(1000.0);
    std::vector<int> idx = computedIndices(kGridNodes);
    std::vector<Complex> v;
    auto f = [](double t) { return Complex(3.0 * t * t - 2.0 * t + 1.0, -0.5 * t * t + 4.0); };
    for (int i : idx) v.push_back(f(x[i]));
    std::array<Complex, kGridNodes> out = interpolateComputed(x, idx, v);
    for (int j = 0; j < kGridNodes; ++j) EXPECT_NEAR(std::abs(out[j] - f(x[j])), 0.0, 1e-6 * std::abs(f(x[j])));
}

class RecordingProgress : public RunProgress {
public:
    void setFieldMaximum(int m) override { fieldMax = m; }
    void advanceField() override { ++fieldSteps; }
    void setLayerMaximum(int m) override { layerMax = m; }
    void advanceLayer() override { ++layerSteps; }
    int fieldMax = -1, layerMax = -1, fieldSteps = 0, layerSteps = 0;
};

class KernelRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mrs_kernel_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(KernelRun, ProgressCountsAndFiles) {
    KernelInputs in = exampleInputs(1);
    RecordingProgress progress;
    ComputeOptions options{stubField(nullptr), &progress, 1, dir_.string()};
    ComputeResult r = ComputeKernel(path("k.mrm"), in, options);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(progress.fieldMax, 50);
    EXPECT_EQ(progress.layerMax, 50);
    EXPECT_EQ(progress.fieldSteps, 51);
    EXPECT_EQ(progress.layerSteps, 51);
    EXPECT_EQ(r.fieldCalls, 51);  // one call per depth for a circle without the reference
    std::string error;
    std::optional<KernelMatrix> m = readKernelMatrix(path("k.mrm"), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_FALSE(fs::exists(path("k.dat")));
    EXPECT_EQ(m->inclinationDeg, -60);
    EXPECT_EQ(m->section[0].depthM, 0.02);
    EXPECT_EQ(m->section[3].resistivityOhmM, 1000.0);
    std::array<double, kGridNodes> q = pulseMomentGrid(10000.0);
    DepthGrid z = depthGrid(100.0);
    for (int j = 0; j < kGridNodes; ++j) {
        EXPECT_NEAR(m->pulseMomentsAms[j], q[j], 5e-5);
        EXPECT_NEAR(m->depthsM[j], z.z[j], 5e-5);
    }
}

TEST_F(KernelRun, SingleDepthWritesTheSignalFile) {
    KernelInputs in = exampleInputs(2);
    in.signedMaxDepthM = -20.0;
    RecordingProgress progress;
    ComputeResult r = ComputeKernel(path("one.mrm"), in, {stubField(nullptr), &progress, 4, "."});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(progress.fieldMax, 0);
    EXPECT_EQ(progress.layerMax, 0);
    EXPECT_EQ(progress.fieldSteps, 1);
    EXPECT_EQ(r.fieldCalls, 5);
    std::optional<std::string> dat = readWholeFile(path("one.dat"));
    ASSERT_TRUE(dat);
    EXPECT_EQ(dat->substr(0, dat->find('\n')), "N Q Re(nV) Im(nV) Amplitude(nV) Phase(degr) ");
    std::string error;
    std::optional<KernelMatrix> m = readKernelMatrix(path("one.mrm"), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->depthsM[0], 20.0);
    EXPECT_EQ(m->depthsM[1], 0.0);
    for (int j = 0; j < kGridNodes; ++j) EXPECT_EQ(m->re[KernelMatrix::index(1, j)], 0);
}

TEST_F(KernelRun, ThreadsGiveTheSameFile) {
    for (int type : {1, 3}) {
        KernelInputs in = exampleInputs(type);
        in.elliptical = true;
        in.shiftTable = {1, 100, 2001, 8000, 2004};
        in.azimuthDeg = 30.0;
        ASSERT_TRUE(ComputeKernel(path("serial.mrm"), in, {stubField(nullptr), nullptr, 1, "."}).ok);
        RecordingProgress progress;
        ASSERT_TRUE(ComputeKernel(path("threads.mrm"), in, {stubField(nullptr), &progress, 6, "."}).ok);
        EXPECT_EQ(progress.fieldSteps, 51);
        EXPECT_EQ(progress.layerSteps, 51);
        EXPECT_TRUE(*readWholeFile(path("serial.mrm")) == *readWholeFile(path("threads.mrm"))) << type;
    }
}

TEST_F(KernelRun, FailuresGiveTheRunMessages) {
    KernelInputs in = exampleInputs(3);
    for (int threads : {1, 4}) {
        std::atomic<long> calls{0};
        ComputeResult r = ComputeKernel(path("bad.mrm"), in, {stubField(&calls, 40), nullptr, threads, "."});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "FATAL ERROR. RERODA: Bad input geometry");
        EXPECT_FALSE(fs::exists(path("bad.mrm")));
    }
    ComputeResult r = ComputeKernel(path("no/such/folder/k.mrm"), exampleInputs(1), {stubField(nullptr), nullptr, 1, "."});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Could not write matrix file on the disk");
    KernelInputs single = exampleInputs(1);
    single.signedMaxDepthM = -5.0;
    r = ComputeKernel(path("no/k.mrm"), single, {stubField(nullptr), nullptr, 1, "."});
    EXPECT_EQ(r.message, "Could not write matrix file on the disk");  // the matrix is attempted last
}

// A stop request, from the field tables or from the integration: the run ends without its
// files and without a run message, after no more than the depths under way.
TEST_F(KernelRun, StopRequestEndsTheRunWithoutFiles) {
    struct StopAt final : RunProgress {
        std::atomic<bool>* stop;
        int layerAdvances = 0;
        int stopAtLayer;
        void setFieldMaximum(int) override {}
        void advanceField() override {}
        void setLayerMaximum(int) override {}
        void advanceLayer() override {
            if (++layerAdvances == stopAtLayer) *stop = true;
        }
    };
    const KernelInputs in = exampleInputs(2);
    for (int threads : {1, 4}) {
        for (bool inIntegration : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (inIntegration ? " integration" : " fields"));
            std::atomic<bool> stop{false};
            std::atomic<long> calls{0};
            FieldFunction field = stubField(&calls);
            FieldFunction stopping = [&](float* block, char* path, int length) {
                if (!inIntegration && calls == 40) stop = true;
                field(block, path, length);
            };
            StopAt progress;
            progress.stop = &stop;
            progress.stopAtLayer = inIntegration ? 3 : -1;
            ComputeOptions options{stopping, &progress, threads, "."};
            options.stop = &stop;
            const ComputeResult r = ComputeKernel(path("stopped.mrm"), in, options);
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.stopped);
            EXPECT_EQ(r.message, "");
            EXPECT_FALSE(fs::exists(path("stopped.mrm")));
            if (inIntegration) {
                EXPECT_LE(progress.layerAdvances, 3 + threads) << "no depth begun after the request";
            } else {
                EXPECT_EQ(progress.layerAdvances, 0) << "no integration after a stop in the fields";
            }
        }
    }
}

// Without a frequency shift the tipping has no quadrature part: with a field whose phase is
// zero everywhere, the kernel is real.
TEST_F(KernelRun, NoShiftAndRealFieldGiveARealKernel) {
    KernelInputs in = exampleInputs(1);
    in.signedMaxDepthM = -10.0;
    test::StaticFieldStub realOnly;
    realOnly.imagFraction = 0.0;
    KernelMatrix m;
    std::array<Complex, kGridNodes> values{};
    ASSERT_TRUE(computeKernelMatrix(in, {realOnly, nullptr, 1, "."}, m, &values).ok);
    for (const Complex& v : values) EXPECT_LE(std::fabs(v.imag()), 1e-9 * std::abs(v));
    EXPECT_GT(std::abs(values[50]), 0.0);
}

// In the small-angle limit the kernel grows with the square of the turns: once through the
// current that tips the protons and once through the sensitivity of the receiving loop.
TEST_F(KernelRun, SmallAngleKernelScalesWithTurnsSquared) {
    KernelInputs in = exampleInputs(1);
    in.signedMaxDepthM = -30.0;
    in.qmaxAms = 50.0;
    KernelMatrix m1, m3;
    std::array<Complex, kGridNodes> k1{}, k3{};
    ASSERT_TRUE(computeKernelMatrix(in, {stubField(nullptr), nullptr, 1, "."}, m1, &k1).ok);
    in.turns = 3;
    ASSERT_TRUE(computeKernelMatrix(in, {stubField(nullptr), nullptr, 1, "."}, m3, &k3).ok);
    EXPECT_NEAR(std::abs(k3[0]) / std::abs(k1[0]), 9.0, 9.0 * 1e-3);
}

// Only every second depth and pulse moment (and the last) is integrated; every other value
// of the matrix lies on the parabola through the three computed neighbours of its own grid
// (node n uses computed nodes m, m+1, m+2 of the list 0, 2, ..., 98, 99 with m = min(n/2, 49)).
// Checked with Lagrange's form on the stored values, whose truncation to 1E-4 bounds the
// tolerance; taking the other grid's coordinates moves odd rows by per cent.
TEST_F(KernelRun, InterpolatedRowsAndColumnsLieOnTheParabolaOfTheirNeighbours) {
    KernelInputs in = exampleInputs(1);
    KernelMatrix m;
    ASSERT_TRUE(computeKernelMatrix(in, {stubField(nullptr), nullptr, 2, "."}, m).ok);
    const std::vector<int> computed = computedIndices(kGridNodes);
    auto lagrange = [](const double* x, const Complex* y, double at) {
        Complex sum = 0.0;
        for (int a = 0; a < 3; ++a) {
            double w = 1.0;
            for (int b = 0; b < 3; ++b) {
                if (b != a) w *= (at - x[b]) / (x[a] - x[b]);
            }
            sum += w * y[a];
        }
        return sum;
    };
    double worstDepth = 0.0, worstPulse = 0.0, largest = 0.0;
    for (int n = 1; n < kGridNodes - 2; n += 2) {
        const int first = std::min(n / 2, 49);
        double z[3], q[3];
        for (int a = 0; a < 3; ++a) {
            const std::size_t node = static_cast<std::size_t>(computed[static_cast<std::size_t>(first + a)]);
            z[a] = m.depthsM[node];
            q[a] = m.pulseMomentsAms[node];
        }
        for (int other = 0; other < kGridNodes; ++other) {
            Complex byDepth[3], byPulse[3];
            for (int a = 0; a < 3; ++a) {
                const int node = computed[static_cast<std::size_t>(first + a)];
                byDepth[a] = m.kernel(node, other);
                byPulse[a] = m.kernel(other, node);
            }
            worstDepth = std::max(worstDepth, std::abs(m.kernel(n, other) - lagrange(z, byDepth, m.depthsM[static_cast<std::size_t>(n)])));
            worstPulse = std::max(worstPulse, std::abs(m.kernel(other, n) - lagrange(q, byPulse, m.pulseMomentsAms[static_cast<std::size_t>(n)])));
            largest = std::max(largest, std::abs(m.kernel(n, other)));
        }
    }
    EXPECT_GT(largest, 0.1);
    EXPECT_LT(worstDepth, 3e-4) << "odd depth rows, largest value " << largest;
    EXPECT_LT(worstPulse, 3e-4) << "odd pulse columns";
}

}  // namespace
}  // namespace mrs::kernel
