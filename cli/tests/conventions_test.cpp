// What every command of the tool keeps: --help of every command and sub-command; results on
// the output, progress and every message (one line, with the command's prefix) on the error
// stream; and each exit code its --help lists, produced by a case.
#include <cstdlib>
#include <filesystem>
#include <map>
// GCC 12 at -O1 (the sanitizer build) warns of a maybe-uninitialised std::function inside
// libstdc++'s regex compiler, a known false positive of that header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "manual.h"
#include "mrs/file_io.h"
#include "mrs/kernel_matrix.h"
#include "mrs/paths.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Conventions, EveryCommandAndSubCommandAnswersHelp) {
    for (const Command& c : commands()) {
        const ToolRun help = runMrs({c.name, "--help"});
        EXPECT_EQ(help.code, 0) << c.name;
        EXPECT_EQ(help.out.rfind(std::string("usage: mrs ") + c.name + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("Exit codes:\n"), std::string::npos) << c.name;
        EXPECT_EQ(help.err, "") << c.name;
        for (const std::string& sub : subcommandsOf(c)) {
            // The sub-command's own usage and options, not the others'.
            const ToolRun own = runMrs({c.name, sub, "--help"});
            EXPECT_EQ(own.code, 0) << sub;
            EXPECT_EQ(own.out.rfind(std::string("usage: mrs ") + c.name + " " + sub + " ", 0), 0u) << own.out;
            for (const std::string& other : subcommandsOf(c)) {
                if (other == sub) continue;
                EXPECT_EQ(own.out.find(std::string("mrs ") + c.name + " " + other), std::string::npos)
                    << sub << " help shows " << other << ":\n" << own.out;
            }
        }
    }
    const ToolRun compare = runMrs({"hydrus", "compare", "--help"});
    const std::string options = compare.out.substr(0, compare.out.find("Exit codes:"));
    EXPECT_NE(options.find("--ztop M, --zbot M: "), std::string::npos) << compare.out;
    EXPECT_EQ(options.find("--yes"), std::string::npos) << compare.out;
    // --help after other arguments: the usage, and nothing is run.
    const ToolRun late = runMrs({"kernel", "--example", "never_written.qmc", "--help"});
    EXPECT_EQ(late.code, 0);
    EXPECT_FALSE(fs::exists("never_written.qmc"));
}

// A survey's files in one folder, set as the start folder (the parameter files of the
// commands go there too).
class ToolConventions : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = startFolder();
        dir_ = (fs::path(::testing::TempDir()) /
                ("mrs_conventions_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(getpid())))
                   .string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setStartFolder(dir_);
        ASSERT_EQ(runMrs({"kernel", "--example", path("job.qmc")}).code, 0);
        ASSERT_EQ(runMrs({"kernel", path("job.qmc"), path("site.mrm"), "--threads", "4"}).code, 0);
        ASSERT_EQ(runMrs({"model", "--example", path("ex.mod")}).code, 0);
        const ToolRun made = runMrs({"model", path("ex.mod"), path("site.mrm"), path("syn.mod"), "--seed", "1",
                                     "--noise", "20"});
        ASSERT_EQ(made.code, 0) << made.err;
    }
    void TearDown() override {
        setStartFolder(saved_);
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The example matrix with its loop type or loop size changed.
    std::string matrixVariant(const std::string& name, int loopType) {
        std::string problem;
        std::optional<KernelMatrix> m = readKernelMatrix(path("site.mrm"), &problem);
        EXPECT_TRUE(m.has_value());
        m->loopType = loopType;
        EXPECT_TRUE(writeFileAtomic(path(name), formatKernelMatrix(*m)));
        return path(name);
    }
    std::string saved_, dir_;
};

// Every command run with --progress, ending well or not: the output holds no progress bar and
// no message; every line of the error stream is a message of the command (or its usage).
TEST_F(ToolConventions, ResultsOnTheOutputProgressAndMessagesOnTheErrorStream) {
    const std::string project = path("project");
    fs::copy(std::string(MRS_HYD_DATA_DIR) + "/evapor", project);
    ASSERT_TRUE(writeFileAtomic(path("bad.qmc"), "not a job\n"));
    const std::string index = path("mrs/series.bhm");
    const std::vector<Args> runs = {
        {"kernel", path("job.qmc"), path("again.mrm"), "--threads", "4"},
        {"kernel", path("bad.qmc"), path("x.mrm")},
        {"kernel", path("job.qmc")},
        {"validate", path("job.qmc")},
        {"info", path("site.mrm")},
        {"info", path("none.mrm")},
        {"model", path("ex.mod"), path("site.mrm"), path("syn2.mod"), "--seed", "1"},
        {"model", path("ex.mod"), path("site.mrm"), "/nonexistent/syn.mod", "--seed", "1"},
        {"model", path("ex.mod"), path("none.mrm"), path("syn3.mod")},
        {"process", path("syn.inp")},
        {"process", path("none.inp")},
        {"invert", path("syn.inp"), path("site.mrm")},
        {"invert", path("syn.inp"), matrixVariant("square.mrm", 2)},
        {"plot", path("syn.qov"), path("syn.png")},
        {"plot", path("none.qov"), path("none.png")},
        {"hydrus", "to-mrs", project, path("site.mrm"), index, "--seed", "1"},
        {"hydrus", "to-mrs", project, path("site.mrm"), index, "--seed", "1"},  // not confirmed
        {"invert-series", index, path("site.mrm")},
        {"invert-series", path("none.bhm"), path("site.mrm")},
        {"hydrus", "compare", project, index},
        {"hydrus", "to-hydrus", project, "--from-hydrus", project + "/Fit.in"},
        {"hydrus", "frobnicate"},
        {"demo", path("demo")},
        {"frobnicate"},
    };
    const std::regex progressBar(R"(\[[# ]{30}\])");
    for (Args args : runs) {
        args.push_back("--progress");
        const ToolRun run = runMrs(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        const std::string prefix = args[0] == "frobnicate" ? "mrs: " : "mrs " + args[0] + ": ";
        for (const std::string& line : linesOf(run.out)) {
            EXPECT_FALSE(std::regex_search(line, progressBar)) << shown << "\n" << line;
            EXPECT_NE(line.rfind("mrs ", 0), 0u) << shown << "\n" << line;
            for (const char* word : {"ERROR", "Error:", "Could not", "could not", "usage:"}) {
                EXPECT_EQ(line.find(word), std::string::npos) << shown << "\n" << line;
            }
        }
        for (const std::string& line : linesOf(run.err)) {
            const bool usage = line.rfind("usage: ", 0) == 0 || line.rfind("  ", 0) == 0 || line.empty();
            EXPECT_TRUE(line.rfind(prefix, 0) == 0 || usage) << shown << "\n" << run.err;
        }
        if (args[0] == "model" && args[3] == "/nonexistent/syn.mod") {
            // One error, one line: what failed, and how much of the sounding was written.
            EXPECT_EQ(run.code, 1);
            EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
            EXPECT_NE(run.err.find("could not write /nonexistent/syn.mod: No such file or directory"),
                      std::string::npos)
                << run.err;
        }
    }
}

// Each exit code that --help lists comes from a case; the same situation gives the same code.
TEST_F(ToolConventions, EveryListedExitCodeHasItsCase) {
    ASSERT_TRUE(writeFileAtomic(path("noise.mrm"), "not a kernel matrix\n"));
    // A field sounding file of a 75 m loop: line 2 without the "L" of synthetic files, the
    // loop size after the dash of line 3.
    std::string sounding = *readWholeFile(path("syn.inp"));
    const std::size_t line2 = sounding.find('\n') + 1;
    const std::size_t line4 = sounding.find('\n', sounding.find('\n', line2) + 1) + 1;
    sounding.replace(line2, line4 - line2, "Field site 7\nside of the loop - 75.0\n");
    ASSERT_TRUE(writeFileAtomic(path("field.inp"), sounding));
    for (int k = 1; k <= 24; ++k) {
        const std::string number = ".0" + std::to_string(k);
        fs::copy_file(path("syn" + number), path("field" + number));
    }
    fs::create_directories(path("taken.mrm/inner"));
    fs::copy_file(path("syn.inp"), path("few.inp"));
    for (const char* number : {".01", ".02", ".03"}) fs::copy_file(path(std::string("syn") + number), path(std::string("few") + number));

    const std::multimap<int, Args> cases = {
        {0, {"validate", path("job.qmc")}},
        {1, {"kernel", path("job.qmc"), path("taken.mrm")}},
        {2, {"info"}},
        {2, {"info", path("none.mrm")}},
        {2, {"process", path("few.inp")}},
        {2, {"hydrus", "to-mrs", path("none"), path("site.mrm"), path("x.bhm")}},
        {3, {"invert", path("syn.inp"), path("noise.mrm")}},
        {4, {"invert", path("syn.inp"), matrixVariant("eight.mrm", 3)}},
        {6, {"invert", path("field.inp"), path("site.mrm")}},
    };
    for (const auto& [code, args] : cases) {
        const ToolRun run = runMrs(args);
        EXPECT_EQ(run.code, code) << args[0] << " " << (args.size() > 1 ? args[1] : "") << "\n" << run.err;
    }
    for (const std::string& line : exitCodeLines()) {
        if (line.empty() || line[0] == ' ') continue;
        const int code = std::stoi(line);
        EXPECT_TRUE(cases.count(code)) << "no case gives exit code " << code;
    }

    // The parameter file of the session cannot be written: the run says so and fails.
    fs::remove(path("qua_ipar.qim"));
    fs::create_directories(path("qua_ipar.qim/inner"));
    const ToolRun kept = runMrs({"model", path("ex.mod"), path("site.mrm"), path("syn4.mod"), "--seed", "1"});
    EXPECT_EQ(kept.code, 1);
    EXPECT_NE(kept.err.find("mrs model: could not write " + path("qua_ipar.qim")), std::string::npos) << kept.err;
}

// The tool as a user starts it on a machine without a display or a runtime folder: the
// picture is drawn, and the toolkit says nothing.
TEST_F(ToolConventions, NoToolkitNoticesWithoutADisplay) {
    ASSERT_EQ(runMrs({"invert", path("syn.inp"), path("site.mrm")}).code, 0);
    const std::string command = "cd '" + dir_ + "' && env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY " +
                                "QT_QPA_PLATFORM=xcb '" + MRS_TOOL_PATH + "' plot syn.qov syn.png > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readWholeFile(path("err.txt")).value_or("?"), "");
    EXPECT_EQ(readWholeFile(path("out.txt")).value_or("?"), "wrote syn.png\n");
    EXPECT_TRUE(fs::exists(path("syn.png")));
}

// Records missing from the middle of a set and files beyond the 40th are named.
TEST_F(ToolConventions, GapsAndRecordsBeyondTheFortiethAreNamed) {
    fs::remove(path("syn.05"));
    fs::remove(path("syn.020"));
    fs::copy_file(path("syn.01"), path("syn.041"));
    const ToolRun run = runMrs({"process", path("syn.inp")});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("mrs process: 2 record files are missing from the set: " + path("syn.05") + ", " +
                           path("syn.020") + "; the 22 found are read as records 1 .. 22"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("mrs process: record files beyond the 40th are not read: " + path("syn.041") + "\n"),
              std::string::npos)
        << run.err;
    const ToolRun inverted = runMrs({"invert", path("syn.inp"), path("site.mrm")});
    EXPECT_NE(inverted.err.find("mrs invert: 2 record files are missing from the set"), std::string::npos)
        << inverted.err;
}

}  // namespace
}  // namespace mrs::cli
