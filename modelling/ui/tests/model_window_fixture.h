// A main window of mrsmodel started in a fresh start folder with the example kernel beside
// it, and the steps a user takes in it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "mrs/modelling/model_paths.h"
#include "mrs/modellingui/tfmodel.h"
#include "mrs/paths.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/testing/modal_script.h"
#include "model_fixture.h"

namespace mrs::modelling::ui::test {

using mrs::ui::testing::ModalScript;
using mrs::ui::testing::TestFolder;
using mrs::ui::testing::cancelDialog;
using mrs::ui::testing::chooseFile;
using mrs::ui::testing::typeInto;

// Line n (from 0) of a text, without its line end.
inline std::string lineOf(const std::string& text, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return "<none>";
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// The white-space separated numbers of each line of a text.
inline std::vector<std::vector<double>> numbersOf(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<double> row;
        for (const QString& t : QString::fromStdString(text.substr(start, end - start)).split(' ', Qt::SkipEmptyParts)) {
            row.push_back(t.toDouble());
        }
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

// Types a text into a grid cell as the user does: the first key press opens the cell's
// editor with that character, the rest goes into the editor.
inline void typeCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClicks(grid, text.left(1));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible()) editor = e;
    }
    ASSERT_NE(editor, nullptr) << "no editor for cell " << row << ", " << column;
    ASSERT_EQ(editor->text(), text.left(1));
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Expects the conversion error box with this message and closes it.
inline ModalScript::Step conversionError(std::string expected, std::vector<std::string>* seen) {
    return [expected, seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        seen->push_back(box->text().toStdString());
        EXPECT_EQ(box->text().toStdString(), expected);
        box->accept();
        return true;
    };
}

class ModelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::make_unique<TestFolder>(std::string("model-") + info->name());
        matrixPath = folder->file("site.mrm");
        ASSERT_TRUE(writeExampleKernel(matrixPath));
    }
    void TearDown() override { window.reset(); }

    // qua_ipar.qim naming the matrix and a data set copied into the folder (empty: none).
    void writeParameterFile(const std::string& dataName) {
        ModelPaths p;
        p.matrixPath = matrixPath;
        if (!dataName.empty()) p.dataPath = copyData(dataName);
        ASSERT_TRUE(saveModelPaths(folder->file("qua_ipar.qim"), p, nullptr));
    }
    // The demonstration's results (and its report beside them) under a name of the folder;
    // loopLine, when given, replaces line 2 of the results file.
    std::string copyData(const std::string& name, const std::string& loopLine = {}) {
        std::string qov = readWholeFile(fixture("demo.qov")).value();
        if (!loopLine.empty()) {
            const std::size_t a = qov.find('\n') + 1;
            qov.replace(a, qov.find('\n', a) - a, loopLine);
        }
        const std::string path = folder->file(name);
        EXPECT_TRUE(writeFileAtomic(path, qov));
        EXPECT_TRUE(writeFileAtomic(basePath(path) + ".qvi", readWholeFile(fixture("demo.qvi")).value()));
        return path;
    }

    // Starts the window; script answers what its start-up shows.
    void start(ModalScript* script = nullptr) {
        ModelWindowOptions options;
        options.seed = 7;
        options.clock = [] { return WritingTime{21, 6, 2024, 9, 5}; };
        window = std::make_unique<TFModel>(options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        if (script) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return script->done(); }, 10000));
        }
    }

    std::vector<std::string> rowTexts(int row) const {
        std::vector<std::string> out;
        for (int c = 1; c <= 6; ++c) {
            const QTableWidgetItem* item = window->SGmod->item(row, c);
            out.push_back(item ? item->text().toStdString() : "<none>");
        }
        return out;
    }
    void typeRow(int row, const std::vector<QString>& cells) {
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) typeCell(window->SGmod, row, c + 1, cells[static_cast<std::size_t>(c)]);
    }
    void doubleClickCell(int row, int column) {
        const QPoint at = window->SGmod->visualItemRect(window->SGmod->item(row, column)).center();
        // As the mouse sends it: press, release, then the double click and its release.
        QTest::mouseClick(window->SGmod->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window->SGmod->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window->SGmod->viewport(), Qt::LeftButton, {}, at);
    }
    std::vector<double> seriesY(int series) const {
        std::vector<double> out;
        for (const auto& p : window->ChMod->series(series).points) out.push_back(p.y);
        return out;
    }
    std::vector<double> seriesX(int series) const {
        std::vector<double> out;
        for (const auto& p : window->ChMod->series(series).points) out.push_back(p.x);
        return out;
    }

    // Runs "mrs model ARGS" in a folder of its own; returns its exit code.
    int runTool(QStringList args, const std::string& folderName) {
        args.prepend(QStringLiteral("model"));
        const QString dir = QString::fromStdString(folder->file(folderName));
        QDir().mkpath(dir);
        QProcess tool;
        tool.setWorkingDirectory(dir);
        tool.start(QStringLiteral(MRS_TOOL), args);
        if (!tool.waitForFinished(60000)) return -1;
        toolOutput = tool.readAllStandardOutput().toStdString() + tool.readAllStandardError().toStdString();
        return tool.exitCode();
    }

    std::unique_ptr<TestFolder> folder;
    std::string matrixPath;
    std::unique_ptr<TFModel> window;
    std::string toolOutput;
};

}  // namespace mrs::modelling::ui::test
