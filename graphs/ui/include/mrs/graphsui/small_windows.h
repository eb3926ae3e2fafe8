// The small modal windows of mrsinv's main window: the error form of the loaders, the print
// error, the print options, the start and exit windows and the help notice.
#pragma once

#include <QDialog>

#include "mrs/ui/message_window.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace mrs::graphsui {

// TFErrorMessage: "Error message", "Could not open QUARN data files", "OK".
class TFErrorMessage : public mrs::ui::MessageWindow {
    Q_OBJECT
public:
    explicit TFErrorMessage(QWidget* parent);
    static void showModal(QWidget* parent);
};

// TFNoPrint: "Error message", "ERROR:   Could not write to printer", "OK" (BOKpr).
class TFNoPrint : public mrs::ui::MessageWindow {
    Q_OBJECT
public:
    explicit TFNoPrint(QWidget* parent);
    static void showModal(QWidget* parent);
};

// TFConfImpr: the print options. It starts from the print flags of the inversion parameter
// file and writes them back there on "OK".
class TFConfImpr : public QDialog {
    Q_OBJECT
public:
    explicit TFConfImpr(QWidget* parent);

    void BOKClick();

    QCheckBox* CBPrHead = nullptr;
    QRadioButton* RBFit = nullptr;
    QRadioButton* RBKeep = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
};

// The timed windows; a time of 0 shows nothing (tests).
void showStartWindow(int milliseconds);  // TFStart
void showExitWindow(int milliseconds);   // TFExit
void showHelpWindow(QWidget* parent, int milliseconds = 2000);  // TFhelp3

}  // namespace mrs::graphsui
