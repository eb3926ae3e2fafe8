#include "mrs/record_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mrs/text_format.h"

namespace fs = std::filesystem;

namespace mrs {
namespace {

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A nine-token record: f0 2000 Hz (dt = 2 ms), the given header and sample lines whose
// pulse-1 current is 1.0 on the first h2 lines and pulse-2 current 0.5 on the first h6.
std::string nineTokenRecord(const RecordHeader& h, int t9, int loopType = 2,
                            double f0 = 2000) {
    std::string text = formatC("%.1f 12.5 -3.25 %d 7.5 8.5 0 0 %d\n", f0, loopType, t9);
    for (int v : h.h) appendC(text, " %d", v);
    text += "\n";
    for (int j = 0; j < t9; ++j) {
        appendC(text, "%d %d.1 %d.2 %s 0 %d.3 %d.4 %s 0 %d.5 %d.6 %d.7 %d.8\n", j, j, j,
                j < h[2] ? "1.0" : "0", j, j, j < h[6] ? "0.5" : "0", j, j, j, j);
    }
    return text;
}

std::string legacyRecord(const RecordHeader& h, int lines, double f0 = 2000) {
    std::string text = formatC("%.1f 12.7 -3.9\n", f0);
    for (int v : h.h) appendC(text, " %d", v);
    text += "\n";
    for (int j = 0; j < lines; ++j) appendC(text, "%d 1 2 3 4 5 6 7 8 9 10 11 12\n", j);
    return text;
}

RecordHeader header(int noise, int fid1, int fid2) {
    RecordHeader h;
    h.h = {noise, 224, 4, 32, fid1, 16, 4, 32, fid2, 0, 0};
    return h;
}

class RecordFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mrs_records_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        base_ = (dir_ / "site").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string base_;
};

TEST_F(RecordFiles, FileNamesOfTheThreeVariants) {
    EXPECT_EQ(recordFileName("/d/B", RawFormat::Dotted, 7), "/d/B.7");
    EXPECT_EQ(recordFileName("/d/B", RawFormat::Legacy, 12), "/d/B.12");
    EXPECT_EQ(recordFileName("/d/B", RawFormat::DotZero, 7), "/d/B.07");
    EXPECT_EQ(recordFileName("/d/B", RawFormat::DotZero, 12), "/d/B.012");
}

TEST_F(RecordFiles, ScanChoosesTheVariant) {
    struct Case {
        const char* name;
        int dotted, dotZero;  // files B.1.. and B.01..
        bool legacy;
        RawFormat expected;
        int count;
    };
    const Case cases[] = {
        {"dotted only", 5, 0, false, RawFormat::Dotted, 5},
        {"legacy only", 4, 0, true, RawFormat::Legacy, 4},
        {"dot-zero only", 0, 6, false, RawFormat::DotZero, 6},
        {"both, as many dot-zero", 5, 5, false, RawFormat::DotZero, 5},
        {"both, more dotted", 6, 5, false, RawFormat::Dotted, 6},
        {"nothing", 0, 0, false, RawFormat::DotZero, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (int n = 1; n <= c.dotted; ++n) {
            write(recordFileName(base_, RawFormat::Dotted, n),
                  c.legacy ? legacyRecord(header(60, 70, 0), 70)
                           : nineTokenRecord(header(60, 70, 0), 70));
        }
        for (int n = 1; n <= c.dotZero; ++n) {
            write(recordFileName(base_, RawFormat::DotZero, n),
                  nineTokenRecord(header(50, 80 + n, 40), 5, 3, 2100));
        }
        DataSetScan scan = scanDataSet(base_);
        EXPECT_EQ(scan.format, c.expected);
        EXPECT_EQ(scan.count, c.count);
        if (c.expected == RawFormat::DotZero && c.count > 0) {
            // Values of the last file read.
            EXPECT_EQ(scan.f0, 2100);
            EXPECT_EQ(scan.loopType, 3);
            EXPECT_EQ(scan.header.fid1Samples(), 80 + c.dotZero);
        }
        if (c.expected == RawFormat::Legacy) {
            EXPECT_EQ(scan.loopType, 1);
        }
        if (c.expected == RawFormat::Dotted) {
            EXPECT_EQ(scan.loopType, 2);
        }
    }
}

TEST_F(RecordFiles, GapsInTheNumberingAreSkipped) {
    for (int n : {1, 2, 5, 6}) {
        write(recordFileName(base_, RawFormat::Dotted, n),
              nineTokenRecord(header(30, 30 + n, 0), 3));
    }
    DataSetScan scan = scanDataSet(base_);
    ASSERT_EQ(scan.count, 4);
    EXPECT_EQ(scan.header.fid1Samples(), 36);

    // Reading in the order of the run: found records get the indices 1..4.
    RecordReadContext context{sampleCapacity(scan.header, 21), 2.0f, false};
    RecordHeader h = scan.header;
    std::vector<int> found;
    for (int n = 1; n <= kMaxRecordNumber && static_cast<int>(found.size()) < scan.count; ++n) {
        RawRecord r;
        if (readRecord(base_, scan.format, n, context, h, r)) found.push_back(r.recordNumber);
    }
    EXPECT_EQ(found, (std::vector<int>{1, 2, 5, 6}));
}

TEST_F(RecordFiles, CurrentCalibrationFromLineFourOrFive) {
    struct Case {
        const char* text;
        bool calibrated;
    };
    const Case cases[] = {
        {"a\nb\nc\nFile 1\nx\n", true},
        {"a\nb\nc\nd\nFile\n", true},
        {"a\nb\nc\nd\nfile\n", false},
        {"File\nb\nc\nd\ne\n", false},
        {"a\r\nb\r\nc\r\nFile\r\n", true},
        {"a\nb\nc\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(base_ + ".inp", c.text);
        EXPECT_EQ(currentCalibrated(base_), c.calibrated);
    }
    fs::remove(base_ + ".inp");
    EXPECT_FALSE(currentCalibrated(base_));
}

TEST_F(RecordFiles, LoopSizeRules) {
    const std::string dashAt20 = std::string("Site 7 at the river ") + "- 100.0 m";
    ASSERT_EQ(dashAt20.find('-'), 20u);
    struct Case {
        const char* name;
        std::string line2, line3;
        double size;
    };
    const Case cases[] = {
        {"synthetic line 2 with L", "Loop:  1 - 100.0 x N  Date: 01.01.2024", "x", -1},
        {"line 3 with L", "12.03.2005", "Loop 2", -1},
        {"dash at 20", "12.03.2005", dashAt20, 100.0},
        {"last dash counts", "x", "abcde-5 fgh - 62.5", 62.5},
        {"dash at 3 not considered", "x", "75.-5 survey", 75.0},
        {"dash beyond 30 not considered", "x", "48.0 " + std::string(30, ' ') + "-12", 48.0},
        {"no dash: number at start", "x", "  80.5 m loop", 80.5},
        {"lower-case l is a number line", "x", "loop", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(base_ + ".inp", "line 1\n" + c.line2 + "\n" + c.line3 + "\n4\n");
        std::string examined;
        EXPECT_DOUBLE_EQ(readLoopSize(base_, &examined), c.size);
        EXPECT_EQ(examined, c.line2.rfind('L', 0) == 0 ? c.line2 : c.line3);
    }
    fs::remove(base_ + ".inp");
    EXPECT_EQ(readLoopSize(base_), -1);
}

TEST_F(RecordFiles, ReadsANineTokenRecord) {
    RecordHeader scanned = header(6, 8, 5);
    write(recordFileName(base_, RawFormat::DotZero, 3), nineTokenRecord(scanned, 9));
    const int capacity = sampleCapacity(scanned, 7);
    ASSERT_EQ(capacity, 9);  // h4 + 1
    for (bool calibrated : {false, true}) {
        SCOPED_TRACE(calibrated);
        RecordHeader h;
        RawRecord r;
        ASSERT_TRUE(readRecord(base_, RawFormat::DotZero, 3, {capacity, 2.0f, calibrated}, h, r));
        EXPECT_EQ(h, scanned);
        EXPECT_EQ(r.header, scanned);
        EXPECT_EQ(r.recordNumber, 3);
        EXPECT_EQ(r.f0, 2000);
        EXPECT_EQ(r.phaseOffset1, 12.5);
        EXPECT_EQ(r.phaseOffset2, -3.25);
        EXPECT_EQ(r.loopType, 2);
        EXPECT_EQ(r.auxA, 7.5);
        EXPECT_EQ(r.auxB, 8.5);
        EXPECT_EQ(r.sampleLines, 9);
        // Columns: noise s2/s3, FID1 s6/s7, FID2 s10/s11, echo s12/s13, row = line.
        EXPECT_DOUBLE_EQ(r.columns[0][4], 4.1);
        EXPECT_DOUBLE_EQ(r.columns[1][4], 4.2);
        EXPECT_DOUBLE_EQ(r.columns[2][4], 4.3);
        EXPECT_DOUBLE_EQ(r.columns[3][4], 4.4);
        EXPECT_DOUBLE_EQ(r.columns[4][8], 8.5);
        EXPECT_DOUBLE_EQ(r.columns[5][8], 8.6);
        EXPECT_DOUBLE_EQ(r.columns[6][0], 0.7);
        EXPECT_DOUBLE_EQ(r.columns[7][0], 0.8);
        ASSERT_EQ(r.columns[0].size(), 10u);
        EXPECT_EQ(r.columns[0][9], 0.0);
        // q = dt |sum I|: 4 lines of 1.0 and of 0.5 at dt = 2 ms.
        const double scale = calibrated ? 1.0 : 0.9375 * 0.03662109375;
        EXPECT_NEAR(r.q1, 8.0 * scale, 1e-12);
        EXPECT_NEAR(r.q2, 4.0 * scale, 1e-12);
    }
}

TEST_F(RecordFiles, SampleLinesAreLimitedToTheCapacity) {
    RecordHeader h = header(6, 8, 5);
    // t9 says 10^9 lines; the file holds 12, the capacity is 9.
    std::string text = nineTokenRecord(h, 12);
    text.replace(text.find(" 12\n"), 4, " 1000000000\n");
    write(recordFileName(base_, RawFormat::Dotted, 1), text);
    RecordHeader in;
    RawRecord r;
    ASSERT_TRUE(readRecord(base_, RawFormat::Dotted, 1, {9, 2.0f, true}, in, r));
    EXPECT_EQ(r.sampleLines, 9);
    EXPECT_FALSE(r.truncated);
    EXPECT_DOUBLE_EQ(r.columns[2][8], 8.3);
    ASSERT_EQ(r.columns[2].size(), 10u);
    EXPECT_EQ(r.columns[2][9], 0.0);  // line 9 is beyond the capacity
}

TEST_F(RecordFiles, LegacyRecordsTakeTheirLineCountFromTheKnownHeader) {
    write(recordFileName(base_, RawFormat::Legacy, 1), legacyRecord(header(20, 5, 0), 7));
    write(recordFileName(base_, RawFormat::Legacy, 2), legacyRecord(header(20, 7, 0), 7));
    write(recordFileName(base_, RawFormat::Legacy, 3), legacyRecord(header(20, 9, 0), 3));
    RecordHeader known = header(20, 7, 0);  // from the scan (the last file)
    RawRecord r;
    ASSERT_TRUE(readRecord(base_, RawFormat::Legacy, 1, {10, 2.0f, false}, known, r));
    EXPECT_EQ(r.sampleLines, 7);  // h4 known before this file's header
    EXPECT_EQ(known.fid1Samples(), 5);
    EXPECT_EQ(r.phaseOffset1, 12);  // integer values of t2, t3
    EXPECT_EQ(r.phaseOffset2, -3);
    EXPECT_EQ(r.loopType, 1);
    EXPECT_EQ(r.auxA, 0);
    EXPECT_EQ(r.q1, 0);
    EXPECT_EQ(r.columns[2][6], 5);
    ASSERT_TRUE(readRecord(base_, RawFormat::Legacy, 2, {10, 2.0f, false}, known, r));
    EXPECT_EQ(r.sampleLines, 5);  // h4 of record 1
    EXPECT_FALSE(r.truncated);
    // Record 3 wants 7 lines and holds 3: what is missing reads as 0.
    ASSERT_TRUE(readRecord(base_, RawFormat::Legacy, 3, {10, 2.0f, false}, known, r));
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.sampleLines, 3);
    EXPECT_EQ(r.columns[2][2], 5);
    EXPECT_EQ(r.columns[2][3], 0);
}

TEST_F(RecordFiles, RecordCutInsideASampleLine) {
    RecordHeader h = header(6, 8, 5);
    std::string text = nineTokenRecord(h, 9);
    text.resize(text.find("\n5 5.1") + 6);  // line 5 stops after its noise real part
    write(recordFileName(base_, RawFormat::Dotted, 1), text);
    RawRecord r;
    ASSERT_TRUE(readRecord(base_, RawFormat::Dotted, 1, {9, 2.0f, true}, h, r));
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.sampleLines, 6);
    EXPECT_DOUBLE_EQ(r.columns[0][5], 5.1);
    EXPECT_EQ(r.columns[1][5], 0.0);
    EXPECT_EQ(r.columns[0][6], 0.0);
    EXPECT_NEAR(r.q1, 8.0, 1e-6);  // the four pulse lines came before the cut
}

TEST_F(RecordFiles, LegacyTableGivesThePulseMoments) {
    write(base_ + ".inp", "3\n 0 0 0 0 0 0 0\n 120.5 1 2 3 4 5 6\n 240 1 2 3 4 5 6\n 480 1 2 3 4 5 6\n");
    LegacyTable table = readLegacyTable(base_, 3);
    EXPECT_EQ(table.loopType, 3);
    EXPECT_EQ(table.q1, (std::vector<double>{120.5, 240, 480}));
    // A short table reads the missing moments as 0; the count is bounded.
    EXPECT_EQ(readLegacyTable(base_, 5).q1.back(), 0);
    EXPECT_EQ(readLegacyTable(base_, 1000).q1.size(), 40u);
}

TEST_F(RecordFiles, SampleIntervalAndCapacity) {
    EXPECT_EQ(sampleIntervalMs(2000), 2.0f);
    EXPECT_EQ(sampleIntervalMs(2083.0), 4000.0f / 2083.0f);
    RecordHeader h = header(300, 500, 250);
    EXPECT_EQ(sampleCapacity(h, 100), 501);
    EXPECT_EQ(sampleCapacity(h, 800), 800);
    h[10] = 600;
    EXPECT_EQ(sampleCapacity(h, 100), 601);
    h[2] = -5;  // negative counts reserve nothing
    EXPECT_EQ(sampleCapacity(h, 100), 601);
    h[8] = 5'000'000;  // a damaged header is refused
    EXPECT_EQ(sampleCapacity(h, 100), 0);
}

TEST_F(RecordFiles, UnusableFilesAreSkippedWithAReason) {
    RecordHeader h = header(30, 30, 0);
    for (int n = 1; n <= 5; ++n) {
        write(recordFileName(base_, RawFormat::Dotted, n), nineTokenRecord(h, 3));
    }
    write(recordFileName(base_, RawFormat::Dotted, 2), "");
    write(recordFileName(base_, RawFormat::Dotted, 3), std::string("\x7f" "ELF\0\1\2\3", 8));
    write(recordFileName(base_, RawFormat::Dotted, 4),
          "2000 0 0 1 0 0 0 0 3\n" + std::string(100, '7') + " 1 2\n");
    // Only words, or values that are not finite: as good as empty (a record with one real
    // number among words is a record).
    write(recordFileName(base_, RawFormat::Dotted, 5), "lost data\r\n nan inf -\n");
    write(recordFileName(base_, RawFormat::Dotted, 6), "junk 2000x junk\n");
    DataSetScan scan = scanDataSet(base_);
    EXPECT_EQ(scan.count, 2);
    ASSERT_EQ(scan.skipped.size(), 4u);
    EXPECT_NE(scan.skipped[0].find("site.2: empty record file"), std::string::npos);
    EXPECT_NE(scan.skipped[1].find("site.3: not a text record file"), std::string::npos);
    EXPECT_NE(scan.skipped[2].find("site.4: token longer than 64"), std::string::npos);
    EXPECT_EQ(scan.skipped[3], base_ + ".5: no number in the record file; record skipped");

    RecordHeader known = h;
    RawRecord r;
    std::string problem;
    EXPECT_FALSE(readRecord(base_, RawFormat::Dotted, 3, {31, 2.0f, false}, known, r, &problem));
    EXPECT_NE(problem.find("not a text record file"), std::string::npos);
    EXPECT_FALSE(readRecord(base_, RawFormat::Dotted, 9, {31, 2.0f, false}, known, r, &problem));
    EXPECT_EQ(problem, "");  // simply missing
}

TEST_F(RecordFiles, DamagedNumbersNeverOverflow) {
    // Header counts negative and in the millions, a 30-digit sample, "nan": read as
    // saturated integers and finite numbers, never used unchecked.
    write(recordFileName(base_, RawFormat::DotZero, 1),
          "2000 0 0 1 0 0 0 0 2\n -7 0 99999999999999999999 0 4000000 0 0 0 -2147483649 0 0\n"
          "0 nan inf " + std::string(30, '9') + " 0 1 1 0 0 0 0 0 0\n"
          "0 1 1 1 0 1 1 0 0 0 0 0 0\n");
    DataSetScan scan = scanDataSet(base_);
    ASSERT_EQ(scan.count, 1);
    EXPECT_EQ(scan.header[0], -7);
    EXPECT_EQ(scan.header[2], 2147483647);
    EXPECT_EQ(scan.header[4], 4000000);
    EXPECT_EQ(scan.header[8], -2147483647 - 1);
    EXPECT_EQ(sampleCapacity(scan.header, 21), 0);
    RecordHeader h = scan.header;
    RawRecord r;
    ASSERT_TRUE(readRecord(base_, RawFormat::DotZero, 1, {3, 2.0f, true}, h, r));
    EXPECT_EQ(r.columns[0][0], 0.0);  // nan
    EXPECT_EQ(r.columns[1][0], 0.0);  // inf
    EXPECT_EQ(r.replacedValues, recordFileName(base_, RawFormat::DotZero, 1) +
                                    ", line 3: 'nan' is not a finite number, read as 0 (and 1 more)");
    EXPECT_TRUE(std::isfinite(r.q1));
    EXPECT_GT(r.q1, 1e29);
}

}  // namespace
}  // namespace mrs
