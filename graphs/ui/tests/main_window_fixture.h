// The main window of mrsinv started in a fresh start folder on a 1024 x 768 screen, without
// its start and exit windows, and the steps a user takes in it.
#pragma once

#include <memory>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "mrs/graphsui/tfkvgraphcontrol.h"
#include "mrs/graphsui/tfkvgraphic.h"
#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/ui/testing/modal_script.h"

// Waits (up to 5 s, events running) until the condition holds; a GoogleTest failure naming
// it otherwise. (QtTest's own waiting macros report to QtTest, which these tests do not run.)
#define EXPECT_EVENTUALLY(condition) \
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, 5000)) << #condition

namespace mrs::graphsui::test {

using mrs::ui::testing::ModalScript;
using mrs::ui::testing::TestFolder;

inline const std::string kSiteResults = std::string(MRS_GRAPHS_DATA_DIR) + "/site.qov";

class MainWindowTest : public ::testing::Test {
protected:
    void start(const std::string& name, bool keepFolder = false) {
        if (!keepFolder || !folder) folder = std::make_unique<TestFolder>(name);
        MainWindowOptions options;
        options.startWindowMs = 0;
        options.exitWindowMs = 0;
        options.screenSize = QSize(1024, 768);
        options.printPdfPath = folder->file("printed.pdf");
        window = std::make_unique<TFKVMainW>(options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        folder.reset();
    }

    // The menu item of that object name, triggered as a click in its menu does.
    QAction* action(const char* name) const {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    void trigger(const char* name) { action(name)->trigger(); }

    // No menu of the menu bar is folded behind its overflow button.
    bool everyMenuShows() const {
        const auto* more = window->menuBar()->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
        return more == nullptr || !more->isVisible();
    }

    TFKVGraphic* graph(int n) const { return window->graphWindow(n); }
    TFKVGraphControl* bar() const { return window->controlBar(); }
    mrs::graphs::GraphModel& model() const { return window->model(); }
    int current() const { return model().layout.currentWindow; }

    // Copies the results fixture into the test folder (B.qov with its B.qid).
    std::string copyResults(const std::string& base) const {
        for (const char* ext : {".qov", ".qid"}) {
            std::filesystem::copy_file(std::string(MRS_GRAPHS_DATA_DIR) + "/site" + ext,
                                       folder->file(base + ext),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return folder->file(base + ".qov");
    }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TFKVMainW> window;
};

}  // namespace mrs::graphsui::test
