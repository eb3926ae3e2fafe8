// TFFreaqShift: the frequency-shift dialog ("Larmor frequency shift"): a table of signal
// frequencies measured at a few pulse moments, and its chart.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "mrs/kernel/frequency_shift.h"
#include "mrs/kernel/kernel_job.h"
#include "mrs/kernelui/window_parts.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mrs::kernel::ui {

class TFFreaqShift : public OpeningDialog {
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

    QTableWidget* SGData = nullptr;
    QLineEdit* ELNumber = nullptr;
    UpDown* UDLNumber = nullptr;
    mrs::ui::Chart* ChGFreq = nullptr;
    QPushButton* BDraw = nullptr;
    QPushButton* BScale = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

private:
    void openingStep() override { FormShowTimer(); }
    void FormShowTimer();
    std::vector<ShiftRow> rowsFromGrid() const;
    void showRows(const std::vector<ShiftRow>& rows);
    void setRowCount(int rows);
    bool sortRows();  // sorts the grid; false (box shown) on a cell that is not a number

    FrequencyShiftTable table_;
    QString larmorText_;
    QString qmaxText_;
};

}  // namespace mrs::kernel::ui
