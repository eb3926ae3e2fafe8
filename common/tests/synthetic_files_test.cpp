#include "mrs/synthetic_files.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/record_file.h"

namespace mrs {
namespace {

namespace fs = std::filesystem;

SyntheticRecord smallRecord() {
    SyntheticRecord r;
    r.frequencyHz = 2000;
    r.loopType = 3;
    r.header = RecordHeader{{4, 112, 2, 320, 4, 160, 2, 320, 3, 0, 0}};
    r.dtMs = 2;
    r.resize(4);
    for (int c = 0; c < kSyntheticColumns; ++c) {
        for (int m = 0; m < 4; ++m) {
            r.columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)] = (c + 1) * 10.0 + m * 0.25 - 50;
        }
    }
    return r;
}

TEST(SyntheticRecordText, ModellingLayout) {
    const std::string text = formatSyntheticRecord(smallRecord());
    const std::string expectedStart =
        "2000.00      0      0      3      0      0      0.00      0.00      4 \n"
        "    4   112     2   320     4   160     2   320     3     0     0 \n"
        "  0.00   -40.00   -30.00   -20.00   -10.00     0.00    10.00    20.00    30.00    40.00    50.00    60.00    70.00 \n"
        "  2.00   -39.75   -29.75   -19.75    -9.75     0.25    10.25    20.25    30.25    40.25    50.25    60.25    70.25 \n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 4);
}

TEST(SyntheticRecordText, ConverterLayoutWritesFixedZerosWhereItHasNoValues) {
    const std::string text = formatSyntheticRecord(smallRecord(), SampleLineStyle::Converter);
    const std::size_t third = text.find('\n', text.find('\n') + 1) + 1;
    EXPECT_EQ(text.substr(third, text.find('\n', third) - third),
              "  0.00   -40.00   -30.00   -20.00  0.00     0.00    10.00     "
              "20.00   0.00     40.00    50.00   0.00   0.00");
}

TEST(SyntheticRecordFile, ReadBackAsADotZeroRecord) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("synthetic_record_file_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string base = (dir / "S").string();
    SyntheticRecord r = smallRecord();
    std::string error;
    ASSERT_TRUE(writeSyntheticRecord(base, 7, r, &error)) << error;
    EXPECT_TRUE(fileExists(base + ".07"));

    RecordHeader header;
    RawRecord raw;
    RecordReadContext context{10, sampleIntervalMs(2000), false};
    ASSERT_TRUE(readRecord(base, RawFormat::DotZero, 7, context, header, raw));
    EXPECT_EQ(raw.f0, 2000);
    EXPECT_EQ(raw.loopType, 3);
    EXPECT_EQ(header, r.header);
    EXPECT_EQ(raw.sampleLines, 4);
    // Noise, FID1, FID2, echo of the file in the reader's columns 0..7, to two decimals.
    const int fileColumn[8] = {kNoiseRe, kNoiseIm, kFid1Re, kFid1Im, kFid2Re, kFid2Im, kEchoRe, kEchoIm};
    for (std::size_t c = 0; c < 8; ++c) {
        for (std::size_t m = 0; m < 4; ++m) {
            EXPECT_NEAR(raw.columns[c][m], r.columns[static_cast<std::size_t>(fileColumn[c])][m], 0.005);
        }
    }
}

TEST(SyntheticSoundingFile, LinesOfTheSyntheticLayout) {
    const WritingTime when{3, 7, 2024, 14, 9};
    const std::vector<SoundingFileRow> rows = {{1, 59.9999, 47.591, 0, 2000, 14.7},
                                               {2, 10000, 1234.5, 0, 2000, -35.9}};
    const std::string text =
        formatSyntheticSounding("Model: test", syntheticLoopLine(1, 100, when), 1, rows);
    EXPECT_EQ(text,
              "Model: test\n"
              "Loop:  1 - 100.0 x N  Date: 03.07.2024;    Time: 14:09\n"
              " N    q        e    t2   noise  Udc   freq    phase \n"
              "      1    2   9000.0\n"
              "      0    0    0    0    0   0.00    0\n"
              " 1     59  47.59     0    0.0     0 2000.00    14 \n"
              " 2  10000 1234.50     0    0.0     0 2000.00   -35 \n");

    const fs::path dir = fs::path(::testing::TempDir()) / ("synthetic_sounding_file_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string base = (dir / "S").string();
    ASSERT_TRUE(writeFileAtomic(base + ".inp", text));
    // The inversion program finds no loop size in it and scales its currents.
    EXPECT_EQ(readLoopSize(base), -1);
    EXPECT_FALSE(currentCalibrated(base));
}

}  // namespace
}  // namespace mrs
