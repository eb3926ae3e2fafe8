// The manual page, the completion and --help come from one command table: every command and
// every option a usage line names must be in all three.
#include <gtest/gtest.h>

#include "manual.h"
#include "tool_run.h"

namespace mrs::cli {

TEST(Manual, VersionAndExitCodes) {
    const ToolRun v = runMrs({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, std::string("mrs ") + toolVersion() + "\n");
    const ToolRun help = runMrs({"--help"});
    for (const std::string& line : exitCodeLines()) EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

TEST(Manual, EveryCommandAndOptionIsDocumentedAndCompleted) {
    const std::string page = manualPage();
    const std::string completion = bashCompletion();
    EXPECT_EQ(page.rfind(".TH MRS 1 ", 0), 0u);
    EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos);
    auto roff = [](std::string s) {
        std::string out;
        for (char c : s) out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    for (const Command& c : commands()) {
        EXPECT_NE(page.find(".B mrs " + roff(c.name)), std::string::npos) << c.name;
        EXPECT_NE(completion.find(std::string(" ") + c.name + ")"), std::string::npos) << c.name;
        const ToolRun help = runMrs({c.name, "--help"});
        EXPECT_EQ(help.code, 0);
        for (const std::string& option : optionsOf(c.usage)) {
            // In the usage line (man page) and described under the command's options.
            EXPECT_NE(page.find(roff(option)), std::string::npos) << c.name << " " << option;
            ASSERT_TRUE(c.options) << c.name << " describes none of its options";
            EXPECT_NE(std::string(c.options).find(option), std::string::npos) << c.name << " " << option;
            EXPECT_NE(completion.find(option + " "), std::string::npos) << c.name << " " << option;
            EXPECT_NE(help.out.find(option), std::string::npos) << c.name << " " << option;
        }
    }
    EXPECT_NE(completion.find("subs=\"to-mrs compare to-hydrus\""), std::string::npos) << completion;
}

}  // namespace mrs::cli
