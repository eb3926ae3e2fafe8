// A converter window started in a fresh start folder, the HYDRUS fixtures copied into it, a
// kernel matrix of the example job, and the steps a user takes in the window.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "commands.h"
#include "mrs/file_io.h"
#include "mrs/hydconvui/message_windows.h"
#include "mrs/hydconvui/tfbrevanthydrus.h"
#include "mrs/ui/testing/modal_script.h"

namespace mrs::hyd::ui::test {

using mrs::ui::testing::chooseFile;
using mrs::ui::testing::ModalScript;
using mrs::ui::testing::TestFolder;
using mrs::ui::testing::typeInto;
namespace fs = std::filesystem;

struct ToolRun {
    int code;
    std::string out, err;
};

// The mrs tool, in-process.
inline ToolRun runMrs(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = mrs::cli::runTool(args, out, err);
    return {code, out.str(), err.str()};
}

// A copy of a HYDRUS fixture project as folder/name.
inline std::string copyProject(const std::string& fixture, const std::string& folder,
                               const std::string& name = "project") {
    const std::string target = folder + "/" + name;
    fs::copy(std::string(MRS_HYD_DATA_DIR) + "/" + fixture, target);
    return target;
}

// The kernel matrix of the example job (100 m circular loop, 2000 Hz) in folder.
inline std::string exampleMatrix(const std::string& folder) {
    EXPECT_EQ(runMrs({"kernel", "--example", folder + "/job.qmc"}).code, 0);
    const ToolRun run = runMrs({"kernel", folder + "/job.qmc", folder + "/loop.mrm", "--threads", "2"});
    EXPECT_EQ(run.code, 0) << run.err;
    return folder + "/loop.mrm";
}

inline std::string read(const std::string& path) { return readWholeFile(path).value_or("<missing>"); }

// Every file below root by its relative path, with the time of writing in the sounding files
// ("Date: dd.mm.yyyy    Time: hh:mm") masked: the two sides may be written a minute apart.
inline std::map<std::string, std::string> treeFiles(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string text = read(e.path().string());
        for (std::size_t p = text.find("Date: "); p != std::string::npos; p = text.find("Date: ", p + 1)) {
            text.replace(p, text.find('\n', p) - p, "Date: <masked>");
        }
        files[fs::relative(e.path(), root).string()] = text;
    }
    return files;
}

// EVAPOR gives its initial condition as pressure head; this switches SELECTOR.IN to water
// content (InitCond = t), as a user does before writing water contents into PROFILE.DAT.
inline void useWaterContentInitialCondition(const std::string& project) {
    std::string selector = read(project + "/Selector.in");
    const std::string flags = " t     t      -1       f\r\n";
    ASSERT_NE(selector.find(flags), std::string::npos);
    selector.replace(selector.find(flags), flags.size(), " t     t      -1       t\r\n");
    ASSERT_TRUE(writeFileAtomic(project + "/Selector.in", selector));
}

// Answers an "Error" window with OK and keeps its text.
inline ModalScript::Step answerError(std::vector<std::string>* shown) {
    return [shown](QWidget* w) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("LMessage"));
        shown->push_back(label ? label->text().toStdString() : "<no label>");
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
        return true;
    };
}

// Answers a "Warning" (or "Could not Open File") window with the given button and keeps its text.
inline ModalScript::Step answerWith(const char* button, std::vector<std::string>* shown) {
    return [button, shown](QWidget* w) {
        auto* text = w->findChild<QLineEdit*>();
        if (shown) shown->push_back(text ? text->text().toStdString() : "<no text>");
        QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        return true;
    };
}

class ConverterTest : public ::testing::Test {
protected:
    void start(const std::string& name) {
        if (!folder || !name.empty()) folder = std::make_unique<TestFolder>(name);
        ConverterWindowOptions options;
        options.seed = 5;
        options.threads = 2;
        window = std::make_unique<TFBrevantHydrus>(options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void restart() {
        window.reset();
        start("");
    }
    void TearDown() override { window.reset(); }

    // "Load" of the HYDRUS panel with the file chosen in the dialog.
    void loadHydrus(const std::string& obsNodePath) {
        ModalScript s;
        s.then("FileDialog", chooseFile(obsNodePath));
        QTest::mouseClick(window->BHydLoad, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 10000));
    }
    // "Load" of the Brevant panel.
    void loadResults(const std::string& index) {
        ModalScript s;
        s.then("FileDialog", chooseFile(index));
        QTest::mouseClick(window->BZudLoad, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 10000));
    }
    // Waits until the timed write has run.
    void waitForWrites() { ASSERT_TRUE(QTest::qWaitFor([&] { return !window->busy(); }, 20000)); }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TFBrevantHydrus> window;
};

}  // namespace mrs::hyd::ui::test
