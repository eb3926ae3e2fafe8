#include "mrs/kernelui/tffreaqshift.h"

#include "widget_names.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/text_reader.h"
#include "mrs/text_format.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/font_fit.h"
#include "mrs/kernelui/shift_curve.h"
#include "mrs/ui/up_down.h"

namespace mrs::kernel::ui {
namespace {

constexpr int kRowHeight = 22;
constexpr int kMaxRows = FrequencyShiftTable::MaxZones + 1;

}  // namespace

TFFreaqShift::TFFreaqShift(const FrequencyShiftTable& table, const QString& larmorText,
                           const QString& qmaxText, QWidget* parent)
    : OpeningDialog(parent), table_(table), larmorText_(larmorText), qmaxText_(qmaxText) {
    setObjectName(QStringLiteral("TFFreaqShift"));
    setWindowTitle(QStringLiteral("Larmor frequency shift"));
    setModal(true);

    SGData = named(new QTableWidget(1, 2, this), "SGData");
    SGData->setHorizontalHeaderLabels(
        {QStringLiteral("Pulse\n(A-ms)"), QStringLiteral("Signal freq.\n(Hz)")});
    SGData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGData->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Pulse moments up to Qmax (1000000 A-ms) and frequencies typed with two decimals; the
    // row labels up to "10" from the start, so that no column moves when rows are added.
    mrs::ui::fitRows(SGData, kRowHeight);
    mrs::ui::fitColumn(SGData, 0, {QStringLiteral("1000000.0")}, 85);
    mrs::ui::fitColumn(SGData, 1, {QStringLiteral("0000.00")}, 85);
    mrs::ui::fitRowHeader(SGData, 0, kMaxRows);
    SGData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mrs::ui::fitGridSize(SGData, kMaxRows);

    ELNumber = named(new QLineEdit(this), "ELNumber");
    ELNumber->setReadOnly(true);
    mrs::ui::fitWidth(ELNumber, {QString::number(FrequencyShiftTable::MaxZones)}, 40);
    ELNumber->setAlignment(Qt::AlignRight);
    UDLNumber = named(new UpDown(0, FrequencyShiftTable::MaxZones, 0, this), "UDLNumber");
    connect(UDLNumber, &UpDown::positionChanged, this, &TFFreaqShift::UDLNumberClick);

    ChGFreq = named(new mrs::ui::Chart(this), "ChGFreq");
    ChGFreq->setTitle(QStringLiteral("Larmor frequency shift"));
    ChGFreq->setAxisTitles(QStringLiteral("Pulse moment (A-ms)"), QStringLiteral("Frequency (Hz)"));
    ChGFreq->setMinimumSize(mrs::ui::scaledPx(ChGFreq, 420), mrs::ui::scaledPx(ChGFreq, 340));

    BDraw = named(new QPushButton(QStringLiteral("Draw"), this), "BDraw");
    BScale = named(new QPushButton(QStringLiteral("Scale auto"), this), "BScale");
    BOK = named(new QPushButton(QStringLiteral("OK"), this), "BOK");
    BCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "BCancel");
    for (QPushButton* b : {BDraw, BScale, BOK, BCancel}) b->setAutoDefault(false);
    connect(BDraw, &QPushButton::clicked, this, &TFFreaqShift::BDrawClick);
    connect(BScale, &QPushButton::clicked, this, &TFFreaqShift::BScaleClick);
    connect(BOK, &QPushButton::clicked, this, &TFFreaqShift::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* zones = new QHBoxLayout;
    zones->addWidget(new QLabel(QStringLiteral("Zones"), this));
    zones->addWidget(ELNumber);
    zones->addWidget(UDLNumber);
    zones->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(SGData);
    left->addLayout(zones);
    left->addStretch();
    auto* chartButtons = new QHBoxLayout;
    chartButtons->addWidget(BDraw);
    chartButtons->addWidget(BScale);
    chartButtons->addStretch();
    chartButtons->addWidget(BOK);
    chartButtons->addWidget(BCancel);
    auto* right = new QVBoxLayout;
    right->addWidget(ChGFreq, 1);
    right->addLayout(chartButtons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setRowCount(1);
}

// Opening: the table's rows into the grid (n + 1 rows, "0.0" everywhere when the option is
// off); the chart starts empty.
void TFFreaqShift::FormShowTimer() {
    int zones = truncToInt(table_[0]);
    if (zones < 0 || zones > FrequencyShiftTable::MaxZones) zones = 0;
    std::vector<ShiftRow> rows(static_cast<std::size_t>(zones + 1), ShiftRow{"0.0", "0.0"});
    if (zones != 0) {
        for (int k = 0; k <= zones; ++k) {
            rows[static_cast<std::size_t>(k)] = {
                formatFloat(table_[static_cast<std::size_t>(1 + 2 * k)], "0.0"),
                formatFloat(table_[static_cast<std::size_t>(2 + 2 * k)], "0.0")};
        }
    }
    showRows(rows);
    UDLNumber->setPosition(zones);
    ELNumber->setText(QString::number(zones));
    ChGFreq->removeAllSeries();
}

std::vector<ShiftRow> TFFreaqShift::rowsFromGrid() const {
    std::vector<ShiftRow> rows;
    for (int r = 0; r < SGData->rowCount(); ++r) {
        auto cell = [&](int c) {
            const QTableWidgetItem* item = SGData->item(r, c);
            return item ? item->text().toStdString() : std::string();
        };
        rows.push_back({cell(0), cell(1)});
    }
    return rows;
}

void TFFreaqShift::showRows(const std::vector<ShiftRow>& rows) {
    SGData->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ShiftRow& row = rows[static_cast<std::size_t>(r)];
        const std::string* cells[2] = {&row.pulseMoment, &row.frequency};
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* item = SGData->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                SGData->setItem(r, c, item);
            }
            item->setText(q(*cells[c]));
        }
    }
}

void TFFreaqShift::setRowCount(int count) {
    std::vector<ShiftRow> rows = rowsFromGrid();
    rows.resize(static_cast<std::size_t>(std::clamp(count, 1, kMaxRows)), ShiftRow{"0.0", "0.0"});
    showRows(rows);
}

void TFFreaqShift::UDLNumberClick(int position) {
    ELNumber->setText(QString::number(position));
    setRowCount(position + 1);
}

bool TFFreaqShift::sortRows() {
    if (UDLNumber->position() == 0) return true;
    std::vector<ShiftRow> rows = rowsFromGrid();
    if (std::optional<std::string> failure = sortShiftRows(rows)) {
        mrs::ui::ConversionError::show(this, *failure);
        return false;
    }
    showRows(rows);
    return true;
}

void TFFreaqShift::BOKClick() {
    const int zones = UDLNumber->position();
    FrequencyShiftTable stored;
    stored[0] = zones;
    if (zones != 0) {
        if (!sortRows()) return;
        const std::vector<ShiftRow> rows = rowsFromGrid();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::optional<double> qAms = editTextToFloat(rows[k].pulseMoment);
            const std::optional<double> fHz = editTextToFloat(rows[k].frequency);
            if (!qAms || !fHz) {
                mrs::ui::ConversionError::show(
                    this, notAValidFloatMessage(!qAms ? rows[k].pulseMoment : rows[k].frequency));
                return;
            }
            stored[1 + 2 * k] = *qAms;
            stored[2 + 2 * k] = *fHz;
        }
    }
    table_ = stored;
    accept();
}

void TFFreaqShift::BDrawClick() {
    if (SGData->rowCount() < 2) return;
    if (!sortRows()) return;
    const std::optional<double> larmor = editTextToFloat(larmorText_.toStdString());
    const std::optional<double> qmax = editTextToFloat(qmaxText_.toStdString());
    if (!larmor || !qmax) {
        mrs::ui::ConversionError::show(
            this, notAValidFloatMessage((!larmor ? larmorText_ : qmaxText_).toStdString()));
        return;
    }
    std::vector<CurvePoint> points;
    for (const ShiftRow& r : rowsFromGrid()) {
        const std::optional<double> qAms = editTextToFloat(r.pulseMoment);
        const std::optional<double> fHz = editTextToFloat(r.frequency);
        if (!qAms || !fHz) {
            mrs::ui::ConversionError::show(this, notAValidFloatMessage(!qAms ? r.pulseMoment : r.frequency));
            return;
        }
        points.push_back({*qAms, *fHz});
    }
    const ShiftCurves curves = shiftCurves(points, *larmor, *qmax);
    using mrs::ui::Chart;
    ChGFreq->removeAllSeries();
    const int measured = ChGFreq->addSeries(Chart::SeriesKind::Line, Qt::black, Chart::Marker::Star, 9);
    for (const CurvePoint& p : curves.measured) ChGFreq->addPoint(measured, p.pulseMomentAms, p.frequencyHz);
    const int carried = ChGFreq->addSeries(Chart::SeriesKind::Line, Qt::black);
    ChGFreq->addPoint(carried, curves.measured.back().pulseMomentAms, curves.measured.back().frequencyHz);
    ChGFreq->addPoint(carried, curves.measuredEnd.pulseMomentAms, curves.measuredEnd.frequencyHz);
    const int reference = ChGFreq->addSeries(Chart::SeriesKind::Line, Qt::red);
    for (const CurvePoint& p : curves.larmor) ChGFreq->addPoint(reference, p.pulseMomentAms, p.frequencyHz);
    ChGFreq->setAutomaticAxes();
}

void TFFreaqShift::BScaleClick() { ChGFreq->scaleAuto(); }

}  // namespace mrs::kernel::ui
