// Helpers of the GUI tests of every program: a temporary start folder, a script that answers
// the modal windows as they come up (as a user would), typing into edits and choosing a file
// in the file dialog.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "mrs/file_io.h"
#include "mrs/paths.h"

namespace mrs::ui::testing {

// A fresh folder that is the start folder (parameter files) and the home folder (the first
// folder of the file dialogs) of one test.
class TestFolder {
public:
    // Under the system's temporary folder, never the current one (a run by hand from the
    // source tree must not leave files there); removed when the test ends.
    explicit TestFolder(const std::string& name) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("mrs-ui-" + std::to_string(QCoreApplication::applicationPid()) + "-" + name))
                    .string();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        mrs::setStartFolder(path_);
        qputenv("HOME", QByteArray::fromStdString(path_));
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string read(const std::string& name) const {
        return mrs::readWholeFile(file(name)).value_or("<missing>");
    }

private:
    std::string path_;
};

// Answers modal windows in order. Each step names the object name of the window it expects
// and acts on it; a step returns false to be called again later (the window is not ready).
// A window that no step expects is left alone; if it stays up for 5 s the script closes it
// and records a failure, so that a test never hangs.
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget*)>;

    // Only the newest script of a test answers windows; an older one rests until it is the
    // newest again.
    ModalScript() : previous_(newest()) {
        newest() = this;
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &ModalScript::tick);
        timer_.start();
        waiting_.start();
    }

    // Every window that came up unexpected, and every step that no window reached, fails
    // the test.
    ~ModalScript() override {
        newest() = previous_;
        for (const std::string& f : failures_) ADD_FAILURE() << f;
        for (const Pending& p : steps_) ADD_FAILURE() << "no window '" << p.name.toStdString() << "' came up";
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& then(const QString& objectName, Step step) {
        steps_.push_back({objectName, std::move(step)});
        return *this;
    }
    // Clicks a button of the window (by object name) once it is visible.
    ModalScript& click(const QString& objectName, const QString& button) {
        return then(objectName, [button](QWidget* w) {
            auto* b = w->findChild<QPushButton*>(button);
            if (!b) return false;
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        });
    }
    // Expects an error window with this message and closes it with "OK".
    ModalScript& error(const std::string& message, const QString& window = QStringLiteral("TFErr1")) {
        return then(window, [this, message](QWidget* w) {
            auto* e = w->findChild<QLineEdit*>();
            messages_.push_back(e ? e->text().toStdString() : std::string("<no text>"));
            if (e && e->text().toStdString() != message) {
                failures_.push_back("expected message '" + message + "', shown '" +
                                    e->text().toStdString() + "'");
            }
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
            return true;
        });
    }

    bool done() const { return steps_.empty() && running_ == 0; }
    const std::vector<std::string>& failures() const { return failures_; }
    const std::vector<std::string>& messages() const { return messages_; }
    std::vector<std::string> seen() const { return seen_; }

private:
    struct Pending {
        QString name;
        Step step;
    };

    static ModalScript*& newest() {
        static ModalScript* script = nullptr;
        return script;
    }

    void tick() {
        if (newest() != this) return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("scriptBusy").toBool()) {
            waiting_.restart();
            return;
        }
        if (!steps_.empty() && steps_.front().name == w->objectName()) {
            Pending p = std::move(steps_.front());
            steps_.pop_front();
            w->setProperty("scriptBusy", true);
            QPointer<QWidget> guard(w);
            seen_.push_back(w->objectName().toStdString());
            ++running_;
            const bool finished = p.step(w);
            --running_;
            if (guard) guard->setProperty("scriptBusy", false);
            if (!finished) {
                seen_.pop_back();
                steps_.push_front(std::move(p));
            }
            waiting_.restart();
            return;
        }
        if (waiting_.elapsed() > 5000) {
            auto* text = w->findChild<QLineEdit*>();
            failures_.push_back("window '" + w->objectName().toStdString() + "' (" +
                                w->windowTitle().toStdString() + (text ? ": " + text->text().toStdString() : std::string()) +
                                ") was not expected; next step: " +
                                (steps_.empty() ? std::string("none")
                                                : steps_.front().name.toStdString()));
            w->close();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            waiting_.restart();
        }
    }

    ModalScript* previous_;
    QTimer timer_;
    QElapsedTimer waiting_;
    std::deque<Pending> steps_;
    std::vector<std::string> failures_;
    std::vector<std::string> messages_;
    std::vector<std::string> seen_;
    int running_ = 0;
};

// Types into an edit as the user does: select all, then the new text.
inline void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Chooses a file in the open or save dialog as a user does: waits until the dialog is shown
// with its file-name edit, picks the filter, types the path into the edit and accepts; the
// step is repeated until the dialog has really closed. (QFileDialog::selectFile leaves the edit
// alone once the edit has focus, and the dialog gets focus at some moment after it is shown, so
// a step that only called selectFile and accept could leave the dialog open under load.)
// *folder receives the folder the dialog opened in.
inline ModalScript::Step chooseFile(std::string path, std::string* folder = nullptr,
                                    QString filter = {}) {
    auto attempts = std::make_shared<int>(0);
    return [path, folder, filter, attempts](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) {
            ADD_FAILURE() << "window '" << w->objectName().toStdString() << "' is not a file dialog";
            return true;
        }
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!d->isVisible() || !edit || !edit->isVisible()) return false;
        if ((*attempts)++ == 0 && folder) *folder = d->directory().absolutePath().toStdString();
        if (*attempts > 400) {  // 2 s of refused accepts: give up rather than hang
            ADD_FAILURE() << "the file dialog did not accept " << path;
            d->reject();
            return true;
        }
        if (!filter.isEmpty()) d->selectNameFilter(filter);
        const QString file = QString::fromStdString(path);
        d->selectFile(file);
        edit->setText(file);  // an absolute path in the edit is what the dialog returns
        static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
        return !d->isVisible();
    };
}

// Closes a dialog with its Cancel (reject).
inline ModalScript::Step cancelDialog() {
    return [](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !d->isVisible()) return false;
        d->reject();
        return true;
    };
}

}  // namespace mrs::ui::testing
