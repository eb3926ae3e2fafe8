// TFComput ("Inversion in progress"): the progress window of a run. Timer1 fires once 10 ms
// after the window is shown and runs the whole inversion on this (the window's) thread; the
// record loop moves PrBarInv, which is repainted at once since no event is handled
// meanwhile. Timer2 then closes the window 200 ms later. With an appraisal asked for, a
// successful run is followed by it in the same window, the bar counting its runs.
#pragma once

#include <QDialog>

#include "mrs/inversion/appraisal.h"
#include "mrs/inversion/run_driver.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace mrs::inversionui {

class TFComput : public QDialog {
    Q_OBJECT
public:
    // parameters: the run's parameters; the automatic values the run resolves are written
    // back into them.
    // appraiseRuns: synthetic soundings of the appraisal of a successful inversion, made
    // before the run's files are switched and switched with them (0: none, and the appraisal
    // file of an earlier run is removed with the set).
    TFComput(inversion::RunParameters& parameters, QWidget* parent = nullptr,
             int appraiseRuns = 0);

    void Timer1Timer();
    void Timer2Timer();

    bool finishedRun() const { return finished_; }
    inversion::ErrorCode errorCode() const { return errorCode_; }
    const inversion::RunReport& report() const { return report_; }
    const inversion::RunAppraisal& appraisal() const { return appraisal_; }

    QLabel* Image1 = nullptr;
    QProgressBar* PrBarInv = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape

private:
    void showProgress(int percent);

    inversion::RunParameters& parameters_;
    inversion::ErrorCode errorCode_ = inversion::ErrorCode::None;
    inversion::RunReport report_;
    int appraiseRuns_ = 0;
    inversion::RunAppraisal appraisal_;
    bool started_ = false;
    bool finished_ = false;
    int waitsForScreen_ = 0;  // Timer1 rounds spent waiting for the window to be on screen
};

}  // namespace mrs::inversionui
