// TFRunNotes ("Inversion notes"): what a run changed or could not do without stopping (values
// held within their limits, records skipped, result files that could not be written), one
// line each in a list; "OK" closes.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace mrs::inversionui {

class TFRunNotes : public QDialog {
    Q_OBJECT
public:
    TFRunNotes(QWidget* parent, const QStringList& lines);

    static void showLines(QWidget* parent, const QStringList& lines);

    QListWidget* LBNotes = nullptr;
    QPushButton* BOK = nullptr;
};

}  // namespace mrs::inversionui
