// TFMRSComput: the main window of mrskernel ("MRS computing"). It holds the job as the
// controls show it, and hands every check, file step and computation to the kernel core.
#pragma once

#include <string>

#include <QWidget>

#include "mrs/kernel/compute_kernel.h"
#include "mrs/kernel/job_form.h"
#include "mrs/kernel/kernel_job.h"
#include "mrs/kernelui/window_parts.h"
#include "mrs/kernel/loop_outline.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace mrs::kernel::ui {

struct KernelWindowOptions {
    FieldFunction field;   // the field library's entry
    int threads = 1;       // worker threads of the computation (0 = one per core)
    int exitWindowMs = 0;  // the exit window's time when the window closes; 0 = none
};

class TFMRSComput : public QWidget {
    Q_OBJECT
public:
    explicit TFMRSComput(KernelWindowOptions options, QWidget* parent = nullptr);

    // Handlers of the controls.
    void BSetLoopClick();
    void BLoadClick();
    void BSaveClick();
    void BRunClick();
    void BExitClick();
    void FShiftSetClick();
    void LMaxDepthDblClick();
    void UDLNumberClick(int count);
    void SGDataKeyUp();
    void CBAccurateClick(bool checked);  // kept in the program's settings, not in the job

    bool singleDepthMode() const { return singleDepthMode_; }
    const KernelJob& job() const { return job_; }
    const JobForm& form() const { return form_; }
    const LoopOutline& outline() const { return outline_; }
    const std::string& matrixName() const { return matrixName_; }
    bool loopDrawSuspended() const { return loopDrawSuspended_; }

    // The controls, named as their object names.
    QLineEdit* ELarmFreq = nullptr;
    QLineEdit* EInclin = nullptr;
    QRadioButton* RBNorth = nullptr;
    QRadioButton* RBSouth = nullptr;
    QLabel* LMaxDepth = nullptr;
    QLineEdit* EMaxDepth = nullptr;
    QLineEdit* EPulsDur = nullptr;
    QLineEdit* EMaxPulse = nullptr;
    QCheckBox* CBElP = nullptr;
    QCheckBox* CBFreqShift = nullptr;
    QPushButton* FShiftSet = nullptr;
    QCheckBox* CBAccurate = nullptr;  // Run computes the accurate kernel
    QTableWidget* SGData = nullptr;
    QLineEdit* ELNumber = nullptr;
    UpDown* UDLNumber = nullptr;
    mrs::ui::Chart* ChGraph = nullptr;
    QPushButton* BSetLoop = nullptr;
    QPushButton* BLoad = nullptr;
    QLineEdit* ELoad = nullptr;
    QPushButton* BSave = nullptr;
    QLineEdit* ESave = nullptr;
    QPushButton* BRun = nullptr;
    QLineEdit* ECompFile = nullptr;
    QPushButton* BExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildJobPanel();
    QWidget* buildSectionPanel();
    QWidget* buildLoopPanel();
    QWidget* buildFilePanel();

    void startUp();
    void Timer1Timer();
    void fitResistivityColumn();
    void showJob();                       // ShowJob into the controls
    void showForm(const JobForm& form);   // the form's texts into the controls
    JobForm formFromControls() const;
    void showGrid(const std::vector<LayerRow>& rows);
    void setSingleDepthMode(bool on);
    void showNotices(const std::vector<std::string>& notices);
    bool validate();                      // ValidateJob; shows the failure
    void showFailure(const std::string& message, const std::string& detail = {});
    void drawLoops();
    void showFileName(QLineEdit* edit, const std::string& path);

    KernelWindowOptions options_;
    KernelJob job_;
    JobForm form_;
    LoopOutline outline_;
    std::string matrixName_;
    bool singleDepthMode_ = false;
    bool loopDrawSuspended_ = false;  // an error window was shown by the loop dialog
    bool gridUpdating_ = false;
    bool shown_ = false;
    std::string startMessage_;
};

}  // namespace mrs::kernel::ui
