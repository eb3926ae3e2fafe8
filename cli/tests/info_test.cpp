#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tool_run.h"
#include "mrs/kernel_matrix.h"

namespace fs = std::filesystem;

namespace mrs::cli {
namespace {

TEST(Tool, HelpAndUnknownCommands) {
    ToolRun help = runMrs({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("mrs info MATRIX.mrm"), std::string::npos);
    EXPECT_EQ(runMrs({}).code, 2);
    ToolRun unknown = runMrs({"frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
    EXPECT_EQ(runMrs({"info", "--help"}).code, 0);
}

TEST(Info, PrintsTheSummaryOrAClearMessage) {
    fs::path dir = fs::temp_directory_path() / ("mrs_cli_info_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    KernelMatrix m;
    m.inclinationDeg = 60;
    m.loopType = 2;
    m.loopSizeM = 75.0;
    m.larmorHz = 1850.5;
    m.section[0] = {0.02, 1e8};
    m.section[1] = {0.0, 300.0};
    for (int j = 0; j < kKernelGridSize; ++j) {
        m.pulseMomentsAms[j] = 1.0 + 10.0 * j;
        m.depthsM[j] = 0.05 + 0.5 * j;
    }
    std::string message;
    ASSERT_TRUE(WriteKernelMatrix((dir / "m.mrm").string(), m, &message));

    ToolRun ok = runMrs({"info", (dir / "m.mrm").string()});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.out.find("square, side = 75.0 m\n"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("inclination = 60 degr.;   Larmor frequency = 1850.5 Hz\n"),
              std::string::npos);
    EXPECT_NE(ok.out.find("depth from 0.0  to 49.6 m;  resistivity 300.0 ohm-m\n"),
              std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("max. depth = 49.6 m;   Qmax = 991.0 A-ms\n"), std::string::npos);

    ToolRun missing = runMrs({"info", (dir / "none.mrm").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.mrm"), std::string::npos);
    EXPECT_EQ(runMrs({"info"}).code, 2);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mrs::cli
