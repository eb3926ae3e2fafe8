// TErrors: the error window of a failed inversion run ("Error message"): the message of the
// run's error code in its label and below it, in LDetail, the reason the run gave (as
// `mrs invert` prints it; hidden when there is none); "OK" closes.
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
    QLabel* LDetail = nullptr;
    QPushButton* BOK = nullptr;
};

}  // namespace mrs::inversionui
