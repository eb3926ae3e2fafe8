// The entry's own rules: status, clipping of each part, the current's sign and the text
// table, the diagnostic files, the path buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "block_builder.h"

using namespace emfield_test;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The path buffer of the kernel program: the name, a NUL, blanks up to 512 characters.
std::string pathBuffer(const std::string& name) {
    std::string b(512, ' ');
    std::memcpy(b.data(), name.c_str(), name.size() + 1);
    return b;
}

Request squareOverHalfSpace() {
    Request r;
    r.layers = skinOver({{0.0f, 50.0f}});
    r.vertices = {{25, 25, 0.01}, {-25, 25, 0.01}, {-25, -25, 0.01}, {25, -25, 0.01}, {25, 25, 0.01}};
    r.receivers = {{0, 0, 5}, {10, 3, 5}, {40, 0, 12}, {5, 60, 0.05}};
    return r;
}

std::vector<float> call(const Request& r, std::string path = std::string(512, ' ')) {
    std::vector<float> b = buildBlock(r);
    EMFIELD(b.data(), path.data(), 512);
    return b;
}

// The diagnostic files go to the current folder: each test that may write them runs in a
// folder of its own, so that tests run side by side never read each other's files.
class InOwnFolder {
public:
    InOwnFolder() : previous_(std::filesystem::current_path()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("mrs-emfield-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~InOwnFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(folder_, ec);
    }
    InOwnFolder(const InOwnFolder&) = delete;
    InOwnFolder& operator=(const InOwnFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace

TEST(EntryRules, NoReceiversWritesOnlyTheStatus) {
    InOwnFolder folder;
    Request r = squareOverHalfSpace();
    r.receivers.clear();
    r.dbg = 2;
    std::vector<float> b = buildBlock(r);
    const std::vector<float> before = b;
    std::string path(512, ' ');
    EMFIELD(b.data(), path.data(), 512);
    EXPECT_EQ(b[0], 2.0f);
    for (std::size_t w = 1; w < b.size(); ++w) ASSERT_EQ(b[w], before[w]) << w;
}

TEST(EntryRules, NegativeDbgKeepsTheResultWords) {
    Request r = squareOverHalfSpace();
    r.dbg = -1;
    std::vector<float> b = buildBlock(r);
    const std::vector<float> before = b;
    EMFIELD(b.data(), nullptr, 512);
    EXPECT_EQ(b[0], -1.0f);
    for (std::size_t w = 1; w < b.size(); ++w) ASSERT_EQ(b[w], before[w]) << w;
}

// |I| scales the field; I = 0 leaves every part below 1E-20, hence 0.
TEST(EntryRules, CurrentScalesTheFieldAndZeroCurrentGivesZeros) {
    Request r = squareOverHalfSpace();
    const std::vector<float> one = call(r);
    r.currentA = 3.0f;
    const std::vector<float> three = call(r);
    for (std::size_t k = 0; k < r.receivers.size(); ++k) {
        const Field a = fieldAt(one, static_cast<int>(k)), c = fieldAt(three, static_cast<int>(k));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(c[i] - 3.0 * a[i]), 0.0, 1e-6 * std::abs(c[i]));
    }
    r.currentA = 0.0f;
    const std::vector<float> zero = call(r);
    EXPECT_EQ(zero[0], 0.0f);
    for (std::size_t w = 1; w <= 6 * r.receivers.size(); ++w) EXPECT_EQ(zero[w], 0.0f) << w;
}

// Each part is tested by its own magnitude: 1E20 itself stays, above it becomes 0, below
// 1E-20 becomes 0 without touching the other part of the same value.
TEST(EntryRules, ClippingOfEachPart) {
    Request r = squareOverHalfSpace();
    r.receivers = {{0, 0, 5}};
    const std::vector<float> unit = call(r);
    const double hz = unit[3];  // Re Hz at the centre, the largest part
    ASSERT_GT(std::fabs(hz), 1e-3);
    const double im = unit[6];  // Im Hz
    ASSERT_GT(std::fabs(im), 1e-9);

    // A current that puts Re Hz just above 1E20 and one that puts Im Hz below 1E-20.
    r.currentA = static_cast<float>(1.001e20 / std::fabs(hz));
    std::vector<float> big = call(r);
    EXPECT_EQ(big[3], 0.0f);
    EXPECT_NE(big[6], 0.0f);
    r.currentA = static_cast<float>(0.999e20 / std::fabs(hz));
    big = call(r);
    EXPECT_NE(big[3], 0.0f);

    r.currentA = static_cast<float>(0.5e-20 / std::fabs(im));
    const std::vector<float> small = call(r);
    EXPECT_EQ(small[6], 0.0f);
    EXPECT_NE(small[3], 0.0f);
}

// A negative current: the block holds H for |I|, the table holds B = mu0 |I| H in the
// fixed layout (the heading behind two blanks, ten numbers of 13 characters a line).
TEST(EntryRules, NegativeCurrentWritesTheTable) {
    InOwnFolder folder;
    Request r = squareOverHalfSpace();
    r.currentA = 2.0f;
    const std::vector<float> plus = call(r);
    r.currentA = -2.0f;
    const std::string name = "table_negative_current.tmp";
    std::remove(name.c_str());
    const std::vector<float> minus = call(r, pathBuffer(name));
    for (std::size_t w = 0; w <= 6 * r.receivers.size(); ++w) EXPECT_EQ(minus[w], plus[w]) << w;

    const std::string text = readFile(name);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line,
              "    X      Y      Z    Distance       Re(Bx)        Re(By)    Re(Bz)     Im(Bx)"
              "    Im(By)      Im(Bz)");
    int rows = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), 10u * 13u + 9u) << line;
        for (int i = 0; i < 10; ++i) {
            const std::string field = line.substr(14 * i, 13);
            if (i > 0) {
                EXPECT_EQ(line[14 * i - 1], ' ');
            }
            EXPECT_EQ(field.substr(field.find('.') - 1, 2), "0.") << field;
            EXPECT_EQ(field[9], 'E') << field;
        }
        const double x = std::stod(line.substr(0, 13)), y = std::stod(line.substr(14, 13));
        const double dist = std::stod(line.substr(42, 13));
        EXPECT_NEAR(dist, std::hypot(x, y), 1e-5 * std::hypot(x, y) + 1e-12);
        for (int i = 0; i < 6; ++i) {
            const double b = std::stod(line.substr(14 * (4 + i), 13));
            const double h = plus[1 + 6 * rows + i];
            // six significant digits
            EXPECT_NEAR(b, 1.2566361e-6 * h, 6e-6 * std::fabs(1.2566361e-6 * h)) << rows << " " << i;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(text.back(), '\n');
}

// The name ends at the first NUL or before trailing blanks; a table that cannot be created
// is skipped and the results still come back.
TEST(EntryRules, PathBuffer) {
    InOwnFolder folder;
    Request r = squareOverHalfSpace();
    r.currentA = -1.0f;
    std::remove("blank_ended.tmp");
    std::string blanks(512, ' ');
    std::memcpy(blanks.data(), "blank_ended.tmp", 15);  // no NUL at all
    call(r, blanks);
    EXPECT_FALSE(readFile("blank_ended.tmp").empty());

    std::remove("nul_ended.tmp");
    call(r, pathBuffer("nul_ended.tmp"));
    EXPECT_FALSE(readFile("nul_ended.tmp").empty());

    const std::vector<float> plain = call(squareOverHalfSpace());
    const std::vector<float> b = call(r, pathBuffer("no_such_folder/x/table.tmp"));
    EXPECT_EQ(b[0], 0.0f);
    for (std::size_t w = 1; w <= 24; ++w) EXPECT_EQ(b[w], plain[w]) << w;

    // A shorter buffer with its length word: nothing beyond len is read.
    char shortPath[] = {'s', 'h', 'o', 'r', 't', '.', 't', 'm', 'p'};
    std::remove("short.tmp");
    std::vector<float> sb = buildBlock(r);
    EMFIELD(sb.data(), shortPath, static_cast<int>(sizeof shortPath));
    EXPECT_FALSE(readFile("short.tmp").empty());
}

// DBG 1 echoes the input to "input1.in", 2 writes the field to "hloop.txt", 3 both; the
// status echoes DBG.
TEST(EntryRules, DiagnosticFiles) {
    InOwnFolder folder;
    Request r = squareOverHalfSpace();
    r.currentA = 2.0f;
    for (int dbg : {1, 2, 3}) {
        std::remove("input1.in");
        std::remove("hloop.txt");
        r.dbg = static_cast<float>(dbg);
        const std::vector<float> b = call(r);
        EXPECT_EQ(b[0], static_cast<float>(dbg));
        EXPECT_EQ(access("input1.in", F_OK) == 0, dbg != 2) << dbg;
        EXPECT_EQ(access("hloop.txt", F_OK) == 0, dbg != 1) << dbg;
    }
    const std::vector<float> b = call(r);
    const std::string field = readFile("hloop.txt");
    std::istringstream lines(field);
    std::string line;
    int k = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), 96u);
        const int order[6] = {0, 3, 1, 4, 2, 5};  // Re Hx, Im Hx, Re Hy, Im Hy, Re Hz, Im Hz
        for (int i = 0; i < 6; ++i) {
            const double v = std::stod(line.substr(16 * i, 16));
            const double expect = b[1 + 6 * k + order[i]];
            EXPECT_NEAR(v, expect, 1e-7 * std::fabs(expect) + 1e-30);
        }
        ++k;
    }
    EXPECT_EQ(k, 4);

    EXPECT_EQ(readFile("input1.in"),
              " 2000 2 4 4 1 1 1 1 4\n"
              "   0,1\n"
              "   2.00000E-02\n"
              "   1.00000E+08  5.00000E+01\n"
              " 0 0\n"
              " 10 3\n"
              " 40 0\n"
              " 5 60\n"
              "   5.00000E+00  5.00000E+00  1.20000E+01  5.00000E-02\n"
              "   1.00000E-02\n"
              " 25 25 -25 25 -25 -25 25 -25 25 25\n");
}
