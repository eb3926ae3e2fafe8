#include "mrs/kernel/run_sequence.h"

#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/paths.h"
#include "static_field_stub.h"
#include "test_files.h"
#include "test_jobs.h"

namespace fs = std::filesystem;

namespace mrs::kernel {
namespace {

using testing::contentOf;
using testing::freshFolder;

class RunSequence : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = startFolder();
        dir_ = freshFolder();
        setStartFolder(dir_);
    }
    void TearDown() override { setStartFolder(saved_); }
    ComputeOptions options() const { return {test::StaticFieldStub{}, nullptr, 2, dir_}; }
    std::string saved_, dir_;
};

TEST_F(RunSequence, WritesJobBesideMatrixAndIntoTheDefaultFile) {
    KernelJob job = testing::validJob();
    job.computing[ComputingParameters::MaxDepth] = -12.0;  // one depth keeps it quick
    JobForm form = ShowJob(job);
    std::string matrix = dir_ + "/site.mrm";
    RunReport report = runKernelJob(form, job, matrix, options());
    ASSERT_TRUE(report.validated) << report.message;
    EXPECT_EQ(report.outcome, RunOutcome::Normal) << report.message;
    EXPECT_EQ(report.parameterFile, dir_ + "/site.qmc");
    EXPECT_TRUE(fs::exists(dir_ + "/site.mrm"));
    EXPECT_TRUE(fs::exists(dir_ + "/site.dat"));
    EXPECT_EQ(contentOf(dir_ + "/site.qmc"), parameterFileText(job, false));
    std::string defaults = contentOf(dir_ + "/MRS_comp_param.qcc");
    EXPECT_EQ(defaults.substr(0, defaults.find('\n')), dir_ + "/site.qmc");
    EXPECT_EQ(job.receiver[LoopSpec::Type], 0.0);  // forced by validation
}

TEST_F(RunSequence, ComputesWithTheValuesRoundedAsStored) {
    KernelJob a = testing::validJob();
    a.computing[ComputingParameters::MaxDepth] = -12.0;
    KernelJob b = a;
    b.transmitter[LoopSpec::Size] = 100.004;  // stored as 100.00
    JobForm fa = ShowJob(a), fb = ShowJob(b);
    fb.EMaxDepth = "12.0";
    ASSERT_EQ(runKernelJob(fa, a, dir_ + "/a.mrm", options()).outcome, RunOutcome::Normal);
    // The form holds the loop as the dialog keeps it (unrounded); the file rounds it.
    ASSERT_EQ(runKernelJob(fb, b, dir_ + "/b.mrm", options()).outcome, RunOutcome::Normal);
    EXPECT_EQ(contentOf(dir_ + "/a.mrm"), contentOf(dir_ + "/b.mrm"));
}

// A run killed after its job copy is complete (and a run killed while it computes, before
// anything is complete) leaves the matrix and the job copy of the previous run, together;
// the next run removes what the killed ones left and writes its own three files.
TEST_F(RunSequence, KilledRunLeavesMatrixAndJobCopyOfOneRun) {
    KernelJob job = testing::validJob();
    job.computing[ComputingParameters::MaxDepth] = -12.0;
    JobForm form = ShowJob(job);
    ASSERT_EQ(runKernelJob(form, job, dir_ + "/site.mrm", options()).outcome, RunOutcome::Normal);
    const std::string names[] = {"/site.mrm", "/site.dat", "/site.qmc", "/MRS_comp_param.qcc"};
    std::map<std::string, std::string> before;
    for (const std::string& n : names) before[n] = contentOf(dir_ + n);

    KernelJob other = job;
    other.computing[ComputingParameters::LarmorFrequency] = 2100;
    for (int stopAt : {1, 3}) {  // the job copy complete; job copy, default file and signal file
        SCOPED_TRACE(stopAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int complete = 0;
            FileSet::setSeamForTests([&](const std::string&) {
                if (++complete == stopAt) ::_exit(3);
            });
            KernelJob j = other;
            JobForm f = ShowJob(j);
            runKernelJob(f, j, dir_ + "/site.mrm", options());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 3);
        for (const std::string& n : names) EXPECT_EQ(contentOf(dir_ + n), before[n]) << n;
    }
    JobForm f = ShowJob(other);
    ASSERT_EQ(runKernelJob(f, other, dir_ + "/site.mrm", options()).outcome, RunOutcome::Normal);
    for (const std::string& n : names) EXPECT_NE(contentOf(dir_ + n), before[n]) << n;
    EXPECT_NE(contentOf(dir_ + "/site.qmc").find("2100.00"), std::string::npos);
    EXPECT_NE(contentOf(dir_ + "/site.mrm").find("2100"), std::string::npos);
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// A run killed before each rename of its set: until the job copy is switched the previous
// run's files read as they are; from then until the matrix is switched a reader refuses the
// matrix, whose job copy is of the killed run. Files that tell nothing read as before: no
// manifest, or a job copy edited by hand since; a matrix rewritten by a script (through the
// matrix writer) is taken as it is.
TEST_F(RunSequence, KillAtEachRenameLeavesASetReadersCanTell) {
    KernelJob job = testing::validJob();
    job.computing[ComputingParameters::MaxDepth] = -12.0;
    const std::string matrix = dir_ + "/site.mrm";
    const std::string refused = matrix + " is not of the kernel run that wrote its job copy " + dir_ +
                                "/site.qmc (a run was stopped while it replaced its files); run the kernel again";
    struct Row {
        const char* killedBefore;
        bool jobCopySwitched;
    } rows[] = {{"site.qset", false},
                {"site.qmc", false},
                {"MRS_comp_param.qcc", true},
                {"site.dat", true},
                {"site.mrm", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.killedBefore);
        std::error_code ec;
        for (const char* n : {"/site.mrm", "/site.dat", "/site.qmc", "/site.qset"}) fs::remove(dir_ + n, ec);
        KernelJob first = job;
        JobForm form = ShowJob(first);
        ASSERT_EQ(runKernelJob(form, first, matrix, options()).outcome, RunOutcome::Normal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileSet::setRenameSeamForTests([&](const std::string& path) {
                if (fs::path(path).filename() == r.killedBefore) ::_exit(3);
            });
            KernelJob j = job;
            j.computing[ComputingParameters::LarmorFrequency] = 2100;
            JobForm f = ShowJob(j);
            runKernelJob(f, j, matrix, options());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(contentOf(dir_ + "/site.qmc").find("2100.00") != std::string::npos, r.jobCopySwitched);
        std::string error;
        const std::optional<KernelMatrix> read = readKernelMatrixHeader(matrix, &error);
        if (r.jobCopySwitched) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, refused);
            EXPECT_FALSE(readKernelMatrix(matrix, &error));
        } else {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(read->larmorHz, 2000.0);
        }
    }

    // Without the manifest, the matrix reads as before; the next run puts the set right.
    const std::string manifest = contentOf(dir_ + "/site.qset");
    fs::remove(dir_ + "/site.qset");
    std::string error;
    EXPECT_TRUE(readKernelMatrixHeader(matrix, &error)) << error;
    ASSERT_TRUE(writeFileAtomic(dir_ + "/site.qset", manifest));
    KernelJob next = job;
    JobForm form = ShowJob(next);
    ASSERT_EQ(runKernelJob(form, next, matrix, options()).outcome, RunOutcome::Normal);
    EXPECT_TRUE(readKernelMatrixHeader(matrix, &error)) << error;
    // A matrix written again by a script, and then a job copy edited by hand.
    std::optional<KernelMatrix> scripted = readKernelMatrix(matrix, &error);
    ASSERT_TRUE(scripted) << error;
    scripted->larmorHz = 2050;
    ASSERT_TRUE(WriteKernelMatrix(matrix, *scripted, &error)) << error;
    EXPECT_TRUE(readKernelMatrixHeader(matrix, &error)) << error;
    ASSERT_TRUE(writeFileAtomic(dir_ + "/site.qmc", contentOf(dir_ + "/site.qmc") + "\n"));
    EXPECT_TRUE(readKernelMatrixHeader(matrix, &error)) << error;
}

TEST_F(RunSequence, ValidationFailureWritesNothing) {
    KernelJob job = testing::validJob();
    JobForm form = ShowJob(job);
    form.ELarmFreq = "4000.0";
    RunReport report = runKernelJob(form, job, dir_ + "/x.mrm", options());
    EXPECT_FALSE(report.validated);
    EXPECT_EQ(report.message, "Frequency is wrong (500Hz < frequency < 3000Hz)");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RunSequence, FailedRunsReportTheRunMessage) {
    KernelJob job = testing::validJob();
    job.computing[ComputingParameters::MaxDepth] = -12.0;
    JobForm form = ShowJob(job);
    test::StaticFieldStub failing;
    failing.failAfter = 0;
    RunReport report = runKernelJob(form, job, dir_ + "/f.mrm", {failing, nullptr, 1, dir_});
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.message, "FATAL ERROR. RERODA: Bad input geometry");
    // The signal file fails (its name is taken by a folder): the files of the run are one
    // set, so neither the matrix nor the job copy is written.
    fs::create_directories(dir_ + "/s.dat/inner");
    form = ShowJob(job);
    report = runKernelJob(form, job, dir_ + "/s.mrm", options());
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.message, "Could not write signal file on the disk");
    EXPECT_NE(report.detail.find("s.dat"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ + "/s.mrm"));
    EXPECT_FALSE(fs::exists(dir_ + "/s.qmc"));
    // Parameter files that cannot be written stop the run before it computes.
    form = ShowJob(job);
    report = runKernelJob(form, job, dir_ + "/no/such/f.mrm", options());
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_NE(report.message.find("f.qmc"), std::string::npos) << report.message;
    EXPECT_FALSE(fs::exists(dir_ + "/no"));
}

}  // namespace
}  // namespace mrs::kernel
