// TFLoops: the loop dialog ("Set Tx/Rx loops"). It edits a working copy of the transmitter
// loop, draws its outline as rows of dots, and saves or prints the chart. The receiver is
// always the transmitter loop: its panel is not shown and its type is kept at 0.
#pragma once

#include "mrs/kernel/kernel_job.h"
#include "mrs/kernel/loop_outline.h"
#include "mrs/kernelui/window_parts.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mrs::kernel::ui {

class TFLoops : public OpeningDialog {
    Q_OBJECT
public:
    // job: the main window's job, whose path line 2 (the last loop picture) the picture save
    // updates in the default parameter file. drawSuspended: the main window's flag of an
    // error shown here since the last successful "Draw".
    TFLoops(const LoopSpec& transmitter, const LoopSpec& receiver, const LoopOutline& outline,
            KernelJob& job, bool& drawSuspended, QWidget* parent = nullptr);

    void BDrawClick();
    void BOKClick();
    void BGrSaveClick();
    void BPrintClick();
    void UDTxDirectClick(int position);
    void ChGraphDblClick();

    // What "OK" hands back (valid after the dialog was accepted).
    const LoopSpec& transmitter() const { return transmitter_; }
    const LoopSpec& receiver() const { return receiver_; }
    const LoopOutline& outline() const { return outline_; }

    QComboBox* CBTx = nullptr;
    QLineEdit* ETxSize = nullptr;
    QLineEdit* ETxTurns = nullptr;
    QLineEdit* ETxDirect = nullptr;
    UpDown* UDTxDirect = nullptr;
    QLineEdit* ETxLSepar = nullptr;
    mrs::ui::Chart* ChGraph = nullptr;
    QPushButton* BDraw = nullptr;
    QPushButton* BGrSave = nullptr;
    QPushButton* BPrint = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    void openingStep() override { FormShowTimer(); }
    void FormShowTimer();
    LoopDialogForm formFromControls() const;
    bool validate();  // the dialog's checks; a failure is shown and suspends the redraw
    void drawOutline();
    void rescale();

    LoopSpec transmitter_;
    LoopSpec receiver_;
    LoopOutline outline_;
    KernelJob& job_;
    bool& drawSuspended_;
};

// Draws the transmitter outline of slot 0 on a chart as rows of black dots, with the same
// range on both axes.
void drawLoopOutline(mrs::ui::Chart& chart, const LoopOutline& outline, int loopType);

}  // namespace mrs::kernel::ui
