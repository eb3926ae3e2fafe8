// TFRunComputing: the run window ("Computing running"). Shortly after it is shown it
// re-reads the default parameter file and runs ComputeKernel on this (the window's) thread;
// its two bars follow the field tables and the integration, repainted from the progress
// calls since no event is handled meanwhile. "Break" records a stop request, reported
// after the window closes.
#pragma once

#include <string>

#include <QDialog>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/run_sequence.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace mrs::kernel::ui {

class TFRunComputing : public QDialog, public RunProgress {
    Q_OBJECT
public:
    // options: field function and threads (its progress is this window). jobText: the default
    // parameter file's text as this run wrote it; the run computes from it, parsed in memory,
    // so that another program writing the file in between cannot change the job.
    TFRunComputing(std::string matrixName, ComputeOptions options, std::string jobText,
                   QWidget* mainWindow);

    void BBreakClick();

    RunOutcome outcome() const { return outcome_; }
    const std::string& message() const { return message_; }
    const std::string& detail() const { return detail_; }

    // The bars' maxima and advances as the computation set them.
    int fieldMaximum() const { return fieldMaximum_; }
    int fieldAdvances() const { return fieldAdvances_; }
    int layerMaximum() const { return layerMaximum_; }
    int layerAdvances() const { return layerAdvances_; }

    // RunProgress
    void setFieldMaximum(int maximum) override;
    void advanceField() override;
    void setLayerMaximum(int maximum) override;
    void advanceLayer() override;

    QProgressBar* PBField = nullptr;
    QProgressBar* PBLayer = nullptr;
    QProgressBar* PBModel = nullptr;
    QLabel* LModel = nullptr;
    QTableWidget* SGData = nullptr;
    QPushButton* BBreak = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreateTimer();
    void RunStepTimer();
    static void showBar(QProgressBar* bar, int maximum, int advances);

    std::string matrixName_;
    std::string jobText_;
    ComputeOptions options_;
    QWidget* mainWindow_;
    RunOutcome outcome_ = RunOutcome::Normal;
    std::string message_;
    std::string detail_;
    int fieldMaximum_ = 0;
    int fieldAdvances_ = 0;
    int layerMaximum_ = 0;
    int layerAdvances_ = 0;
    bool started_ = false;
};

}  // namespace mrs::kernel::ui
