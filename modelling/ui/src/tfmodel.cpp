#include "mrs/modellingui/tfmodel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/file_io.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/modellingui/small_windows.h"
#include "mrs/modellingui/tfnoise.h"
#include "mrs/modellingui/tview.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/ui/window_place.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/picture_print.h"
#include "mrs/ui/picture_save.h"

namespace mrs::modelling::ui {
namespace {

constexpr const char* kMatrixFilter = "QUARN matrix files(*.mrm;*.mat)|*.mrm;*.mat|All files(*.*)|*.*";
constexpr const char* kDataFilter = "QUARN data files (*.qov)|*.qov|All files(*.*)|*.*";
constexpr const char* kModelFilter = "QUARNModel(*.mod)|*.mod|All files(*.*)|*.*";
constexpr const char* kNoMatrixForStep = "Matrix has no been loaded";
constexpr const char* kNoData = "Data have no been loaded";
constexpr const char* kNotchNoticePrefix = "notch:";
constexpr int kModelColumns = 7;  // the row number and the six values
constexpr int kVisibleModelRows = 8;

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget* grid, int row, int column, const QString& text, bool editable = true) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!editable) {
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setBackground(grid->palette().window());
        }
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

void fitGrid(QTableWidget* grid, const QStringList& widest, int minimumPx, int visibleRows) {
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c) width += mrs::ui::fitColumn(grid, c, widest, minimumPx);
    const int rowHeight = mrs::ui::fitRows(grid, 20);
    const int scrollBar = visibleRows > 1 ? grid->verticalScrollBar()->sizeHint().width() : 0;
    grid->setFixedWidth(width + scrollBar);
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() + visibleRows * rowHeight +
                         2 * grid->frameWidth());
}

}  // namespace

TFModel::TFModel(ModelWindowOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("TFModel"));
    setWindowTitle(QStringLiteral("MRS forward modeling  for QUARN system"));
    repeatTimer_ = new QTimer(this);
    repeatTimer_->setObjectName(QStringLiteral("RepeatTimer"));
    connect(repeatTimer_, &QTimer::timeout, this, &TFModel::RepeatTimerTimer);

    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(buildModelPanel());
    left->addWidget(buildFilePanel());
    left->addStretch();
    columns->addLayout(left);
    columns->addWidget(buildChartPanel(), 1);
    startUp();
}

QWidget* TFModel::buildModelPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Model"), this), "GBModel");
    auto* layout = new QVBoxLayout(box);
    SGmod = named(new QTableWidget(1, kModelColumns, box), "SGmod");
    SGmod->setHorizontalHeaderLabels({QString(), QStringLiteral("Top"), QStringLiteral("Bot"),
                                      QStringLiteral("w(%)"), QStringLiteral("T2*"),
                                      QStringLiteral("DF"), QStringLiteral("T1")});
    SGmod->verticalHeader()->hide();
    SGmod->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGmod->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGmod->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SGmod->setSelectionMode(QAbstractItemView::SingleSelection);
    // A key press makes a cell editable; a double click recomputes the curves.
    SGmod->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    SGmod->setContextMenuPolicy(Qt::PreventContextMenu);
    SGmod->viewport()->installEventFilter(this);
    fitGrid(SGmod, {QStringLiteral("-0000.00"), QStringLiteral("99")}, 48, kVisibleModelRows);
    mrs::ui::fitColumn(SGmod, 0, {QStringLiteral("99")}, 24);
    connect(SGmod, &QTableWidget::cellDoubleClicked, this, [this] { SGmodDblClick(); });
    layout->addWidget(SGmod);

    auto* edit = new QHBoxLayout;
    BAdd = named(new QPushButton(QStringLiteral("Add"), box), "BAdd");
    BDelete = named(new QPushButton(QStringLiteral("Delete"), box), "BDelete");
    BClear = named(new QPushButton(QStringLiteral("Clear"), box), "BClear");
    BPlus = named(new QPushButton(QStringLiteral("+"), box), "BPlus");
    BMinus = named(new QPushButton(QStringLiteral("-"), box), "BMinus");
    for (QPushButton* b : {BPlus, BMinus}) {
        b->setToolTip(QStringLiteral("Change the selected cell by one step; hold a mouse button on a "
                                     "cell to repeat (left +, right -)"));
        mrs::ui::fitWidth(b, {b->text()}, 32);
    }
    for (QPushButton* b : {BAdd, BDelete, BClear, BPlus, BMinus}) edit->addWidget(b);
    edit->addStretch();
    connect(BAdd, &QPushButton::clicked, this, &TFModel::BAddClick);
    connect(BDelete, &QPushButton::clicked, this, &TFModel::BDeleteClick);
    connect(BClear, &QPushButton::clicked, this, &TFModel::BClearClick);
    connect(BPlus, &QPushButton::clicked, this, &TFModel::BPlusClick);
    connect(BMinus, &QPushButton::clicked, this, &TFModel::BMinusClick);
    layout->addLayout(edit);

    SGTiming = named(new QTableWidget(1, 8, box), "SGTiming");
    SGTiming->setHorizontalHeaderLabels({QStringLiteral("N"), QStringLiteral("P1"),
                                         QStringLiteral("FID1"), QStringLiteral("D1"),
                                         QStringLiteral("P2"), QStringLiteral("FID2"),
                                         QStringLiteral("D2"), QStringLiteral("SE")});
    SGTiming->verticalHeader()->hide();
    SGTiming->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGTiming->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGTiming->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitGrid(SGTiming, {QStringLiteral("00000")}, 40, 1);
    layout->addWidget(new QLabel(QStringLiteral("Timing (ms)"), box));
    layout->addWidget(SGTiming);

    auto* pulses = new QGridLayout;
    EQ_values = named(new QLineEdit(box), "EQ_values");
    EQ_max = named(new QLineEdit(box), "EQ_max");
    EComm = named(new QLineEdit(box), "EComm");
    for (QLineEdit* e : {EQ_values, EQ_max}) e->setAlignment(Qt::AlignRight);
    mrs::ui::fitWidth(EQ_values, {QStringLiteral("000")}, 40);
    mrs::ui::fitWidth(EQ_max, {QStringLiteral("000000.0")}, 70);
    EQ_values->setToolTip(QStringLiteral("number of pulse moments (4..40)"));
    EQ_max->setToolTip(QStringLiteral("maximal pulse moment (A-ms)"));
    pulses->addWidget(new QLabel(QStringLiteral("Number of pulses"), box), 0, 0);
    pulses->addWidget(EQ_values, 0, 1);
    pulses->addWidget(new QLabel(QStringLiteral("Qmax (A-ms)"), box), 0, 2);
    pulses->addWidget(EQ_max, 0, 3);
    pulses->addWidget(new QLabel(QStringLiteral("Comment"), box), 1, 0);
    pulses->addWidget(EComm, 1, 1, 1, 3);
    pulses->setColumnStretch(4, 1);
    layout->addLayout(pulses);
    return box;
}

QWidget* TFModel::buildFilePanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Files"), this), "GBFiles");
    auto* grid = new QGridLayout(box);
    Bflmatr = named(new QPushButton(QStringLiteral("Load"), box), "Bflmatr");
    Eflmatr = named(new QLineEdit(box), "Eflmatr");
    BData = named(new QPushButton(QStringLiteral("Load"), box), "BData");
    EData = named(new QLineEdit(box), "EData");
    for (QLineEdit* e : {Eflmatr, EData}) e->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Matrix"), box), 0, 0);
    grid->addWidget(Bflmatr, 0, 1);
    grid->addWidget(Eflmatr, 0, 2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Data"), box), 1, 0);
    grid->addWidget(BData, 1, 1);
    grid->addWidget(EData, 1, 2, 1, 3);
    CbData = named(new QCheckBox(QStringLiteral("Make the model in accordance with data"), box), "CbData");
    grid->addWidget(CbData, 2, 1, 1, 4);
    BViewMatrx = named(new QPushButton(QStringLiteral("Info"), box), "BViewMatrx");
    RBMatrix = named(new QRadioButton(QStringLiteral("Matrix"), box), "RBMatrix");
    RBData = named(new QRadioButton(QStringLiteral("Data"), box), "RBData");
    RBMatrix->setChecked(true);
    grid->addWidget(BViewMatrx, 3, 1);
    grid->addWidget(RBMatrix, 3, 2);
    grid->addWidget(RBData, 3, 3);
    grid->setColumnStretch(4, 1);

    auto* model = new QHBoxLayout;
    BLoad = named(new QPushButton(QStringLiteral("Load "), box), "BLoad");
    BLoad->setToolTip(QStringLiteral("load a model file"));
    BSave = named(new QPushButton(QStringLiteral("Make"), box), "BSave");
    BSave->setToolTip(QStringLiteral("save the model and write the synthetic data set"));
    CBNoise = named(new QCheckBox(QStringLiteral("Add Noise"), box), "CBNoise");
    BQuit = named(new QPushButton(QStringLiteral("Quit"), box), "BQuit");
    model->addWidget(BLoad);
    model->addWidget(BSave);
    model->addWidget(CBNoise);
    model->addStretch();
    model->addWidget(BQuit);
    grid->addWidget(new QLabel(QStringLiteral("Model"), box), 4, 0);
    grid->addLayout(model, 4, 1, 1, 4);

    for (QPushButton* b : {Bflmatr, BData, BViewMatrx, BLoad, BSave, BQuit}) mrs::ui::fitWidth(b, {b->text()}, 64);
    // Room for a path of some 40 characters; a longer one scrolls and shows whole in the hint.
    const QStringList paths = {QStringLiteral("/home/surveyor/soundings/2026/site12.mrm"),
                               QStringLiteral("/home/surveyor/soundings/2026/site12.qov")};
    for (QLineEdit* e : {Eflmatr, EData}) mrs::ui::fitWidth(e, paths, 220);

    connect(Bflmatr, &QPushButton::clicked, this, &TFModel::BflmatrClick);
    connect(BData, &QPushButton::clicked, this, &TFModel::BDataClick);
    connect(CbData, &QCheckBox::clicked, this, &TFModel::CbDataClick);
    connect(BViewMatrx, &QPushButton::clicked, this, &TFModel::BViewMatrxClick);
    connect(BLoad, &QPushButton::clicked, this, &TFModel::BLoadClick);
    connect(BSave, &QPushButton::clicked, this, &TFModel::BSaveClick);
    connect(BQuit, &QPushButton::clicked, this, &TFModel::BQuitClick);
    return box;
}

QWidget* TFModel::buildChartPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    ChMod = named(new mrs::ui::Chart(panel), "ChMod");
    ChMod->setAxisTitles(QStringLiteral("q (A-ms)"), QStringLiteral("amplitude (nV)"));
    ChMod->setMinimumSize(mrs::ui::scaledPx(this, 420), mrs::ui::scaledPx(this, 360));
    using mrs::ui::Chart;
    ChMod->addSeries(Chart::SeriesKind::Line, QColor(0, 0, 200));                              // Model Graph
    ChMod->addSeries(Chart::SeriesKind::Points, QColor(0, 0, 200), Chart::Marker::Circle, 7);  // Data Graph
    ChMod->addSeries(Chart::SeriesKind::Line, QColor(200, 0, 0));                              // Model FID2
    ChMod->addSeries(Chart::SeriesKind::Points, QColor(200, 0, 0), Chart::Marker::Square, 6);  // Data FID2
    ChMod->setSeriesLegend(ModelGraph, QStringLiteral("FID1 model"));
    ChMod->setSeriesLegend(DataGraph, QStringLiteral("FID1 data"));
    ChMod->setSeriesLegend(ModelFid2, QStringLiteral("FID2 model"));
    ChMod->setSeriesLegend(DataFid2, QStringLiteral("FID2 data"));
    layout->addWidget(ChMod, 1);

    auto* buttons = new QHBoxLayout;
    BAuto = named(new QPushButton(QStringLiteral("Auto "), panel), "BAuto");
    BZoom = named(new QPushButton(QStringLiteral("Zoom "), panel), "BZoom");
    BSaveGraph = named(new QPushButton(QStringLiteral("Save"), panel), "BSaveGraph");
    BPrint = named(new QPushButton(QStringLiteral("Print"), panel), "BPrint");
    for (QPushButton* b : {BAuto, BZoom, BSaveGraph, BPrint}) {
        mrs::ui::fitWidth(b, {b->text()}, 56);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    ERMS = named(new QLineEdit(panel), "ERMS");
    ERMS2 = named(new QLineEdit(panel), "ERMS2");
    ERMS->setToolTip(QStringLiteral("mean misfit of FID1 to the data (nV)"));
    ERMS2->setToolTip(QStringLiteral("mean misfit of FID2 to the data (nV)"));
    for (QLineEdit* e : {ERMS, ERMS2}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        mrs::ui::fitWidth(e, {QStringLiteral("00000.00")}, 60);
    }
    buttons->addWidget(new QLabel(QStringLiteral("RMS FID1"), panel));
    buttons->addWidget(ERMS);
    buttons->addWidget(new QLabel(QStringLiteral("FID2"), panel));
    buttons->addWidget(ERMS2);
    connect(BAuto, &QPushButton::clicked, this, &TFModel::BAutoClick);
    connect(BZoom, &QPushButton::clicked, this, &TFModel::BZoomClick);
    connect(BSaveGraph, &QPushButton::clicked, this, &TFModel::BSaveGraphClick);
    connect(BPrint, &QPushButton::clicked, this, &TFModel::BPrintClick);
    layout->addLayout(buttons);
    return panel;
}

// Start-up: default timing, one empty layer, the paths of qua_ipar.qim, the matrix and, when
// it opens, the data set (its loop check follows once the window is shown).
void TFModel::startUp() {
    showTiming(SoundingTiming{});
    showModel(WaterModel{{WaterLayer{}}}, "0.00");
    showPulseSettings(kDefaultPulseCount, kDefaultQmaxAms);
    loadModelPaths(parameterFilePath(kModelParameterFileName), paths_);
    showFileName(Eflmatr, paths_.matrixPath);
    showFileName(EData, paths_.dataPath);
    loadMatrix();
    std::string problem;
    data_ = readModelData(paths_.dataPath, &problem);
    dataOpenedAtStart_ = data_.has_value();
    if (data_) plotData();
}

void TFModel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    mrs::ui::centreOnScreen(this);
    // Messages of the start-up come once the window is on the screen.
    QTimer::singleShot(0, this, &TFModel::startUpChecks);
}

void TFModel::startUpChecks() {
    if (dataOpenedAtStart_) loopCheck();
}

void TFModel::savePaths() {
    std::string problem;
    if (!saveModelPaths(parameterFilePath(kModelParameterFileName), paths_, &problem)) {
        mrs::ui::TFErr1::showMessage(this, "could not write " + problem);
    }
}

bool TFModel::loadMatrix() {
    std::string problem;
    matrix_ = readKernelMatrix(paths_.matrixPath, &problem);
    // A frequency of 1 is the mark of "no matrix".
    if (matrix_ && matrix_->larmorHz == 1) matrix_.reset();
    clearModelCurves();
    return matrix_.has_value();
}

bool TFModel::loadData() {
    std::string problem;
    data_ = readModelData(paths_.dataPath, &problem);
    plotData();
    if (!data_ && CbData->isChecked()) {
        CbData->setChecked(false);
        setDataMode(false);
    } else if (data_ && CbData->isChecked()) {
        setDataMode(true);
    }
    return data_.has_value();
}

void TFModel::loopCheck() {
    if (loopsDiffer(matrix(), data())) TFAntWrong::showWarning(this);
}

void TFModel::plotData() {
    ChMod->clearSeries(DataGraph);
    ChMod->clearSeries(DataFid2);
    if (!data_) return;
    const bool secondFid = data_->header[8] >= 10;
    for (int k = 0; k < data_->records(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        ChMod->addPoint(DataGraph, data_->q1[i], data_->e0Fid1[i]);
        // FID2 of record k is compared with the model at q1 (columns "by q1").
        if (secondFid) ChMod->addPoint(DataFid2, data_->q1[i], data_->e0Fid2[i]);
    }
}

void TFModel::clearModelCurves() {
    ChMod->clearSeries(ModelGraph);
    ChMod->clearSeries(ModelFid2);
    showComparison(false, {});
}

void TFModel::drawModel(const std::vector<double>& pulseMoments, const Amplitudes& a) {
    clearModelCurves();
    for (std::size_t k = 0; k < pulseMoments.size() && k < a.e1.size(); ++k) {
        ChMod->addPoint(ModelGraph, pulseMoments[k], std::abs(a.e1[k]));
        ChMod->addPoint(ModelFid2, pulseMoments[k], std::abs(a.e2[k]));
    }
}

void TFModel::showComparison(bool compared, const Comparison& c) {
    ERMS->setText(compared ? q(formatFloat(c.fid1, "0.00")) : QString());
    ERMS2->setText(compared ? q(formatFloat(c.fid2, "0.00")) : QString());
}

bool TFModel::readSettings(ModelFile& settings) {
    const auto fail = [this](const std::string& message) {
        mrs::ui::ConversionError::show(this, message);
        return false;
    };
    std::vector<GridRow> rows;
    for (int r = 0; r < SGmod->rowCount(); ++r) {
        GridRow row;
        for (int c = 0; c < 6; ++c) row[static_cast<std::size_t>(c)] = cellText(SGmod, r, c + 1).toStdString();
        rows.push_back(row);
    }
    std::string problem;
    std::optional<WaterModel> model = modelFromGrid(rows, &problem);
    if (!model) return fail(problem);
    settings.model = *model;
    for (int c = 0; c < 8; ++c) {
        const std::string text = cellText(SGTiming, 0, c).toStdString();
        const std::optional<int> v = editTextToInt(text);
        if (!v) return fail(notAValidIntegerMessage(text));
        settings.timing[static_cast<std::size_t>(c)] = *v;
    }
    const std::string nText = EQ_values->text().toStdString();
    const std::optional<int> n = editTextToInt(nText);
    if (!n) return fail(notAValidIntegerMessage(nText));
    const std::string qText = EQ_max->text().toStdString();
    const std::optional<double> qmax = editTextToFloat(qText);
    if (!qmax) return fail(notAValidFloatMessage(qText));
    settings.pulseCount = *n;
    settings.qmaxAms = *qmax;
    settings.comment = EComm->text().toStdString();
    settings.noiseOptions = noise_.options;
    settings.randomNoise = noise_.randomNoise;
    settings.randomAmplitudeNv = noise_.randomAmplitudeNv;
    settings.fileNoise = noise_.fileNoise;
    settings.attenuation = noise_.attenuation;
    settings.noisePath = noise_.noisePath;
    return true;
}

void TFModel::showModel(const WaterModel& model, const char* pattern) {
    const std::vector<GridRow> rows = gridFromModel(model, pattern);
    const int current = SGmod->currentRow();
    const int currentColumn = SGmod->currentColumn();
    SGmod->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 6; ++c) setCell(SGmod, r, c + 1, q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
    }
    renumberRows();
    if (current >= 0 && current < SGmod->rowCount()) SGmod->setCurrentCell(current, currentColumn);
}

void TFModel::renumberRows() {
    for (int r = 0; r < SGmod->rowCount(); ++r) setCell(SGmod, r, 0, QString::number(r), false);
}

void TFModel::showTiming(const SoundingTiming& timing) {
    for (int c = 0; c < 8; ++c) setCell(SGTiming, 0, c, QString::number(timing[static_cast<std::size_t>(c)]));
}

void TFModel::showPulseSettings(int pulseCount, double qmaxAms) {
    EQ_values->setText(QString::number(pulseCount));
    EQ_max->setText(q(shortestText(qmaxAms)));
}

void TFModel::setDataMode(bool on) {
    EQ_values->setReadOnly(on);
    EQ_max->setReadOnly(on);
    if (on && data_) {
        showPulseSettings(data_->records(), data_->qmaxAms());
        showTiming(timingFromHeader(data_->header, data_->f0Hz));
    } else {
        showPulseSettings(modelPulseCount_, modelQmaxAms_);
        showTiming(SoundingTiming{});
    }
}

bool TFModel::recompute(bool rewrite) {
    if (!matrix_) return false;
    ModelFile settings;
    if (!readSettings(settings)) return false;
    const bool withData = CbData->isChecked() && data_;
    ModelPreview p = previewModel(*matrix_, settings, withData ? &*data_ : nullptr);
    if (rewrite) {
        showModel(p.model, "0.00");
        showTiming(p.timing);
        showPulseSettings(p.pulseCount, p.qmaxAms);
    }
    if (!p.error.empty()) {
        if (rewrite) mrs::ui::TFErr1::showMessage(this, p.error);
        return false;
    }
    drawModel(p.q, p.amplitudes);
    showComparison(p.compared, p.comparison);
    return true;
}

bool TFModel::stepSelectedCell(int direction) {
    if (!matrix_) {
        repeatTimer_->stop();
        TFNoMatrix::showMessage(this, kNoMatrixForStep);
        return false;
    }
    const int row = SGmod->currentRow();
    const int column = SGmod->currentColumn();
    if (row < 0 || column < 1 || column > 6) return false;
    // A text that is not a number anywhere stops the step before the cell changes.
    ModelFile unused;
    if (!readSettings(unused)) {
        repeatTimer_->stop();
        return false;
    }
    std::string problem;
    const std::optional<double> v =
        steppedCell(cellText(SGmod, row, column).toStdString(), column, direction, &problem);
    if (!v) {
        repeatTimer_->stop();
        mrs::ui::ConversionError::show(this, problem);
        return false;
    }
    setCell(SGmod, row, column, q(shortestText(*v)));
    if (!recompute()) {
        repeatTimer_->stop();
        return false;
    }
    return true;
}

void TFModel::showFileName(QLineEdit* edit, const std::string& path) {
    edit->setText(q(path));
    edit->setToolTip(q(path));
    edit->setCursorPosition(0);
}

void TFModel::BflmatrClick() {
    mrs::ui::FileChoice choice = mrs::ui::FileDialog::open(
        this, QStringLiteral("Kernel matrix"), kMatrixFilter, dialogFolder(paths_.matrixPath));
    if (!choice.accepted) return;
    paths_.matrixPath = choice.path;
    showFileName(Eflmatr, paths_.matrixPath);
    savePaths();
    if (!loadMatrix()) {
        TFOpFile::showFile(this, paths_.matrixPath);
        return;
    }
    loopCheck();
}

void TFModel::BDataClick() {
    mrs::ui::FileChoice choice = mrs::ui::FileDialog::open(
        this, QStringLiteral("Data set"), kDataFilter, dialogFolder(paths_.dataPath));
    if (choice.accepted) {
        paths_.dataPath = choice.path;
        showFileName(EData, paths_.dataPath);
        savePaths();
    }
    // Also after a cancelled dialog: the current data set is read again.
    if (!loadData()) {
        TFOpFile::showFile(this, paths_.dataPath);
        return;
    }
    if (CbData->isChecked()) recompute();
    loopCheck();
}

void TFModel::BViewMatrxClick() {
    if (RBMatrix->isChecked()) {
        std::string problem;
        std::optional<KernelMatrix> header = readKernelMatrixHeader(paths_.matrixPath, &problem);
        TView view(this, q("Matrix " + paths_.matrixPath), QStringLiteral("parameters of the matrix"),
                   header ? modelMatrixSummaryLines(*header) : std::vector<std::string>{});
        view.exec();
    } else {
        TView view(this, q("Data Set " + paths_.dataPath), QStringLiteral("selected data set"),
                   textFileLines(basePath(paths_.dataPath) + ".qvi"));
        view.exec();
    }
}

void TFModel::BAddClick() {
    if (SGmod->rowCount() >= kModelFileLayers) {
        mrs::ui::TFErr1::showMessage(this, "a model holds at most " + std::to_string(kModelFileLayers) + " layers");
        return;
    }
    const int row = SGmod->rowCount();
    SGmod->setRowCount(row + 1);
    for (int c = 1; c < kModelColumns; ++c) setCell(SGmod, row, c, QStringLiteral("0"));
    renumberRows();
    SGmod->setCurrentCell(row, 1);
}

void TFModel::BDeleteClick() {
    const int row = SGmod->currentRow();
    if (SGmod->rowCount() <= 1) {
        BClearClick();
        return;
    }
    SGmod->removeRow(row >= 0 ? row : SGmod->rowCount() - 1);
    renumberRows();
}

void TFModel::BClearClick() {
    SGmod->clearContents();
    SGmod->setRowCount(1);
    for (int c = 1; c < kModelColumns; ++c) setCell(SGmod, 0, c, QStringLiteral("0"));
    renumberRows();
}

void TFModel::BPlusClick() { stepSelectedCell(+1); }
void TFModel::BMinusClick() { stepSelectedCell(-1); }

void TFModel::SGmodDblClick() { recompute(); }

void TFModel::RepeatTimerTimer() {
    // The first repeat comes after the delay, the next ones at the shorter interval. The
    // timer rests during the step: a message the step shows runs an event loop of its own,
    // in which a running timer would step (and show the message) again. A step that
    // failed does not repeat.
    repeatTimer_->stop();
    if (stepSelectedCell(repeatDirection_)) repeatTimer_->start(kRepeatIntervalMs);
}

void TFModel::CbDataClick() {
    if (CbData->isChecked() && !data_) {
        CbData->setChecked(false);
        TFNoMatrix::showMessage(this, kNoData);
        return;
    }
    setDataMode(CbData->isChecked());
    recompute();
}

void TFModel::BLoadClick() {
    mrs::ui::FileChoice choice = mrs::ui::FileDialog::open(
        this, QStringLiteral("Model"), kModelFilter, dialogFolder(paths_.modelPath));
    if (!choice.accepted) return;
    std::string problem;
    std::optional<ModelFile> file = readModelFile(choice.path, &problem);
    if (!file) {
        // "Could not Open File" only for a file that does not open; one that opens but is
        // refused says why.
        if (readWholeFile(choice.path)) {
            mrs::ui::TFErr1::showMessage(this, problem);
        } else {
            TFOpFile::showFile(this, choice.path);
        }
        return;
    }
    showModel(file->model, "0.0");
    modelPulseCount_ = file->pulseCount;
    modelQmaxAms_ = file->qmaxAms;
    if (!CbData->isChecked()) {
        showTiming(file->timing);
        showPulseSettings(file->pulseCount, file->qmaxAms);
    }
    EComm->setText(q(file->comment));
    noise_.options = file->noiseOptions;
    noise_.randomNoise = file->randomNoise;
    noise_.randomAmplitudeNv = file->randomAmplitudeNv;
    noise_.fileNoise = file->fileNoise;
    noise_.attenuation = file->attenuation;
    noise_.noisePath = file->noisePath;
    // The curves of the model loaded, with the matrix there is (none without one); the grid
    // keeps the file's values as read.
    clearModelCurves();
    recompute(false);
}

void TFModel::BSaveClick() {
    if (!matrix_) {
        TFNoMatrix::showMessage(this, kNoMatrixMessage);
        return;
    }
    noise_.options[NoiseOptions::ManualFlag] = 0;
    if (CBNoise->isChecked()) {
        TFNoise dialog(noise_, matrix_->larmorHz, this);
        if (dialog.exec() == QDialog::Accepted) noise_ = dialog.settings();
    }
    mrs::ui::FileChoice choice = mrs::ui::FileDialog::save(
        this, QStringLiteral("Save model"), kModelFilter, dialogFolder(paths_.modelPath), QStringLiteral("mod"));
    if (!choice.accepted) return;
    // A data set that is there is replaced only when the user says so.
    const ExistingDataSet old = existingDataSet(basePath(choice.path));
    if (old.exists() && !TFReplaceSet::askReplace(this, basePath(choice.path), old.records)) return;
    paths_.modelPath = choice.path;
    savePaths();

    MakeRequest request;
    request.modelPath = choice.path;
    if (!readSettings(request.settings)) return;
    request.noise = noise_;
    request.noise.addNoise = CBNoise->isChecked();
    request.data = CbData->isChecked() && data_ ? &*data_ : nullptr;
    request.seed = options_.seed ? *options_.seed : NoiseSource::clockSeed();
    request.when = options_.clock ? options_.clock() : writingTimeNow();
    MakeResult made = makeSounding(&*matrix_, request);
    makeNotices_ = made.notices;
    if (!made.error.empty()) {
        mrs::ui::TFErr1::showMessage(this, made.error);
        return;
    }
    showModel(made.model, "0.00");
    showTiming(made.timing);
    showPulseSettings(made.pulseCount, made.qmaxAms);
    drawModel(made.q, made.amplitudes);
    showComparison(made.compared, made.comparison);
    // The notch warns of each power-line harmonic it treats close to the signal.
    for (const std::string& notice : made.notices) {
        if (notice.rfind(kNotchNoticePrefix, 0) == 0) {
            TFNotice::showNotice(this, QStringLiteral("Notch filter"), notice);
        }
    }
    if (!made.fileErrors.empty()) {
        std::string message = made.fileErrors.front();
        if (made.fileErrors.size() > 1) {
            message += " (and " + std::to_string(made.fileErrors.size() - 1) + " more)";
        }
        mrs::ui::TFErr1::showMessage(this, message);
    }
}

void TFModel::BQuitClick() { close(); }

void TFModel::BAutoClick() { ChMod->setAutomaticAxes(); }

void TFModel::BZoomClick() {
    const auto widen = [](mrs::ui::Chart::Range r, bool& automatic) {
        const double span = r.maximum - r.minimum;
        automatic = !(span > 0);
        return mrs::ui::Chart::Range{r.minimum - span / 2, r.maximum + span / 2};
    };
    bool bottomAuto = false, leftAuto = false;
    const mrs::ui::Chart::Range bottom = widen(ChMod->bottomAxisRange(), bottomAuto);
    const mrs::ui::Chart::Range left = widen(ChMod->leftAxisRange(), leftAuto);
    ChMod->setAutomaticAxes();
    if (!bottomAuto) ChMod->setBottomAxisRange(bottom.minimum, bottom.maximum);
    if (!leftAuto) ChMod->setLeftAxisRange(left.minimum, left.maximum);
}

void TFModel::BSaveGraphClick() {
    mrs::ui::FileChoice choice = mrs::ui::FileDialog::save(
        this, QStringLiteral("Save chart"), mrs::ui::PictureSave::kPictureFilter,
        dialogFolder(paths_.modelPath), QStringLiteral("bmp"));
    if (!choice.accepted) return;
    std::string problem;
    if (!ChMod->savePicture(mrs::ui::PictureSave::target(choice.path, choice.filterIndex), &problem)) {
        mrs::ui::TFErr1::showMessage(this, problem);
    }
}

void TFModel::BPrintClick() {
    const std::string pdf = (isUnsetFolder(paths_.modelPath) ? homeFolder() + "/model" : basePath(paths_.modelPath)) + ".pdf";
    mrs::ui::PicturePrint::print(this, [this](QPrinter& printer) { ChMod->printOn(printer); }, pdf);
}

void TFModel::closeEvent(QCloseEvent* event) {
    repeatTimer_->stop();
    if (options_.exitWindowMs > 0) {
        hide();
        showExitWindow(nullptr, options_.exitWindowMs);
    }
    event->accept();
}

bool TFModel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SGmod->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex cell = SGmod->indexAt(mouse->position().toPoint());
            if (cell.isValid() && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)) {
                SGmod->setCurrentCell(cell.row(), cell.column());
                repeatDirection_ = mouse->button() == Qt::LeftButton ? +1 : -1;
                repeatTimer_->start(kRepeatDelayMs);
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            repeatTimer_->stop();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mrs::modelling::ui
