// TFRunComputing: the run window ("Computing running"). Shortly after it is shown it
// parses the job its run wrote and computes the kernel on a thread of its own, so that the
// window repaints and answers while the computation runs; its two bars follow the field
// tables and the integration. "Break" (also Escape or the close box) stops the computation
// after the depths under way, and nothing is written; the request is reported after the
// window closes. A computation that ends unstopped writes its files here, on the window's
// thread, as one set with the job copy and the default file (KernelRunFiles), so that a
// Break can never leave half of them.
#pragma once

#include <array>
#include <atomic>
#include <complex>
#include <string>
#include <thread>


#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/run_sequence.h"
#include "mrs/kernelui/window_parts.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace mrs::kernel::ui {

class TFRunComputing : public OpeningDialog, public RunProgress {
    Q_OBJECT
public:
    // options: field function and threads (its progress is this window). jobText: the default
    // parameter file's text as this run writes it; the run computes from it, parsed in memory,
    // so that another program writing the file in between cannot change the job. files: the
    // set the run's parameter files joined (prepareRunFiles), written with the matrix; none
    // for a set of the matrix files only.
    TFRunComputing(std::string matrixName, ComputeOptions options, std::string jobText,
                   QWidget* mainWindow, KernelRunFiles* files = nullptr);
    ~TFRunComputing() override;

    void BBreakClick();

    RunOutcome outcome() const { return outcome_; }
    const std::string& message() const { return message_; }
    const std::string& detail() const { return detail_; }
    // True while the computation runs on its thread.
    bool computing() const { return computing_; }

    // The bars' maxima and advances as the computation set them.
    int fieldMaximum() const { return fieldMaximum_; }
    int fieldAdvances() const { return fieldAdvances_; }
    int layerMaximum() const { return layerMaximum_; }
    int layerAdvances() const { return layerAdvances_; }

    // RunProgress: called on the computation's thread, shown on the window's.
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

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openingStep() override { FormCreateTimer(); }
    void FormCreateTimer();
    void RunStepTimer();
    void computationEnded();
    static void showBar(QProgressBar* bar, int maximum, int advances);

    std::string matrixName_;
    std::string jobText_;
    KernelRunFiles ownFiles_;
    KernelRunFiles* files_;
    ComputeOptions options_;
    QWidget* mainWindow_;
    RunOutcome outcome_ = RunOutcome::Normal;
    std::string message_;
    std::string detail_;
    int fieldMaximum_ = 0;
    int fieldAdvances_ = 0;
    int layerMaximum_ = 0;
    int layerAdvances_ = 0;
    bool computing_ = false;
    bool ended_ = false;  // the run is over: the window may close
    std::atomic<bool> stop_{false};
    std::thread worker_;
    // Owned by the computation's thread while it runs, read here once it has ended.
    KernelInputs inputs_;
    KernelMatrix matrix_;
    std::array<std::complex<double>, kGridNodes> singleDepth_{};
    ComputeResult computed_;
};

}  // namespace mrs::kernel::ui
