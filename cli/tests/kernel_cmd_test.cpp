#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/kernel_matrix.h"
#include "mrs/paths.h"
#include "mrs/testing/scratch.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

class KernelCommand : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = startFolder();
        // A folder of this process and test: a fixed name under the temporary folder is
        // shared by every test run on the machine at the same time (two checkouts, or a
        // second ctest), and one run's clean-up removes the other's files mid-run.
        dir_ = mrs::testing::scratchFolder();
        setStartFolder(dir_);
    }
    void TearDown() override { setStartFolder(saved_); }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    std::string saved_, dir_;
};

TEST_F(KernelCommand, ExampleJobToMatrix) {
    ToolRun example = runMrs({"kernel", "--example", path("job.qmc")});
    ASSERT_EQ(example.code, 0) << example.err;
    ToolRun run = runMrs({"kernel", path("job.qmc"), path("site.mrm"), "--threads", "2", "--progress"});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("kernel matrix written to " + path("site.mrm")), std::string::npos);
    // The progress bars, asked for, as plain lines on the error stream.
    EXPECT_NE(run.err.find("mrs kernel: EM field    [##############################] 50/50\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("mrs kernel: Integration ["), std::string::npos);
    EXPECT_TRUE(fs::exists(path("site.qmc")));
    EXPECT_TRUE(fs::exists(path("MRS_comp_param.qcc")));
    std::string error;
    std::optional<KernelMatrix> m = readKernelMatrix(path("site.mrm"), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->loopType, 1);
    EXPECT_EQ(m->inclinationDeg, -60);
    EXPECT_EQ(m->qmaxAms(), 10000.0);
    EXPECT_EQ(m->maxDepthM(), 100.0);
    ToolRun info = runMrs({"info", path("site.mrm")});
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("max. depth = 100.0 m;   Qmax = 10000.0 A-ms"), std::string::npos);
}

TEST_F(KernelCommand, ExitCodes) {
    ASSERT_EQ(runMrs({"kernel", "--example", path("job.qmc")}).code, 0);
    std::string text = *readWholeFile(path("job.qmc"));
    text.replace(text.find(" 2000.00"), 8, " 4000.00");
    ASSERT_TRUE(writeFileAtomic(path("bad.qmc"), text));
    ToolRun invalid = runMrs({"kernel", path("bad.qmc"), path("x.mrm")});
    EXPECT_EQ(invalid.code, 2);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err, "mrs kernel: " + path("bad.qmc") + ": Frequency is wrong (500Hz < frequency < 3000Hz)\n");
    EXPECT_FALSE(fs::exists(path("x.mrm")));

    ToolRun missing = runMrs({"kernel", path("none.qmc"), path("x.mrm")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.qmc"), std::string::npos);

    // The matrix name is taken by a folder: the run fails with the run message.
    fs::create_directories(path("taken.mrm/inner"));
    ToolRun failed = runMrs({"kernel", path("job.qmc"), path("taken.mrm")});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err.rfind("mrs kernel: Could not write matrix file on the disk", 0), 0u) << failed.err;
    EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;

    EXPECT_EQ(runMrs({"kernel", path("job.qmc")}).code, 2);
    EXPECT_EQ(runMrs({"kernel", path("job.qmc"), path("x.mrm"), "--threads", "zero"}).code, 2);
}

// --accurate computes the same job in the accurate mode: the same files, another kernel.
TEST_F(KernelCommand, AccurateRunWritesTheSameFilesWithItsOwnKernel) {
    ASSERT_EQ(runMrs({"kernel", "--example", path("job.qmc")}).code, 0);
    std::string text = *readWholeFile(path("job.qmc"));
    text.replace(text.find("   100.00    40.00"), 18, "   -10.00    40.00");  // one depth: 10 m
    ASSERT_TRUE(writeFileAtomic(path("one.qmc"), text));
    ToolRun standard = runMrs({"kernel", path("one.qmc"), path("std.mrm"), "--threads", "2"});
    ASSERT_EQ(standard.code, 0) << standard.out << standard.err;
    ToolRun accurate = runMrs({"kernel", path("one.qmc"), path("acc.mrm"), "--accurate", "--threads", "2"});
    ASSERT_EQ(accurate.code, 0) << accurate.out << accurate.err;
    // One depth of a circle: the field of one ray from the finer entry (the circle's other
    // rays are that ray turned), as the standard run needs one call of EMFIELD.
    EXPECT_NE(accurate.out.find(", 1 field calls)"), std::string::npos) << accurate.out;
    EXPECT_NE(standard.out.find(", 1 field calls)"), std::string::npos) << standard.out;
    EXPECT_EQ(*readWholeFile(path("acc.qmc")), *readWholeFile(path("std.qmc")));
    EXPECT_TRUE(fs::exists(path("acc.dat")));
    std::string error;
    std::optional<KernelMatrix> a = readKernelMatrix(path("acc.mrm"), &error);
    std::optional<KernelMatrix> b = readKernelMatrix(path("std.mrm"), &error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->depthsM, b->depthsM);
    EXPECT_EQ(a->pulseMomentsAms, b->pulseMomentsAms);
    EXPECT_NE(a->re, b->re);
}

// The job passes the window's one-decimal display before it is computed: every value that
// the display changes is printed with both values; values it keeps are not mentioned.
TEST_F(KernelCommand, ValuesRoundedByTheFormAreNamed) {
    ASSERT_EQ(runMrs({"kernel", "--example", path("job.qmc")}).code, 0);
    std::string text = *readWholeFile(path("job.qmc"));
    text.replace(text.find(" 2000.00   -60.00"), 17, " 2000.45   -60.25");
    text.replace(text.find("    3.00     5.00 "), 18, "    3.00     5.25 ");
    ASSERT_TRUE(writeFileAtomic(path("round.qmc"), text));
    ToolRun run = runMrs({"kernel", path("round.qmc"), path("round.mrm"), "--threads", "2"});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string prefix = "mrs kernel: " + path("round.qmc") + ": ";
    for (const char* line : {"Larmor frequency (Hz) 2000.45 is shown and computed as 2000.5\n",
                             "Inclination of GMF (degr) -60.25 is shown and computed as -60.3\n",
                             "layer 1 To (m) 5.25 is shown and computed as 5.3\n"}) {
        EXPECT_NE(run.err.find(prefix + line), std::string::npos) << line << run.err;
    }
    std::size_t lines = 0;
    for (std::size_t at = run.err.find("computed as"); at != std::string::npos;
         at = run.err.find("computed as", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << run.err;
    // The job kept beside the matrix holds the values computed with.
    EXPECT_NE(readWholeFile(path("round.qmc"))->find(" 2000.50   -60.30"), std::string::npos);
}

// Batch runs side by side in one working folder (as xargs -P starts them): every run writes
// the same default file, and each matrix must still hold the job of its own run. The runs
// are the built tool, as processes, all let go at the same moment; single-depth jobs keep
// each one short.
TEST_F(KernelCommand, RunsStartedTogetherInOneFolderComputeTheirOwnJobs) {
    ASSERT_EQ(runMrs({"kernel", "--example", path("example.qmc")}).code, 0);
    const std::string example = *readWholeFile(path("example.qmc"));
    const std::string depth = " 2000.00   -60.00   100.00";
    ASSERT_NE(example.find(depth), std::string::npos);
    constexpr int kRuns = 16;
    auto jobName = [&](int i) { return path("job") + std::to_string(i) + ".qmc"; };
    auto matrixName = [&](int i) { return path("m") + std::to_string(i) + ".mrm"; };
    auto larmorHz = [](int i) { return 1000 + 50 * i; };
    for (int i = 0; i < kRuns; ++i) {
        std::string job = example;
        job.replace(job.find(depth), depth.size(),
                    " " + std::to_string(larmorHz(i)) + ".00   -60.00  -100.00");
        ASSERT_TRUE(writeFileAtomic(jobName(i), job));
    }
    for (int round = 0; round < 3; ++round) {
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> runs;
        for (int i = 0; i < kRuns; ++i) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(gate[1]);
                char byte;
                [[maybe_unused]] const ssize_t none = ::read(gate[0], &byte, 1);  // until all are forked
                const std::string job = jobName(i), matrix = matrixName(i);
                if (::chdir(dir_.c_str()) != 0) ::_exit(100);
                ::execl(MRS_TOOL_PATH, "mrs", "kernel", job.c_str(), matrix.c_str(), "--threads",
                        "1", static_cast<char*>(nullptr));
                ::_exit(101);
            }
            runs.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t run : runs) {
            int status = 0;
            ASSERT_EQ(::waitpid(run, &status, 0), run);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        for (int i = 0; i < kRuns; ++i) {
            std::string error;
            std::optional<KernelMatrix> m = readKernelMatrix(matrixName(i), &error);
            ASSERT_TRUE(m) << error;
            EXPECT_EQ(m->larmorHz, larmorHz(i)) << "round " << round << ", run " << i;
        }
    }
}

}  // namespace
}  // namespace mrs::cli
