// TFUAxes: "Users Axes", where the user types the limits of the current graph. It works on
// four exchange values (xmin, xmax, ymin, ymax) that the control bar hands in and takes back.
#pragma once

#include <array>

#include <QDialog>

#include "mrs/graphs/graph_controls.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mrs::ui {
class UpDown;
}

namespace mrs::graphsui {

using mrs::ui::UpDown;

class TFUAxes : public QDialog {
    Q_OBJECT
public:
    TFUAxes(const mrs::graphs::AxesValues& exchange, QWidget* parent = nullptr);

    // The exchange values: the accepted input after "OK", else as handed in.
    const mrs::graphs::AxesValues& exchange() const { return exchange_; }

    void FormActivate();
    void BNA_okClick();
    void UpDownClick(int index, int position);

    QLineEdit* ENA_minX = nullptr;
    QLineEdit* ENA_maxX = nullptr;
    QLineEdit* ENA_minY = nullptr;
    QLineEdit* ENA_maxY = nullptr;
    UpDown* UpDownX_min = nullptr;
    UpDown* UpDownX_max = nullptr;
    UpDown* UpDownY_min = nullptr;
    UpDown* UpDownY_max = nullptr;
    QPlainTextEdit* MNA_Memo = nullptr;
    QPushButton* BNA_ok = nullptr;
    QPushButton* BNA_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    double& value(int index);
    QLineEdit* edit(int index) const;
    UpDown* upDown(int index) const;

    mrs::graphs::AxesValues exchange_;
    std::array<double, 4> steps_{1, 1, 1, 1};
};

}  // namespace mrs::graphsui
