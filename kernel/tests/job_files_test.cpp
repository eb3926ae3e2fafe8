#include "mrs/kernel/job_files.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "mrs/kernel/job_form.h"
#include "mrs/paths.h"
#include "test_files.h"
#include "test_jobs.h"

namespace mrs::kernel {
namespace {

using namespace mrs::kernel::testing;

std::string lineOf(const std::string& text, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "    0.00 ";
    return s;
}

TEST(StartUp, WithoutADefaultFileOneIsWrittenFromTheInitialJob) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    StartUp s = startUpJob();
    ASSERT_TRUE(s.step.ok()) << s.step.message;
    EXPECT_EQ(s.job, initialJob());
    std::string text = contentOf(folder + "/MRS_comp_param.qcc");
    EXPECT_EQ(lineOf(text, 0), "c:");
    EXPECT_EQ(lineOf(text, 1), "c:");
    EXPECT_EQ(lineOf(text, 2), zeros(7));
    EXPECT_EQ(lineOf(text, 5), "    1.00     0.00 10000.00 " + zeros(10));
    EXPECT_EQ(lineOf(text, 8), zeros(21));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
}

TEST(StartUp, ReadsTheDefaultFileAndLeavesAMalformedOneAlone) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    writeText(folder + "/MRS_comp_param.qcc", contentOf(fixture("golden_default.qcc")));
    StartUp s = startUpJob();
    ASSERT_TRUE(s.step.ok()) << s.step.message;
    EXPECT_EQ(s.job.parameterFilePath, "/home/survey/site 7/job.qmc");
    EXPECT_EQ(s.job.computing[ComputingParameters::LarmorFrequency], 2345.68);

    writeText(folder + "/MRS_comp_param.qcc", "c:\nc:\n1 2 3\n");
    s = startUpJob();
    EXPECT_NE(s.step.message.find("3 numbers where 74 are expected"), std::string::npos)
        << s.step.message;
    EXPECT_EQ(s.job, initialJob());
    EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"), "c:\nc:\n1 2 3\n");
}

TEST(JobFiles, SaveWritesTheJobFileAndRecordsItInTheDefaultFile) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    KernelJob job = validJob();
    job.loopPicturePath = folder + "/loop.bmp";
    ASSERT_TRUE(saveJobAs(job, folder + "/site.qmc").ok());
    EXPECT_EQ(job.parameterFilePath, folder + "/site.qmc");
    std::string defaults = contentOf(folder + "/MRS_comp_param.qcc");
    EXPECT_EQ(lineOf(defaults, 0), folder + "/site.qmc");
    EXPECT_EQ(lineOf(defaults, 1), folder + "/loop.bmp");
    EXPECT_EQ(defaults.substr(defaults.find('\n', defaults.find('\n') + 1) + 1),
              contentOf(folder + "/site.qmc"));

    // A job file that cannot be written is reported and not recorded.
    std::string bad = folder + "/missing folder/x.qmc";
    JobFileStep step = saveJobAs(job, bad);
    EXPECT_NE(step.message.find(bad), std::string::npos) << step.message;
    EXPECT_EQ(job.parameterFilePath, folder + "/site.qmc");
    EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"), defaults);
}

TEST(JobFiles, LoadReplacesTheRecordsOrLeavesEverythingWhenTheFileCannotBeRead) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    KernelJob job = validJob();
    job.loopPicturePath = "/x/loop.bmp";
    ASSERT_TRUE(saveJobAs(job, folder + "/first.qmc").ok());
    std::string defaults = contentOf(folder + "/MRS_comp_param.qcc");

    for (const char* name : {"/absent.qmc", "/empty.qmc"}) {
        if (std::string(name) == "/empty.qmc") writeText(folder + name, "");
        KernelJob before = job;
        JobFileStep step = loadJobFrom(job, folder + name);
        EXPECT_FALSE(step.ok()) << name;
        EXPECT_EQ(job, before) << name;
        EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"), defaults) << name;
    }

    ASSERT_TRUE(loadJobFrom(job, fixture("golden_job.qmc")).ok());
    EXPECT_EQ(job.parameterFilePath, fixture("golden_job.qmc"));
    EXPECT_EQ(job.loopPicturePath, "/x/loop.bmp");
    EXPECT_EQ(job.computing[ComputingParameters::LarmorFrequency], 2345.68);
    EXPECT_EQ(lineOf(contentOf(folder + "/MRS_comp_param.qcc"), 0), fixture("golden_job.qmc"));
}

TEST(JobFiles, RunWritesTheParameterFileBesideTheMatrix) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    // Unchecking "Frequency shift" before a run clears the table in the saved file.
    JobForm form = ShowJob(validJob());
    form.frequencyShift.v = {1, 100, 2000, 1000, 2010};
    form.CBFreqShift = false;
    KernelJob job = initialJob();
    ASSERT_TRUE(ValidateJob(form, job).ok());

    std::string parameterPath;
    JobFileStep step = writeRunParameters(job, folder + "/site.mrm", &parameterPath);
    ASSERT_TRUE(step.ok()) << step.message;
    EXPECT_EQ(parameterPath, folder + "/site.qmc");
    std::string text = contentOf(folder + "/site.qmc");
    EXPECT_EQ(lineOf(text, 6), zeros(21));
    EXPECT_EQ(lineOf(text, 2), " 2000.00   -60.00   100.00    40.00 10000.00     0.00     0.00 ");
    EXPECT_EQ(lineOf(contentOf(folder + "/MRS_comp_param.qcc"), 0), folder + "/site.qmc");

    // The run window computes what the default file holds: the job just validated.
    KernelJob reread = initialJob();
    ASSERT_TRUE(ReadParameters(reread, "", ParameterMode::Default).ok());
    EXPECT_EQ(reread, job);

    std::string before = contentOf(folder + "/MRS_comp_param.qcc");
    step = writeRunParameters(job, "ab");
    EXPECT_NE(step.message.find("too short"), std::string::npos) << step.message;
    EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"), before);
    EXPECT_FALSE(fileExists("qmc"));
}

}  // namespace
}  // namespace mrs::kernel
