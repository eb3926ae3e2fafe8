#include "mrs/kernel/parameter_file.h"

#include <clocale>
#include <cstdio>

#include <gtest/gtest.h>

#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"
#include "test_files.h"
#include "test_jobs.h"

namespace mrs::kernel {
namespace {

using namespace mrs::kernel::testing;
using Status = ParameterFileResult::Status;

// The golden files were written by an independent printf ("%8.2f " per number) from the
// values of goldenJob(), with the first reserved numbers already 0.
TEST(ParameterFileGolden, JobFileIsWrittenByteForByte) {
    std::string folder = freshFolder();
    KernelJob job = goldenJob();
    std::string path = folder + "/golden.qmc";
    ParameterFileResult r = WriteParameters(job, path, ParameterMode::JobFile);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(contentOf(path), contentOf(fixture("golden_job.qmc")));
    // Lines 1, 3 and 4 of the golden file from their definition: each number of the record
    // as "%8.2f ", the line ended by "\n" (the C library's printf, written here).
    const std::string golden = contentOf(fixture("golden_job.qmc"));
    auto definedLine = [](const auto& values) {
        std::string line;
        char cell[64];
        for (double v : values) {
            std::snprintf(cell, sizeof cell, "%8.2f ", v);
            line += cell;
        }
        return line + "\n";
    };
    const KernelJob source = goldenJob();
    std::size_t second = golden.find('\n') + 1, third = golden.find('\n', second) + 1;
    EXPECT_EQ(golden.substr(0, second), definedLine(source.transmitter.v));
    EXPECT_EQ(golden.substr(third, golden.find('\n', third) + 1 - third),
              definedLine(source.computing.v));
    std::size_t fourth = golden.find('\n', third) + 1;
    EXPECT_EQ(golden.substr(fourth, golden.find('\n', fourth) + 1 - fourth),
              definedLine(source.section.v));
    // The writer clears the first reserved numbers in memory, not only in the file.
    EXPECT_EQ(job.reservedA[0], 0.0);
    EXPECT_EQ(job.reservedB[0], 0.0);
    EXPECT_EQ(job.reservedA[1], 1.0);
}

TEST(ParameterFileGolden, DefaultFileIsWrittenByteForByteInTheStartFolder) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    for (ParameterMode mode : {ParameterMode::Default, ParameterMode::DefaultPaths}) {
        KernelJob job = goldenJob();
        ParameterFileResult r = WriteParameters(job, "ignored.qmc", mode);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"),
                  contentOf(fixture("golden_default.qcc")));
        EXPECT_FALSE(fileExists("ignored.qmc"));
    }
}

// Qt switches the C library to the user's locale; a German desktop writes "1,50" with a
// plain printf. The files must not change with it.
TEST(ParameterFileGolden, SameBytesUnderADecimalCommaLocale) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50") << "the locale does not use a decimal comma";

    KernelJob job = goldenJob();
    ParameterFileResult jobFile = WriteParameters(job, folder + "/de.qmc", ParameterMode::JobFile);
    ParameterFileResult defaultFile = WriteParameters(job, "", ParameterMode::Default);
    KernelJob back = initialJob();
    ParameterFileResult read = ReadParameters(back, "", ParameterMode::Default);
    std::setlocale(LC_ALL, "C");

    ASSERT_TRUE(jobFile.ok()) << jobFile.message;
    ASSERT_TRUE(defaultFile.ok()) << defaultFile.message;
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(contentOf(folder + "/de.qmc"), contentOf(fixture("golden_job.qmc")));
    EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"), contentOf(fixture("golden_default.qcc")));
    EXPECT_EQ(back.computing[ComputingParameters::LarmorFrequency], 2345.68);
}

TEST(ParameterFileRead, RoundTripKeepsEveryValueToTwoDecimals) {
    std::string folder = freshFolder();
    KernelJob job = goldenJob();
    job.computing[ComputingParameters::PulseHarmonics] = 3;  // cleared again on load
    KernelJob written = job;
    ASSERT_TRUE(WriteParameters(written, folder + "/trip.qmc", ParameterMode::JobFile).ok());

    KernelJob back = initialJob();
    back.parameterFilePath = "kept";
    ParameterFileResult r = ReadParameters(back, folder + "/trip.qmc", ParameterMode::JobFile);
    ASSERT_TRUE(r.ok()) << r.message;

    auto twoDecimals = [](double v) { return toDouble(formatC("%.2f", v)); };
    KernelJob expected = written;
    for (auto* record : {&expected.transmitter.v, &expected.receiver.v}) {
        for (double& v : *record) v = twoDecimals(v);
    }
    for (double& v : expected.computing.v) v = twoDecimals(v);
    for (double& v : expected.section.v) v = twoDecimals(v);
    for (double& v : expected.reservedA.v) v = twoDecimals(v);
    for (double& v : expected.reservedB.v) v = twoDecimals(v);
    for (double& v : expected.frequencyShift.v) v = twoDecimals(v);
    expected.computing[ComputingParameters::PulseHarmonics] = 0;
    expected.parameterFilePath = "kept";  // a job file has no path lines
    expected.loopPicturePath = back.loopPicturePath;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.transmitter[LoopSpec::Azimuth], -45.12);
    EXPECT_EQ(back.section[10], 5.0);
    EXPECT_EQ(back.reservedA[0], 0.0);
}

TEST(ParameterFileRead, EachModeReadsWhatItOwns) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    KernelJob golden = goldenJob();
    ASSERT_TRUE(WriteParameters(golden, "", ParameterMode::Default).ok());

    KernelJob pathsOnly = validJob();
    ASSERT_TRUE(ReadParameters(pathsOnly, "", ParameterMode::DefaultPaths).ok());
    KernelJob expectedPathsOnly = validJob();
    expectedPathsOnly.parameterFilePath = "/home/survey/site 7/job.qmc";
    expectedPathsOnly.loopPicturePath = "c:";
    EXPECT_EQ(pathsOnly, expectedPathsOnly);

    KernelJob all = validJob();
    ASSERT_TRUE(ReadParameters(all, "", ParameterMode::Default).ok());
    EXPECT_EQ(all.parameterFilePath, "/home/survey/site 7/job.qmc");
    EXPECT_EQ(all.computing[ComputingParameters::LarmorFrequency], 2345.68);
    EXPECT_EQ(all.frequencyShift[6], 2010.25);

    // A job file holds the records only: the default file's path lines are not expected
    // there, and the job's path strings stay.
    KernelJob viaJobFile = validJob();
    viaJobFile.parameterFilePath = "/x/last.qmc";
    ASSERT_TRUE(ReadParameters(viaJobFile, fixture("golden_job.qmc"), ParameterMode::JobFile).ok());
    EXPECT_EQ(viaJobFile.parameterFilePath, "/x/last.qmc");
    EXPECT_EQ(viaJobFile.transmitter, all.transmitter);
    EXPECT_EQ(viaJobFile.frequencyShift, all.frequencyShift);
}

TEST(ParameterFileRead, MissingFileIsNotOpened) {
    std::string folder = freshFolder();
    setStartFolder(folder);  // no default file here
    for (ParameterMode mode : {ParameterMode::DefaultPaths, ParameterMode::Default}) {
        KernelJob job = validJob();
        job.parameterFilePath = "/x/a.qmc";
        job.loopPicturePath = "/x/a.bmp";
        ParameterFileResult r = ReadParameters(job, "", mode);
        EXPECT_EQ(r.status, Status::NotOpened);
        EXPECT_FALSE(r.opened());
        EXPECT_NE(r.message.find("MRS_comp_param.qcc"), std::string::npos) << r.message;
        KernelJob expected = validJob();  // records unchanged, both paths "c:"
        EXPECT_EQ(job, expected);
    }
    KernelJob job = validJob();
    job.parameterFilePath = "/x/a.qmc";
    KernelJob before = job;
    ParameterFileResult r = ReadParameters(job, folder + "/none.qmc", ParameterMode::JobFile);
    EXPECT_EQ(r.status, Status::NotOpened);
    EXPECT_NE(r.message.find(folder + "/none.qmc"), std::string::npos) << r.message;
    EXPECT_EQ(job, before);
}

TEST(ParameterFileRead, AcceptsWindowsLineEndsMovedLineBreaksAndNonNumericTokens) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    std::string golden = contentOf(fixture("golden_default.qcc"));
    std::string crlf;
    for (char c : golden) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writeText(folder + "/MRS_comp_param.qcc", crlf);
    KernelJob job = initialJob();
    ASSERT_TRUE(ReadParameters(job, "", ParameterMode::Default).ok());
    EXPECT_EQ(job.parameterFilePath, "/home/survey/site 7/job.qmc");  // no trailing '\r'
    EXPECT_EQ(job.loopPicturePath, "c:");
    EXPECT_EQ(job.frequencyShift[6], 2010.25);

    // All numbers on one line; "abc" reads as 0, "7x" as 7; the harmonics slot is cleared.
    std::string oneLine = "1 100 abc 7x 0 0 0  0 0 0 0 0 0 0  2000 -60 100 40 10000 9 0 ";
    oneLine += "3 5 100 30 20 150 500 0 0 0 0 0 0 ";
    for (int i = 0; i < 16 + 3 + 21; ++i) oneLine += "0 ";
    oneLine += "trailing words are ignored\n";
    writeText(folder + "/one.qmc", oneLine);
    KernelJob one = initialJob();
    ASSERT_TRUE(ReadParameters(one, folder + "/one.qmc", ParameterMode::JobFile).ok());
    EXPECT_EQ(one.transmitter[LoopSpec::Azimuth], 0.0);
    EXPECT_EQ(one.transmitter[LoopSpec::Turns], 7.0);
    EXPECT_EQ(one.computing[ComputingParameters::PulseHarmonics], 0.0);
    EXPECT_EQ(one.section[6], 500.0);
}

TEST(ParameterFileRead, MalformedFilesAreRefusedAndLeaveTheJobAsItWas) {
    std::string numbers;
    for (std::size_t i = 0; i < JobNumberCount; ++i) numbers += "1.00 ";
    std::string short73 = numbers.substr(0, numbers.size() - 5);
    std::string longToken = numbers;
    longToken.replace(0, 4, std::string(30, '1'));  // 30 characters: "111...1"
    std::string huge = numbers;
    huge.replace(0, 4, "1e20");  // fits a token, but "%8.2f" would write 24 characters
    std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20);
    std::string longPath(600, 'p');

    struct Row {
        const char* name;
        std::string content;
        ParameterMode mode;
        const char* reason;
    };
    const Row rows[] = {
        {"empty", "", ParameterMode::JobFile, "the file is empty"},
        {"blank", " \r\n\n\t", ParameterMode::JobFile, "the file is empty"},
        {"short", short73, ParameterMode::JobFile, "73 numbers where 74 are expected"},
        {"token30", longToken, ParameterMode::JobFile, "token longer than 19 characters on line 1"},
        {"binary", binary, ParameterMode::JobFile, "binary content"},
        {"huge", huge, ParameterMode::JobFile, "the number '1e20' on line 1 is out of range"},
        {"nan", "nan " + numbers, ParameterMode::JobFile, "the number 'nan' on line 1"},
        {"emptyDefault", "", ParameterMode::DefaultPaths, "the file is empty"},
        {"binaryDefault", binary, ParameterMode::Default, "binary content"},
        {"onePathLine", "c:\n", ParameterMode::DefaultPaths, "path line 2 is missing"},
        {"noRecords", "c:\nc:\n", ParameterMode::Default, "0 numbers where 74"},
        {"longPath", longPath + "\nc:\n" + numbers, ParameterMode::Default,
         "path line 1 is longer than 511 characters"},
    };
    std::string folder = freshFolder();
    setStartFolder(folder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool defaultFile = row.mode != ParameterMode::JobFile;
        std::string path = defaultFile ? folder + "/MRS_comp_param.qcc"
                                       : folder + "/" + row.name + ".qmc";
        writeText(path, row.content);
        KernelJob job = validJob();
        job.parameterFilePath = "/x/before.qmc";
        KernelJob before = job;
        ParameterFileResult r = ReadParameters(job, path, row.mode);
        EXPECT_EQ(r.status, Status::Malformed);
        EXPECT_TRUE(r.opened());
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(row.reason), std::string::npos) << r.message;
        EXPECT_EQ(job, before);
    }
}

TEST(ParameterFileWrite, RefusesWhatCouldNotBeReadBackAndKeepsTheFileThatWasThere) {
    std::string folder = freshFolder();
    setStartFolder(folder);
    std::string good = contentOf(fixture("golden_job.qmc"));
    std::string goodDefault = contentOf(fixture("golden_default.qcc"));
    writeText(folder + "/good.qmc", good);
    writeText(folder + "/MRS_comp_param.qcc", goodDefault);

    KernelJob wide = validJob();
    wide.section[6] = 1e20;  // a To cell is not bounded by validation
    ParameterFileResult r = WriteParameters(wide, folder + "/good.qmc", ParameterMode::JobFile);
    EXPECT_EQ(r.status, Status::Malformed);
    EXPECT_NE(r.message.find("does not fit"), std::string::npos) << r.message;
    EXPECT_EQ(contentOf(folder + "/good.qmc"), good);

    KernelJob nan = validJob();
    nan.frequencyShift[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(WriteParameters(nan, "", ParameterMode::Default).status, Status::Malformed);

    for (std::string badPath : {std::string("/x/two\nlines.qmc"), std::string(512, 'p')}) {
        KernelJob job = validJob();
        job.loopPicturePath = badPath;
        r = WriteParameters(job, "", ParameterMode::Default);
        EXPECT_EQ(r.status, Status::Malformed);
    }
    EXPECT_EQ(contentOf(folder + "/MRS_comp_param.qcc"), goodDefault);

    KernelJob longest = validJob();
    longest.parameterFilePath = std::string(511, 'p');
    ASSERT_TRUE(WriteParameters(longest, "", ParameterMode::Default).ok());
    KernelJob back = initialJob();
    ASSERT_TRUE(ReadParameters(back, "", ParameterMode::Default).ok());
    EXPECT_EQ(back.parameterFilePath, std::string(511, 'p'));
}

TEST(ParameterFileWrite, AFileThatCannotBeCreatedIsReported) {
    std::string folder = freshFolder();
    KernelJob job = validJob();
    std::string path = folder + "/no such folder/job.qmc";
    ParameterFileResult r = WriteParameters(job, path, ParameterMode::JobFile);
    EXPECT_EQ(r.status, Status::NotOpened);
    EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
    EXPECT_FALSE(fileExists(path));
}

}  // namespace
}  // namespace mrs::kernel
