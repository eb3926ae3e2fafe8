// The small modal windows of the converter: "Error" (the text in a label), "Could not Open
// File" (a path in a read-only field), "Warning" (a read-only field with "OK" and "Cancel";
// the confirmations of the exports are asked with it) and "Add Noise" (the noise amplitude of
// the synthetic soundings).
#pragma once

#include <string>

#include <QDialog>

#include "mrs/ui/message_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace mrs::hyd::ui {

class TFHydError : public QDialog {
    Q_OBJECT
public:
    TFHydError(QWidget* parent, const QString& text);
    static void showMessage(QWidget* parent, const std::string& text);

    QLabel* LMessage = nullptr;
    QPushButton* BOK = nullptr;
};

class TFHydOpenFile : public mrs::ui::MessageWindow {
    Q_OBJECT
public:
    TFHydOpenFile(QWidget* parent, const QString& path);
    static void showPath(QWidget* parent, const std::string& path, const std::string& detail = {});
};

class TFHydWarning : public QDialog {
    Q_OBJECT
public:
    TFHydWarning(QWidget* parent, const QString& text);
    // True when the user answered "OK"; "Cancel" and closing the window answer no.
    static bool ask(QWidget* parent, const std::string& text, const std::string& detail = {});
    bool cancelled() const { return cancelled_; }

    QLineEdit* EMessage = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    bool cancelled_ = true;
};

// "Add Noise": the amplitude in nV; "OK" accepts the typed value, "Cancel" keeps the previous.
class TFAddNoise : public QDialog {
    Q_OBJECT
public:
    TFAddNoise(QWidget* parent, double amplitudeNv);
    double amplitudeNv() const { return amplitude_; }
    void BOKClick();

    QLineEdit* ENoise = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    double amplitude_;
};

}  // namespace mrs::hyd::ui
