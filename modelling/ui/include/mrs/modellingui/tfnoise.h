// TFNoise: the noise dialog of "Make" ("Add Noise"): uniform random noise, a hand-made
// signal in place of the model, the power-line notch, and noise from recorded files (a group
// kept hidden: those settings come from a model file).
#pragma once

#include "mrs/modelling/synthesis.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mrs::modelling::ui {

class TFNoise : public QDialog {
    Q_OBJECT
public:
    // larmorHz: the matrix's frequency, which "OK" stores as the signal frequency.
    TFNoise(const NoiseSettings& settings, double larmorHz, QWidget* parent = nullptr);

    // The settings as "OK" stored them (as given until then).
    const NoiseSettings& settings() const { return settings_; }

    void CBRandClick();
    void CBSignalClick();
    void CBNotchClick();
    void CBFileClick();
    void BBrowseClick();
    void BOKClick();

    QCheckBox* CBRand = nullptr;
    QLineEdit* ERand = nullptr;
    QCheckBox* CBSignal = nullptr;
    QLineEdit* EAmpl = nullptr;
    QLineEdit* ET = nullptr;
    QLineEdit* EPh = nullptr;
    QLineEdit* EFr = nullptr;
    QCheckBox* CBNotch = nullptr;
    QRadioButton* RB50 = nullptr;
    QRadioButton* RB60 = nullptr;
    QGroupBox* GBFile = nullptr;
    QCheckBox* CBFile = nullptr;
    QLineEdit* EName = nullptr;
    QPushButton* BBrowse = nullptr;
    QLineEdit* EAtten = nullptr;
    QLineEdit* EFNum = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    void showSettings();
    static void setEditable(QLineEdit* edit, bool editable);

    NoiseSettings settings_;
    double larmorHz_;
};

}  // namespace mrs::modelling::ui
