// TView: the "Info" window of mrsmodel, a list of text lines (the summary of the matrix or
// the report of the data set) and "OK".
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QListWidget;
class QPushButton;

namespace mrs::modelling::ui {

class TView : public QDialog {
    Q_OBJECT
public:
    TView(QWidget* parent, const QString& caption, const QString& hint,
          const std::vector<std::string>& lines);

    QListWidget* LBView = nullptr;
    QPushButton* BOK = nullptr;
};

// The lines of a text file without their line ends; none when it cannot be read.
std::vector<std::string> textFileLines(const std::string& path);

}  // namespace mrs::modelling::ui
