// TFFreaqShift: the frequency-shift dialog ("Larmor frequency shift"): a table of signal
// frequencies measured at a few pulse moments, and its chart.
#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "mrs/kernel/frequency_shift.h"
#include "mrs/kernel/kernel_job.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mrs::ui {
class UpDown;
}

namespace mrs::ui {
class Chart;
}

namespace mrs::kernel::ui {

using mrs::ui::UpDown;

class TFFreaqShift : public QDialog {
    Q_OBJECT
public:
    // larmorText, qmaxText: the main window's edit texts of the Larmor frequency and the
    // maximum pulse moment, read for drawing.
    TFFreaqShift(const FrequencyShiftTable& table, const QString& larmorText,
                 const QString& qmaxText, QWidget* parent = nullptr);

    void BDrawClick();
    void BScaleClick();
    void BOKClick();
    void UDLNumberClick(int position);

    const FrequencyShiftTable& table() const { return table_; }
    // True once the opening step (50 ms after showing) has filled the grid.
    bool initialised() const { return initialised_; }

    QTableWidget* SGData = nullptr;
    QLineEdit* ELNumber = nullptr;
    UpDown* UDLNumber = nullptr;
    mrs::ui::Chart* ChGFreq = nullptr;
    QPushButton* BDraw = nullptr;
    QPushButton* BScale = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShowTimer();
    std::vector<ShiftRow> rowsFromGrid() const;
    void showRows(const std::vector<ShiftRow>& rows);
    void setRowCount(int rows);
    bool sortRows();  // sorts the grid; false (box shown) on a cell that is not a number

    FrequencyShiftTable table_;
    QString larmorText_;
    QString qmaxText_;
    bool opened_ = false;
    bool initialised_ = false;
};

}  // namespace mrs::kernel::ui
