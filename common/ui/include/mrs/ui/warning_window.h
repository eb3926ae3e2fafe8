// TFWarning: the overwrite question ("WARNING"): the file name, "File exists. Overwrite?",
// and the answers "Overwrite" (yes) and "Cancel" (no). Every window starts with "no", so
// closing it any other way answers no.
#pragma once

#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mrs::ui {

class TFWarning : public QDialog {
    Q_OBJECT
public:
    TFWarning(QWidget* parent, const QString& fileName);

    bool overwrite() const { return overwrite_; }

    // Asks modally; true when the user answered "Overwrite".
    static bool askOverwrite(QWidget* parent, const std::string& fileName);

    QLineEdit* EFileName = nullptr;
    QLineEdit* EMessage = nullptr;
    QPushButton* BOverwrite = nullptr;
    QPushButton* BCancel = nullptr;

private:
    bool overwrite_ = false;
};

}  // namespace mrs::ui
