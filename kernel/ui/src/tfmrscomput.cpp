#include "mrs/kernelui/tfmrscomput.h"

#include "widget_names.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/file_io.h"
#include "mrs/kernel/job_files.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"
#include "mrs/ui/window_place.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/open_file_window.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/warning_window.h"
#include "mrs/kernelui/tffreaqshift.h"
#include "mrs/kernelui/tfloops.h"
#include "mrs/kernelui/tfruncomputing.h"
#include "mrs/ui/up_down.h"

namespace mrs::kernel::ui {
namespace {

constexpr const char* kParameterFilter = "Parameters files (*.qmc)|*.qmc|All files (*.*)|*.*";
constexpr const char* kMatrixFilter = "MRS matrix (*.mrm)|*.mrm|All files (*.*)|*.*";
constexpr int kGridRowHeight = 22;

// The widest texts the controls show in the "0.0" format within the job's limits: Qmax
// 1000000 A-ms (the other edits of the column are as wide), a layer bottom below the deepest
// last layer (1.5 x 500 m) and resistivities up to 10000 ohm-m.
const QString kWidestNumber = QStringLiteral("1000000.0");
const QString kWidestDepth = QStringLiteral("0000.0");
const QString kWidestResistivity = QStringLiteral("10000.0");

QLineEdit* numberEdit(const char* name, QWidget* parent) {
    auto* e = named(new QLineEdit(parent), name);
    mrs::ui::fitWidth(e, {kWidestNumber}, 80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

}  // namespace

TFMRSComput::TFMRSComput(KernelWindowOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("TFMRSComput"));
    setWindowTitle(QStringLiteral("MRS computing"));

    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(buildJobPanel());
    left->addWidget(buildSectionPanel());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(buildLoopPanel(), 1);
    right->addWidget(buildFilePanel());
    columns->addLayout(left);
    columns->addLayout(right, 1);
    columns->setSizeConstraint(QLayout::SetFixedSize);

    startUp();
}

QWidget* TFMRSComput::buildJobPanel() {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    auto addRow = [&](QLabel* label, QLineEdit* edit) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
    };
    ELarmFreq = numberEdit("ELarmFreq", box);
    addRow(new QLabel(QStringLiteral("Larmor frequency (Hz)"), box), ELarmFreq);
    EInclin = numberEdit("EInclin", box);
    EInclin->setToolTip(
        QStringLiteral("Inclination >0 for the southern hemisphere and <0 for the northern"));
    addRow(new QLabel(QStringLiteral("Inclination of GMF (degr)"), box), EInclin);

    auto* hemisphere = named(new QGroupBox(QStringLiteral("Hemisphere"), box), "GBHemisphere");
    auto* hl = new QHBoxLayout(hemisphere);
    RBNorth = named(new QRadioButton(QStringLiteral("North"), hemisphere), "RBNorth");
    RBSouth = named(new QRadioButton(QStringLiteral("South"), hemisphere), "RBSouth");
    RBNorth->setChecked(true);
    hl->addWidget(RBNorth);
    hl->addWidget(RBSouth);
    grid->addWidget(hemisphere, row++, 0, 1, 2);

    LMaxDepth = named(new QLabel(QStringLiteral("Max. depth (m)"), box), "LMaxDepth");
    LMaxDepth->setToolTip(QStringLiteral("Double-click: one depth only (red) or the whole range"));
    LMaxDepth->installEventFilter(this);
    EMaxDepth = numberEdit("EMaxDepth", box);
    addRow(LMaxDepth, EMaxDepth);
    EPulsDur = numberEdit("EPulsDur", box);
    addRow(new QLabel(QStringLiteral("Pulse duration (ms)"), box), EPulsDur);
    EMaxPulse = numberEdit("EMaxPulse", box);
    addRow(new QLabel(QStringLiteral("Max. pulse mom. (A-ms)"), box), EMaxPulse);

    CBElP = named(new QCheckBox(QStringLiteral("Ellipt. polar."), box), "CBElP");
    grid->addWidget(CBElP, row++, 0, 1, 2);
    CBFreqShift = named(new QCheckBox(QStringLiteral("Frequency shift"), box), "CBFreqShift");
    FShiftSet = named(new QPushButton(QStringLiteral("Set"), box), "FShiftSet");
    FShiftSet->setEnabled(false);
    mrs::ui::fitWidth(FShiftSet, {FShiftSet->text()}, 80);
    grid->addWidget(CBFreqShift, row, 0);
    grid->addWidget(FShiftSet, row++, 1, Qt::AlignLeft);
    connect(CBFreqShift, &QCheckBox::toggled, FShiftSet, &QPushButton::setEnabled);
    connect(FShiftSet, &QPushButton::clicked, this, &TFMRSComput::FShiftSetClick);
    // The accurate kernel is a setting of the program, not of the job: its state lives in
    // the program's own settings and never reaches the parameter files.
    CBAccurate = named(new QCheckBox(QStringLiteral("Accurate"), box), "CBAccurate");
    CBAccurate->setToolTip(QStringLiteral("Every depth and pulse moment computed directly on refined grids (slower)"));
    CBAccurate->setChecked(QSettings().value(QStringLiteral("kernel/accurate"), false).toBool());
    grid->addWidget(CBAccurate, row++, 0, 1, 2);
    connect(CBAccurate, &QCheckBox::toggled, this, &TFMRSComput::CBAccurateClick);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* TFMRSComput::buildSectionPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Geoelectrical cross-section"), this),
                      "GBSection");
    auto* layout = new QVBoxLayout(box);
    SGData = named(new QTableWidget(1, 3, box), "SGData");
    SGData->setHorizontalHeaderLabels({QStringLiteral("From"), QStringLiteral("To"),
                                       QStringLiteral("Resistivity\n(ohm-m)")});
    SGData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGData->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mrs::ui::fitRows(SGData, kGridRowHeight);
    mrs::ui::fitColumn(SGData, 0, {kWidestDepth}, 75);
    mrs::ui::fitColumn(SGData, 1, {kWidestDepth}, 75);
    fitResistivityColumn();
    mrs::ui::fitRowHeader(SGData, 0, ResistivitySection::MaxLayers);
    SGData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the six layers below the two-line header.
    mrs::ui::fitGridSize(SGData, ResistivitySection::MaxLayers);
    connect(SGData, &QTableWidget::itemChanged, this, [this] {
        if (!gridUpdating_) SGDataKeyUp();
    });
    layout->addWidget(SGData);

    auto* counter = new QHBoxLayout;
    counter->addWidget(new QLabel(QStringLiteral("Layers"), box));
    ELNumber = named(new QLineEdit(box), "ELNumber");
    ELNumber->setReadOnly(true);
    mrs::ui::fitWidth(ELNumber, {QString::number(ResistivitySection::MaxLayers)}, 40);
    ELNumber->setAlignment(Qt::AlignRight);
    UDLNumber = named(new UpDown(1, ResistivitySection::MaxLayers, 1, box), "UDLNumber");
    connect(UDLNumber, &UpDown::positionChanged, this, &TFMRSComput::UDLNumberClick);
    counter->addWidget(ELNumber);
    counter->addWidget(UDLNumber);
    counter->addStretch();
    layout->addLayout(counter);
    return box;
}

QWidget* TFMRSComput::buildLoopPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    ChGraph = named(new mrs::ui::Chart(panel), "ChGraph");
    ChGraph->setTitle(QStringLiteral("Loops position"));
    ChGraph->setMinimumSize(mrs::ui::scaledPx(ChGraph, 360), mrs::ui::scaledPx(ChGraph, 330));
    layout->addWidget(ChGraph, 1);
    BSetLoop = named(new QPushButton(QStringLiteral("Set loops"), panel), "BSetLoop");
    connect(BSetLoop, &QPushButton::clicked, this, &TFMRSComput::BSetLoopClick);
    layout->addWidget(BSetLoop, 0, Qt::AlignRight);
    return panel;
}

QWidget* TFMRSComput::buildFilePanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = named(new QGroupBox(QStringLiteral("Parameters"), panel), "GBParameters");
    auto* grid = new QGridLayout(box);
    BLoad = named(new QPushButton(QStringLiteral("Load"), box), "BLoad");
    ELoad = named(new QLineEdit(box), "ELoad");
    BSave = named(new QPushButton(QStringLiteral("Save"), box), "BSave");
    ESave = named(new QLineEdit(box), "ESave");
    for (QLineEdit* e : {ELoad, ESave}) e->setReadOnly(true);
    grid->addWidget(BLoad, 0, 0);
    grid->addWidget(ELoad, 0, 1);
    grid->addWidget(BSave, 1, 0);
    grid->addWidget(ESave, 1, 1);
    connect(BLoad, &QPushButton::clicked, this, &TFMRSComput::BLoadClick);
    connect(BSave, &QPushButton::clicked, this, &TFMRSComput::BSaveClick);
    layout->addWidget(box);

    auto* run = new QHBoxLayout;
    BRun = named(new QPushButton(QStringLiteral("Run"), panel), "BRun");
    ECompFile = named(new QLineEdit(panel), "ECompFile");
    ECompFile->setReadOnly(true);
    BExit = named(new QPushButton(QStringLiteral("Exit"), panel), "BExit");
    run->addWidget(BRun);
    run->addWidget(ECompFile, 1);
    run->addWidget(BExit);
    connect(BRun, &QPushButton::clicked, this, &TFMRSComput::BRunClick);
    connect(BExit, &QPushButton::clicked, this, &TFMRSComput::BExitClick);
    layout->addLayout(run);
    return panel;
}

// Start-up: the job from the default parameter file of the start folder (written from the
// initial job when there is none), shown; 50 ms after the window appears the loop dialog
// opens once.
void TFMRSComput::startUp() {
    StartUp s = startUpJob();
    job_ = std::move(s.job);
    startMessage_ = s.step.message;
    showJob();
    if (!isUnsetFolder(job_.parameterFilePath)) {
        showFileName(ELoad, job_.parameterFilePath);
        showFileName(ESave, job_.parameterFilePath);
    }
}

void TFMRSComput::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    mrs::ui::centreOnScreen(this);
    QTimer::singleShot(50, this, &TFMRSComput::Timer1Timer);
}

// The resistivity column: 65 px, or as wide as 10000.0 and its heading in bold need.
void TFMRSComput::fitResistivityColumn() {
    mrs::ui::fitColumn(SGData, 2, {kWidestResistivity}, 65);
}

void TFMRSComput::Timer1Timer() {
    fitResistivityColumn();
    if (!startMessage_.empty()) {
        showFailure(startMessage_);
        startMessage_.clear();
    }
    BSetLoopClick();
}

void TFMRSComput::showJob() {
    form_ = ShowJob(job_, singleDepthMode_);
    showForm(form_);
    showNotices(form_.notices);
    form_.notices.clear();
}

void TFMRSComput::showForm(const JobForm& form) {
    ELarmFreq->setText(q(form.ELarmFreq));
    EInclin->setText(q(form.EInclin));
    EMaxDepth->setText(q(form.EMaxDepth));
    EPulsDur->setText(q(form.EPulsDur));
    EMaxPulse->setText(q(form.EMaxPulse));
    (form.RBNorth ? RBNorth : RBSouth)->setChecked(true);
    setSingleDepthMode(form.SingleDepthMode);
    CBElP->setChecked(form.CBElP);
    CBFreqShift->setChecked(form.CBFreqShift);
    FShiftSet->setEnabled(form.CBFreqShift);
    showGrid(form.SGData);
}

void TFMRSComput::showGrid(const std::vector<LayerRow>& rows) {
    gridUpdating_ = true;
    SGData->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const LayerRow& row = rows[static_cast<std::size_t>(r)];
        const std::string* cells[3] = {&row.From, &row.To, &row.Resistivity};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = SGData->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // From follows the To of the row above; it is shown, not typed.
                if (c == 0) {
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                    item->setBackground(palette().window());
                }
                SGData->setItem(r, c, item);
            }
            item->setText(q(*cells[c]));
        }
    }
    ELNumber->setText(QString::number(rows.size()));
    UDLNumber->setPosition(static_cast<int>(rows.size()));
    gridUpdating_ = false;
}

JobForm TFMRSComput::formFromControls() const {
    JobForm f = form_;
    f.ELarmFreq = ELarmFreq->text().toStdString();
    f.EInclin = EInclin->text().toStdString();
    f.EMaxDepth = EMaxDepth->text().toStdString();
    f.EPulsDur = EPulsDur->text().toStdString();
    f.EMaxPulse = EMaxPulse->text().toStdString();
    f.RBNorth = RBNorth->isChecked();
    f.SingleDepthMode = singleDepthMode_;
    f.CBElP = CBElP->isChecked();
    f.CBFreqShift = CBFreqShift->isChecked();
    f.SGData.clear();
    for (int r = 0; r < SGData->rowCount(); ++r) {
        auto cell = [&](int c) {
            const QTableWidgetItem* item = SGData->item(r, c);
            return item ? item->text().toStdString() : std::string();
        };
        f.SGData.push_back({cell(0), cell(1), cell(2)});
    }
    return f;
}

void TFMRSComput::setSingleDepthMode(bool on) {
    singleDepthMode_ = on;
    QPalette p = LMaxDepth->palette();
    p.setColor(QPalette::WindowText, on ? Qt::red : Qt::black);
    LMaxDepth->setPalette(p);
}

void TFMRSComput::showNotices(const std::vector<std::string>& notices) {
    for (const std::string& n : notices) mrs::ui::TFErr1::showMessage(this, n);
}

void TFMRSComput::showFailure(const std::string& message, const std::string& detail) {
    if (mrs::ui::ConversionError::isConversionMessage(message)) {
        mrs::ui::ConversionError::show(this, message);
        return;
    }
    mrs::ui::TFErr1 window(this, q(message));
    if (!detail.empty()) window.EMessage->setToolTip(q(detail));
    window.exec();
}

bool TFMRSComput::validate() {
    JobForm f = formFromControls();
    JobCheck check = ValidateJob(f, job_);
    if (!check.ok()) {
        showFailure(check.message);
        return false;
    }
    form_ = f;
    showGrid(form_.SGData);  // a last layer may have been carried down to 1.5 x depth
    return true;
}

void TFMRSComput::showFileName(QLineEdit* edit, const std::string& path) {
    edit->setText(q(path));
    edit->setToolTip(q(path));
    edit->setCursorPosition(0);
}

void TFMRSComput::drawLoops() {
    drawLoopOutline(*ChGraph, outline_, truncToInt(form_.transmitter[LoopSpec::Type]));
}

void TFMRSComput::BSetLoopClick() {
    TFLoops dialog(form_.transmitter, form_.receiver, outline_, job_, loopDrawSuspended_, this);
    if (dialog.exec() == QDialog::Accepted) {
        form_.transmitter = job_.transmitter = dialog.transmitter();
        form_.receiver = job_.receiver = dialog.receiver();
        outline_ = dialog.outline();
    }
    drawLoops();
}

void TFMRSComput::FShiftSetClick() {
    TFFreaqShift dialog(form_.frequencyShift, ELarmFreq->text(), EMaxPulse->text(), this);
    if (dialog.exec() == QDialog::Accepted) {
        form_.frequencyShift = job_.frequencyShift = dialog.table();
    }
}

void TFMRSComput::LMaxDepthDblClick() { setSingleDepthMode(!singleDepthMode_); }

void TFMRSComput::UDLNumberClick(int count) {
    JobForm f = formFromControls();
    setLayerCount(f, count);
    form_.SGData = f.SGData;
    showGrid(form_.SGData);
}

void TFMRSComput::SGDataKeyUp() {
    JobForm f = formFromControls();
    followFromColumn(f);
    form_.SGData = f.SGData;
    showGrid(form_.SGData);
}

void TFMRSComput::BSaveClick() {
    if (!validate()) return;
    mrs::ui::FileChoice choice =
        mrs::ui::FileDialog::save(this, QStringLiteral("Save parameters"), kParameterFilter,
                                  dialogFolder(job_.parameterFilePath), QStringLiteral("qmc"));
    if (!choice.accepted) {
        mrs::ui::TFOpFile1::showFile(this, job_.parameterFilePath);
        return;
    }
    if (fileExists(choice.path) && !mrs::ui::TFWarning::askOverwrite(this, choice.path)) return;
    JobFileStep step = saveJobAs(job_, choice.path);
    if (!step.ok()) {
        showFailure(step.message);
        return;
    }
    showFileName(ESave, choice.path);
}

void TFMRSComput::BLoadClick() {
    mrs::ui::FileChoice choice =
        mrs::ui::FileDialog::open(this, QStringLiteral("Load parameters"), kParameterFilter,
                                  dialogFolder(job_.parameterFilePath));
    if (!choice.accepted) {
        mrs::ui::TFOpFile1::showFile(this, job_.parameterFilePath);
        return;
    }
    JobFileStep step = loadJobFrom(job_, choice.path);
    if (!step.ok()) {
        showFailure(step.message);
        return;
    }
    showJob();
    showFileName(ELoad, choice.path);
    BSetLoopClick();
}

void TFMRSComput::BRunClick() {
    mrs::ui::FileChoice choice =
        mrs::ui::FileDialog::save(this, QStringLiteral("Matrix file"), kMatrixFilter,
                                  dialogFolder(job_.parameterFilePath), QStringLiteral("mrm"));
    if (choice.accepted) {
        if (fileExists(choice.path) && !mrs::ui::TFWarning::askOverwrite(this, choice.path)) return;
        matrixName_ = choice.path;
        showFileName(ECompFile, matrixName_);
    }
    if (!validate()) return;
    bool drawn = false;
    for (std::size_t i = 0; i < 3; ++i) drawn = drawn || outline_.east[i] != 0.0 || outline_.north[i] != 0.0;
    if (drawn) drawLoops();

    // The parameter files are written with the matrix, once it is computed: a run that is
    // stopped or fails leaves them as they were.
    const std::string keptParameterPath = job_.parameterFilePath;
    KernelRunFiles files;
    const JobFileStep prepared = prepareRunFiles(job_, matrixName_, files);
    if (!prepared.ok()) {
        showFailure(prepared.message);
        return;
    }
    ComputeOptions options;
    options.field = options_.field;
    options.threads = options_.threads;
    options.startFolder = startFolder();
    options.accurate = CBAccurate->isChecked();
    TFRunComputing run(matrixName_, options, files.defaultText, this, &files);
    run.exec();
    if (run.outcome() == RunOutcome::Failed) {
        showFailure(run.message(), run.detail());
        close();
    } else if (run.outcome() == RunOutcome::StopRequested) {
        job_.parameterFilePath = keptParameterPath;
        showFailure(kStoppedByUserMessage);
    }
}

void TFMRSComput::CBAccurateClick(bool checked) {
    QSettings().setValue(QStringLiteral("kernel/accurate"), checked);
}

void TFMRSComput::BExitClick() { close(); }

void TFMRSComput::closeEvent(QCloseEvent* event) {
    if (options_.exitWindowMs > 0) {
        hide();
        mrs::ui::TimedWindow::showFor(nullptr, QStringLiteral("Quit "),
                                      {QStringLiteral("Thank you for using Brevant")},
                                      options_.exitWindowMs);
    }
    event->accept();
}

bool TFMRSComput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LMaxDepth && event->type() == QEvent::MouseButtonDblClick) {
        LMaxDepthDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mrs::kernel::ui
