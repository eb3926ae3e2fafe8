// TRunInv ("Inversion configuration"): the inversion dialog of mrsinv. It shows the run
// parameters of the start folder's qua_ipar.qin, lets the user edit them (each automatic
// value behind its check box), browse for the matrix and the data set and view them, and on
// "Run" takes the controls with their limits, saves the file and closes with the run flag.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "mrs/inversion/run_parameters.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace mrs::ui {
class UpDown;
}

namespace mrs::inversionui {

using mrs::ui::UpDown;

// What the program keeps between two openings of the dialog: the notch band (it is not
// stored in the parameter file) and the folders of the last files chosen with "Browse".
struct InversionSession {
    double notchBandHz = 3.0;
    // "Appraise (N runs)": whether the inversion is appraised after the run, and N. Kept
    // for the session only; the parameter file stays as it is.
    bool appraise = false;
    int appraiseRuns = 100;
    std::string matrixFolder;  // empty: not chosen yet in this session
    std::string dataFolder;
};

class TRunInv : public QDialog {
    Q_OBJECT
public:
    // session: read when the dialog opens, updated by "Browse" and "Run".
    // showHelp: the "Help" button of the "Could not open file" window.
    TRunInv(InversionSession& session, QWidget* parent = nullptr,
            std::function<void()> showHelp = {});

    // Set by "Run" (the parameters were taken and saved); "Cancel" leaves it unset.
    bool runFlag() const { return runFlag_; }
    // The parameters as loaded, then as "Run" took them.
    const inversion::RunParameters& parameters() const { return parameters_; }
    // The values "Run" changed to keep them within their limits, one line each.
    const std::vector<std::string>& limitNotes() const { return limitNotes_; }
    // The runs of the appraisal that follows the inversion; 0 when "Appraise" is unchecked.
    int appraiseRuns() const { return appraiseRuns_; }
    // Where the parameter file is read from and written to.
    const std::string& parameterFile() const { return parameterFile_; }

    // Handlers of the controls.
    void BOKClick();
    void BCancelClick();
    void BMatrBrowseClick();
    void BDataBrowseClick();
    void BViewClick();
    void CBRecordClick();
    void CBBandClick();
    void CBTimeConstClick();
    void CBLayersClick();
    void CBRegularClick();
    void CBT1regClick();
    void CBCpermClick();
    void CBNotchClick();
    void CBAppraiseClick();

    // The controls, named as their object names.
    QLineEdit* EMatr = nullptr;
    QPushButton* BMatrBrowse = nullptr;
    QLineEdit* EData = nullptr;
    QPushButton* BDataBrowse = nullptr;
    QRadioButton* RBVmatrix = nullptr;
    QRadioButton* RBVdata = nullptr;
    QRadioButton* RBVblist = nullptr;
    QPushButton* BView = nullptr;

    QCheckBox* CBRecord = nullptr;
    QLineEdit* ERecord = nullptr;
    UpDown* UpDownRecord = nullptr;
    QRadioButton* RBBandF = nullptr;
    QRadioButton* RBMovW = nullptr;
    QCheckBox* CBBand = nullptr;
    QLineEdit* EBand = nullptr;
    UpDown* UpDownBand = nullptr;
    QCheckBox* CBTimeConst = nullptr;
    QLineEdit* ETimeConst = nullptr;
    UpDown* UpDownTimeConst = nullptr;

    QCheckBox* CBNotch = nullptr;
    QRadioButton* RB50 = nullptr;
    QRadioButton* RB60 = nullptr;
    QRadioButton* RBWb = nullptr;
    QRadioButton* RBNb = nullptr;
    QLineEdit* ENBand = nullptr;

    QCheckBox* CBLayers = nullptr;
    QLineEdit* ELayers = nullptr;
    UpDown* UpDownLayers = nullptr;
    QCheckBox* CBRegular = nullptr;
    QLineEdit* ERegular = nullptr;
    QCheckBox* CBT1reg = nullptr;
    QLineEdit* ET1reg = nullptr;
    QCheckBox* CBCperm = nullptr;
    QLineEdit* ECpx = nullptr;
    QCheckBox* CBAppraise = nullptr;      // "Appraise (N runs)"
    QSpinBox* SEAppraiseRuns = nullptr;   // N

    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    QWidget* buildFilePanel();
    QWidget* buildProcessingPanel();
    QWidget* buildNotchPanel();
    QWidget* buildInversionPanel();
    QWidget* buildButtons();
    void connectControls();

    void showParameters();
    void showViewCaption();
    void showNotchControls();
    // Shows text in an edit that holds an automatic value (grey, read-only) or an editable
    // one (white).
    static void showValue(QLineEdit* edit, const QString& text, bool automatic);
    // A check box that switched its edit between automatic and editable: when it became
    // unchecked, its arrow control is enabled and follows the edit's text.
    void switchEdit(QCheckBox* box, QLineEdit* edit, UpDown* arrows, const QString& automaticText,
                    const QString& editableText);
    bool takeControls(inversion::RunParameters& p);  // false: a conversion error was shown
    void browse(QLineEdit* edit, std::string& sessionFolder, const std::string& loadedPath,
                const char* filter);

    InversionSession& session_;
    std::function<void()> showHelp_;
    std::string parameterFile_;
    inversion::RunParameters parameters_;
    inversion::RunParameters loaded_;
    std::vector<std::string> limitNotes_;
    bool runFlag_ = false;
    int appraiseRuns_ = 0;
};

}  // namespace mrs::inversionui
