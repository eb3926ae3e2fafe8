// What the windows of mrskernel share: the controls of the shared Qt layer they hold, and the
// opening step of a dialog, which fills its controls shortly after the dialog is first shown
// (once the window system has placed it).
#pragma once

#include <QDialog>

namespace mrs::ui {
class Chart;
class UpDown;
}  // namespace mrs::ui

namespace mrs::kernel::ui {

using mrs::ui::UpDown;

class OpeningDialog : public QDialog {
public:
    explicit OpeningDialog(QWidget* parent) : QDialog(parent) {}
    // True once the opening step has run.
    bool initialised() const { return initialised_; }

protected:
    // Runs once, 50 ms after the dialog is first shown.
    virtual void openingStep() = 0;
    void showEvent(QShowEvent* event) override;

private:
    bool opened_ = false;
    bool initialised_ = false;
};

}  // namespace mrs::kernel::ui
