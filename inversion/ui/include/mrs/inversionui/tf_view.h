// TFView ("View"): one list and "OK". It lists the summary of a kernel matrix, the lines of
// a data file, or the blacklist B.qbl, in which a double click turns a record "good" or
// "bad " and "OK" writes the list back.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace mrs::inversionui {

class TFView : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Matrix, Data, Blacklist };

    TFView(QWidget* parent, Mode mode, const std::string& path);

    Mode mode() const { return mode_; }
    // The lines as the list shows them.
    std::vector<std::string> lines() const;

    void ListBox1DblClick(QListWidgetItem* item);
    void BOKClick();

    QListWidget* ListBox1 = nullptr;
    QPushButton* BOK = nullptr;

private:
    Mode mode_;
    std::string path_;
    bool fileRead_ = false;  // a blacklist that could not be read is never written over
};

}  // namespace mrs::inversionui
