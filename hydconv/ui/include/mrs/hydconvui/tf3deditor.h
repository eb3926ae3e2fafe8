// TF3DEditor ("3-D editor"): the time step of the time-depth views, the axis ranges and colour
// scale of the view chosen with RBHYD, RBBrv or RBDif, the colour legend and the two misfits.
// "Set" checks the fields and stores them in the configuration; the owner then applies them.
#pragma once

#include <QWidget>

#include "mrs/hydconv/converter_settings.h"
#include "mrs/hydconvui/time_depth.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mrs::hyd::ui {

class TF3DEditor : public QWidget {
    Q_OBJECT
public:
    // settings: the converter's configuration, which holds the stored values of every view.
    explicit TF3DEditor(ConverterSettings& settings, QWidget* parent = nullptr);

    view::ViewKind selectedView() const;
    void selectView(view::ViewKind kind);
    // The legend labels of a scale.
    void showScale(double lo, double hi);
    void showMisfits(double rmsDifference, double rmsVolumeMm);
    // The note of a raised time step beside the field (hidden when empty).
    void showStepNote(const std::string& note);
    // The value of "Time step: " as typed (strictly converted); false after the conversion
    // error has been shown.
    bool timeStep(double& step);

    void BSetClick();
    void RBClick(view::ViewKind kind);

    QLineEdit* ETimeStep = nullptr;
    QLabel* LStepNote = nullptr;
    QLineEdit* ETimeMin = nullptr;
    QLineEdit* ETimeMax = nullptr;
    QLineEdit* EDepthMin = nullptr;
    QLineEdit* EDepthMax = nullptr;
    QLineEdit* ETetaMin = nullptr;
    QLineEdit* ETetaMax = nullptr;
    QRadioButton* RBHYD = nullptr;
    QRadioButton* RBBrv = nullptr;
    QRadioButton* RBDif = nullptr;
    QPushButton* BSet = nullptr;
    QLabel* Lmin = nullptr;
    QLabel* LHalf = nullptr;
    QLabel* LMax = nullptr;
    QLineEdit* ERMSE_3D = nullptr;
    QLineEdit* E_RMSEV = nullptr;

signals:
    // "Set" accepted the fields of this view (stored in the configuration).
    void rangesSet(mrs::hyd::view::ViewKind kind);

private:
    void showStored(view::ViewKind kind);
    ConverterSettings& settings_;
};

}  // namespace mrs::hyd::ui
