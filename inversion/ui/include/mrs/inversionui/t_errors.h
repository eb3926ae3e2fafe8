// TErrors: the error window of a failed inversion run ("Error message"): the message of the
// run's error code in its label, the reason the run gave as the label's hint; "OK" closes.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace mrs::inversionui {

class TErrors : public QDialog {
    Q_OBJECT
public:
    TErrors(QWidget* parent, int errorCode, const QString& detail = {});

    static void showCode(QWidget* parent, int errorCode, const QString& detail = {});

    QLabel* LMessage = nullptr;
    QPushButton* BOK = nullptr;
};

}  // namespace mrs::inversionui
