// A main window started in a fresh start folder, with the loop dialog of its start-up
// answered, and the steps a user takes in it.
#pragma once

#include <memory>
#include <optional>

#include <QComboBox>
#include <QFileDialog>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "mrs/kernel/parameter_file.h"
#include "mrs/kernel/run_sequence.h"
#include "mrs/kernelui/tffreaqshift.h"
#include "mrs/kernelui/tfloops.h"
#include "mrs/kernelui/tfmrscomput.h"
#include "mrs/ui/testing/modal_script.h"
#include "uniform_field.h"
#include "mrs/ui/up_down.h"

namespace mrs::kernel::ui::test {

// Line n (from 0) of a text.
inline std::string line(const std::string& text, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return "<none>";
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// Waits for the loop dialog to open, then cancels it.
inline ModalScript::Step cancelLoops() {
    return [](QWidget* w) {
        auto* d = static_cast<TFLoops*>(w);
        if (!d->initialised()) return false;
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
        return true;
    };
}

// Types a text into a cell of a grid through its editor, as the user does.
inline void typeCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible()) editor = e;
    }
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits the text and closes the editor through queued calls; run them, then
    // let the closed editor go, so that the next cell gets an editor of its own.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MainWindowTest : public ::testing::Test {
protected:
    // Starts the window. With a job, the default file holds it before the start; the
    // start-up's loop dialog is answered by script (or cancelled, after an error message
    // when the job has no loop type).
    // An empty name keeps the folder the test has prepared.
    void start(const std::string& name, const KernelJob* job, ModalScript* startScript = nullptr) {
        if (!folder || !name.empty()) folder = std::make_unique<TestFolder>(name);
        if (job) {
            KernelJob copy = *job;
            ASSERT_TRUE(WriteParameters(copy, "", ParameterMode::Default).ok());
        }
        // Only one script answers at a time: the newest, so make one only when none is given.
        std::optional<ModalScript> own;
        if (!startScript) own.emplace();
        ModalScript& s = startScript ? *startScript : *own;
        if (!startScript) {
            if (!job || job->transmitter[LoopSpec::Type] == 0) s.error("Select Tx loop");
            s.then("TFLoops", cancelLoops());
        }
        KernelWindowOptions options;
        options.field = field;
        options.threads = 1;
        window = std::make_unique<TFMRSComput>(options);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 20000));
        ASSERT_TRUE(s.failures().empty()) << s.failures().front();
    }

    void TearDown() override { window.reset(); }

    std::string defaultFile() const { return folder->read("MRS_comp_param.qcc"); }

    static KernelJob job() { return exampleJob(); }

    UniformField field;
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TFMRSComput> window;
};

}  // namespace mrs::kernel::ui::test
