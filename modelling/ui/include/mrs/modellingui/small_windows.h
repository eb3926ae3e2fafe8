// The small modal windows of mrsmodel: the loop-check warning TFAntWrong, TFNoMatrix (one
// line: what has not been loaded), TFOpFile (a file that could not be opened) and the timed
// start and exit windows TFStart and TFExit.
#pragma once

#include <string>

#include <QDialog>

#include "mrs/ui/message_window.h"

class QLabel;
class QPushButton;

namespace mrs::modelling::ui {

// "Check loop": the loop of the data set is not the loop of the matrix. "OK" closes.
class TFAntWrong : public QDialog {
    Q_OBJECT
public:
    explicit TFAntWrong(QWidget* parent = nullptr);
    static void showWarning(QWidget* parent);

    QLabel* LText1 = nullptr;  // "WARNING!"
    QLabel* LText2 = nullptr;
    QLabel* LText3 = nullptr;
    QPushButton* BOK = nullptr;
};

// A missing matrix or data set: "Matrix has not been loaded", "Data have no been loaded".
class TFNoMatrix : public mrs::ui::MessageWindow {
    Q_OBJECT
public:
    TFNoMatrix(QWidget* parent, const QString& message);
    static void showMessage(QWidget* parent, const std::string& message);
};

// "Could not Open File" with the path in question.
class TFOpFile : public mrs::ui::MessageWindow {
    Q_OBJECT
public:
    TFOpFile(QWidget* parent, const QString& path);
    static void showFile(QWidget* parent, const std::string& path);
};

// TFReplaceSet ("WARNING"): the question before "Make" replaces a data set that is there:
// its base path (EFileName), what it holds (LMessage: "Data set exists (N records). Replace
// it?"), "Replace" (yes) and "Cancel" (no; also any other way of closing).
class TFReplaceSet : public QDialog {
    Q_OBJECT
public:
    TFReplaceSet(QWidget* parent, const QString& basePath, int records);
    static bool askReplace(QWidget* parent, const std::string& basePath, int records);

    QLineEdit* EFileName = nullptr;
    QLabel* LMessage = nullptr;
    QPushButton* BReplace = nullptr;
    QPushButton* BCancel = nullptr;
};

// A notice of several lines ("Notch filter": the power-line harmonic the notch treats near
// the signal), shown whole in the label LNotice, which wraps; "OK" closes.
class TFNotice : public QDialog {
    Q_OBJECT
public:
    TFNotice(QWidget* parent, const QString& caption, const QString& text);
    static void showNotice(QWidget* parent, const QString& caption, const std::string& text);

    QLabel* LNotice = nullptr;
    QPushButton* BOK = nullptr;
};

// The start window ("MRS forward modeling") and the exit window ("Quit "), shown modally
// for the given time.
void showStartWindow(QWidget* parent, int milliseconds);
void showExitWindow(QWidget* parent, int milliseconds);

}  // namespace mrs::modelling::ui
