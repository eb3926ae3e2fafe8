#include "mrs/inversionui/trun_inv.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversionui/tf_op_file1.h"
#include "mrs/inversionui/tf_view.h"
#include "mrs/ui/up_down.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/font_fit.h"

namespace mrs::inversionui {
namespace {

constexpr const char* kMatrixFilter =
    "QUARN matrix files (*.mrm;*.mat)|*.mrm;*.mat|All files (*.*)|*.*";
constexpr const char* kDataFilter = "QUARN data files (*.inp)|*.inp|All files (*.*)|*.*";

// Edits that hold automatic values are grey (silver); editable ones white.
const QColor kAutomaticColour(192, 192, 192);

// The arrow control of a value's row, starting at its minimum.
UpDown* arrows(int minimum, int maximum, QWidget* parent) {
    return new UpDown(minimum, maximum, minimum, parent, QSize(17, 11));
}

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QLineEdit* e) { return e->text().toStdString(); }

QLineEdit* numberEdit(const char* name, QWidget* parent, const QStringList& widest) {
    auto* e = named(new QLineEdit(parent), name);
    e->setAlignment(Qt::AlignRight);
    mrs::ui::fitWidth(e, widest, 56);
    return e;
}

QCheckBox* autoBox(const char* name, QWidget* parent) {
    return named(new QCheckBox(QStringLiteral("auto"), parent), name);
}

// One value of the dialog in a row: its label (or radio button), edit, arrows (when it has
// them) and the check box that makes it automatic.
void addValueRow(QGridLayout* grid, int row, QWidget* label, QLineEdit* edit, UpDown* arrows,
                 QCheckBox* automatic) {
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    if (arrows) grid->addWidget(arrows, row, 2);
    grid->addWidget(automatic, row, 3);
}

bool canOpenForReading(const std::string& path) {
    // Regular files only: a folder does not open, and a pipe would wait for a writer.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

}  // namespace

TRunInv::TRunInv(InversionSession& session, QWidget* parent, std::function<void()> showHelp)
    : QDialog(parent), session_(session), showHelp_(std::move(showHelp)),
      parameterFile_(parameterFilePath(inversion::kRunParameterFileName)) {
    setObjectName(QStringLiteral("TRunInv"));
    setWindowTitle(QStringLiteral("Inversion configuration"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFilePanel());
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildProcessingPanel());
    left->addWidget(buildNotchPanel());
    left->addStretch();
    middle->addLayout(left);
    middle->addWidget(buildInversionPanel(), 0, Qt::AlignTop);
    layout->addLayout(middle);
    layout->addWidget(buildButtons());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Creation: the parameter file (defaults without one); the layer boundaries are always
    // built by the inversion itself, so none are kept here.
    inversion::loadRunParameters(parameterFile_, parameters_);
    parameters_.notchBandHz = session_.notchBandHz;
    loaded_ = parameters_;
    showParameters();
    connectControls();
}

QWidget* TRunInv::buildFilePanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Files"), this), "GBFiles");
    auto* grid = new QGridLayout(box);
    EMatr = named(new QLineEdit(box), "EMatr");
    EData = named(new QLineEdit(box), "EData");
    for (QLineEdit* e : {EMatr, EData}) e->setMinimumWidth(mrs::ui::scaledPx(e, 330));
    BMatrBrowse = named(new QPushButton(QStringLiteral("Browse"), box), "BMatrBrowse");
    BDataBrowse = named(new QPushButton(QStringLiteral(" Browse"), box), "BDataBrowse");
    grid->addWidget(new QLabel(QStringLiteral("Matrix"), box), 0, 0);
    grid->addWidget(EMatr, 0, 1);
    grid->addWidget(BMatrBrowse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data"), box), 1, 0);
    grid->addWidget(EData, 1, 1);
    grid->addWidget(BDataBrowse, 1, 2);

    auto* view = new QHBoxLayout;
    view->addWidget(new QLabel(QStringLiteral("View:"), box));
    RBVmatrix = named(new QRadioButton(QStringLiteral("Matrix"), box), "RBVmatrix");
    RBVdata = named(new QRadioButton(QStringLiteral("Data"), box), "RBVdata");
    RBVblist = named(new QRadioButton(QStringLiteral("Blacklist"), box), "RBVblist");
    RBVblist->setChecked(true);
    BView = named(new QPushButton(QStringLiteral("Edit"), box), "BView");
    mrs::ui::fitWidth(BView, {QStringLiteral("Edit"), QStringLiteral("View")}, 75);
    for (QWidget* w : std::initializer_list<QWidget*>{RBVmatrix, RBVdata, RBVblist}) view->addWidget(w);
    view->addStretch();
    view->addWidget(BView);
    grid->addLayout(view, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TRunInv::buildProcessingPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Processing"), this), "GBProcessing");
    auto* grid = new QGridLayout(box);
    ERecord = numberEdit("ERecord", box, {QStringLiteral("1000")});
    UpDownRecord = named(arrows(inversion::kWindowMsMin, inversion::kWindowMsMax, box), "UpDownRecord");
    UpDownRecord->setIncrement(10);
    CBRecord = autoBox("CBRecord", box);
    addValueRow(grid, 0, new QLabel(QStringLiteral("Window (ms)"), box), ERecord, UpDownRecord, CBRecord);

    RBBandF = named(new QRadioButton(QStringLiteral("Bandpass (Hz)"), box), "RBBandF");
    EBand = numberEdit("EBand", box, {QStringLiteral("50.00")});
    UpDownBand = named(arrows(inversion::kBandHzMin, inversion::kBandHzMax, box), "UpDownBand");
    CBBand = autoBox("CBBand", box);
    addValueRow(grid, 1, RBBandF, EBand, UpDownBand, CBBand);

    RBMovW = named(new QRadioButton(QStringLiteral("RC filter (ms)"), box), "RBMovW");
    ETimeConst = numberEdit("ETimeConst", box, {QStringLiteral("50.00")});
    UpDownTimeConst = named(arrows(inversion::kTimeConstantMsMin, inversion::kTimeConstantMsMax, box), "UpDownTimeConst");
    CBTimeConst = autoBox("CBTimeConst", box);
    addValueRow(grid, 2, RBMovW, ETimeConst, UpDownTimeConst, CBTimeConst);
    grid->setColumnStretch(4, 1);
    return box;
}

QWidget* TRunInv::buildNotchPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Notch filter"), this), "GBNotch");
    auto* grid = new QGridLayout(box);
    CBNotch = named(new QCheckBox(QStringLiteral("Notch"), box), "CBNotch");
    grid->addWidget(CBNotch, 0, 0);
    // Two groups of radio buttons: the power-line frequency and the number of passes.
    auto* frequency = named(new QWidget(box), "PNotchFrequency");
    auto* fl = new QHBoxLayout(frequency);
    fl->setContentsMargins(0, 0, 0, 0);
    RB50 = named(new QRadioButton(QStringLiteral("50 Hz"), frequency), "RB50");
    RB60 = named(new QRadioButton(QStringLiteral("60 Hz"), frequency), "RB60");
    fl->addWidget(RB50);
    fl->addWidget(RB60);
    auto* passes = named(new QWidget(box), "PNotchPasses");
    auto* pl = new QHBoxLayout(passes);
    pl->setContentsMargins(0, 0, 0, 0);
    RBWb = named(new QRadioButton(QStringLiteral("Wide"), passes), "RBWb");
    RBNb = named(new QRadioButton(QStringLiteral("Narrow"), passes), "RBNb");
    pl->addWidget(RBWb);
    pl->addWidget(RBNb);
    grid->addWidget(frequency, 0, 1);
    grid->addWidget(passes, 1, 1);
    auto* band = new QHBoxLayout;
    band->addWidget(new QLabel(QStringLiteral("Band (Hz)"), box));
    ENBand = numberEdit("ENBand", box, {QStringLiteral("3.0")});
    band->addWidget(ENBand);
    band->addStretch();
    grid->addLayout(band, 1, 0);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* TRunInv::buildInversionPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Inversion"), this), "GBInversion");
    auto* grid = new QGridLayout(box);
    ELayers = numberEdit("ELayers", box, {QStringLiteral("auto"), QStringLiteral("40")});
    UpDownLayers = named(arrows(inversion::kLayersMin, inversion::kLayersMax, box), "UpDownLayers");
    CBLayers = autoBox("CBLayers", box);
    addValueRow(grid, 0, new QLabel(QStringLiteral("Layers"), box), ELayers, UpDownLayers, CBLayers);

    const QStringList wide{QStringLiteral("auto"), QStringLiteral("10000.000"),
                           QStringLiteral("7.00e-09")};
    ERegular = numberEdit("ERegular", box, wide);
    CBRegular = autoBox("CBRegular", box);
    addValueRow(grid, 1, new QLabel(QStringLiteral("Regularisation (w)"), box), ERegular, nullptr,
                CBRegular);
    ET1reg = numberEdit("ET1reg", box, wide);
    CBT1reg = autoBox("CBT1reg", box);
    addValueRow(grid, 2, new QLabel(QStringLiteral("Regularisation (T1)"), box), ET1reg, nullptr,
                CBT1reg);
    ECpx = numberEdit("ECpx", box, wide);
    CBCperm = autoBox("CBCperm", box);
    addValueRow(grid, 3, new QLabel(QStringLiteral("Cp (permeability)"), box), ECpx, nullptr, CBCperm);
    // The appraisal after the run: N synthetic soundings re-inverted (B_appraisal.txt).
    CBAppraise = named(new QCheckBox(QStringLiteral("Appraise (N runs)"), box), "CBAppraise");
    CBAppraise->setToolTip(QStringLiteral(
        "After the inversion, invert N synthetic soundings made from its model with the "
        "measured noise: bands of every layer and the depth of investigation"));
    SEAppraiseRuns = named(new QSpinBox(box), "SEAppraiseRuns");
    SEAppraiseRuns->setRange(1, 10000);
    grid->addWidget(CBAppraise, 4, 0, 1, 2);
    grid->addWidget(SEAppraiseRuns, 4, 2, 1, 2);
    grid->setRowStretch(5, 1);
    return box;
}

QWidget* TRunInv::buildButtons() {
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    BOK = named(new QPushButton(QStringLiteral("Run"), panel), "BOK");
    BOK->setDefault(true);
    BCancel = named(new QPushButton(QStringLiteral("Cancel"), panel), "BCancel");
    row->addStretch();
    row->addWidget(BOK);
    row->addWidget(BCancel);
    return panel;
}

void TRunInv::connectControls() {
    connect(BOK, &QPushButton::clicked, this, &TRunInv::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &TRunInv::BCancelClick);
    connect(BMatrBrowse, &QPushButton::clicked, this, &TRunInv::BMatrBrowseClick);
    connect(BDataBrowse, &QPushButton::clicked, this, &TRunInv::BDataBrowseClick);
    connect(BView, &QPushButton::clicked, this, &TRunInv::BViewClick);
    for (QRadioButton* rb : {RBVmatrix, RBVdata, RBVblist}) {
        connect(rb, &QRadioButton::toggled, this, &TRunInv::showViewCaption);
    }
    // A path's hint follows its text.
    for (QLineEdit* e : {EMatr, EData}) {
        connect(e, &QLineEdit::textChanged, e, &QLineEdit::setToolTip);
    }
    // Check boxes, as the user clicks them (the initial state is set without them).
    connect(CBRecord, &QCheckBox::clicked, this, &TRunInv::CBRecordClick);
    connect(CBBand, &QCheckBox::clicked, this, &TRunInv::CBBandClick);
    connect(CBTimeConst, &QCheckBox::clicked, this, &TRunInv::CBTimeConstClick);
    connect(CBLayers, &QCheckBox::clicked, this, &TRunInv::CBLayersClick);
    connect(CBRegular, &QCheckBox::clicked, this, &TRunInv::CBRegularClick);
    connect(CBT1reg, &QCheckBox::clicked, this, &TRunInv::CBT1regClick);
    connect(CBCperm, &QCheckBox::clicked, this, &TRunInv::CBCpermClick);
    connect(CBNotch, &QCheckBox::clicked, this, &TRunInv::CBNotchClick);
    connect(CBAppraise, &QCheckBox::clicked, this, &TRunInv::CBAppraiseClick);

    // Arrows write their position into the edit; typing moves the arrows.
    const std::pair<UpDown*, QLineEdit*> integerPairs[] = {
        {UpDownRecord, ERecord}, {UpDownBand, EBand}, {UpDownLayers, ELayers}};
    for (const auto& [arrows, edit] : integerPairs) {
        QLineEdit* e = edit;
        UpDown* a = arrows;
        connect(a, &UpDown::positionChanged, e, [e](int position) { e->setText(QString::number(position)); });
        connect(e, &QLineEdit::textEdited, a, [a](const QString& text) {
            a->setPosition(static_cast<int>(toLong(text.toStdString())));
        });
    }
    connect(UpDownTimeConst, &UpDown::positionChanged, ETimeConst, [this](int position) {
        ETimeConst->setText(q(formatFloat(position, "0.0")));
    });
    connect(ETimeConst, &QLineEdit::textEdited, UpDownTimeConst, [this](const QString& text) {
        // A text that is not a number leaves the arrows where they are; "Run" reports it.
        if (std::optional<double> v = editTextToFloat(text.toStdString())) {
            UpDownTimeConst->setPosition(truncToInt(*v));
        }
    });
}

void TRunInv::showValue(QLineEdit* edit, const QString& text, bool automatic) {
    edit->setText(text);
    edit->setReadOnly(automatic);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, automatic ? kAutomaticColour : QColor(Qt::white));
    edit->setPalette(p);
}

void TRunInv::showParameters() {
    const inversion::RunParameters& p = parameters_;
    EMatr->setText(q(p.matrixPath));
    EData->setText(q(p.dataPath));
    for (QLineEdit* e : {EMatr, EData}) {
        e->setToolTip(e->text());
        e->setCursorPosition(0);
    }
    showValue(ENBand, q(formatFloat(p.notchBandHz, "0.0")), false);
    (p.notchFrequencyHz == 60 ? RB60 : RB50)->setChecked(true);
    (p.notchPasses == 1 ? RBNb : RBWb)->setChecked(true);
    CBNotch->setChecked(p.notchOn);
    showNotchControls();
    CBAppraise->setChecked(session_.appraise);
    SEAppraiseRuns->setValue(session_.appraiseRuns);
    SEAppraiseRuns->setEnabled(session_.appraise);
    (p.filterMode == 1 ? RBBandF : RBMovW)->setChecked(true);

    // Each value: automatic (its box checked, the automatic text) or the value in its format.
    auto show = [](QCheckBox* box, QLineEdit* edit, UpDown* arrows, bool automatic,
                   const char* automaticText, double value, const char* format) {
        box->setChecked(automatic);
        showValue(edit, automatic ? QString::fromLatin1(automaticText) : q(formatFloat(value, format)),
                  automatic);
        if (!arrows) return;
        arrows->setEnabled(!automatic);
        if (!automatic) arrows->setPosition(truncToInt(value));
    };
    show(CBRecord, ERecord, UpDownRecord, p.windowMs == -1, "200", p.windowMs, "0.");
    show(CBBand, EBand, UpDownBand, !(p.bandHz > 0), "10", p.bandHz, "0.");
    show(CBTimeConst, ETimeConst, UpDownTimeConst, !(p.timeConstantMs > 0), "15", p.timeConstantMs, "0.");
    show(CBRegular, ERegular, nullptr, !(p.regularizationW >= 0), "auto", p.regularizationW, "0.0");
    show(CBT1reg, ET1reg, nullptr, !(p.regularizationT1 >= 0), "auto", p.regularizationT1, "0.000");
    show(CBLayers, ELayers, UpDownLayers, !(p.layers >= 1), "auto", p.layers, "0.");
    show(CBCperm, ECpx, nullptr, p.cpAutomatic != 0, "auto", p.cp, "0.00e+00");
    showViewCaption();
}

void TRunInv::showViewCaption() {
    BView->setText(RBVblist->isChecked() ? QStringLiteral("Edit") : QStringLiteral("View"));
}

void TRunInv::showNotchControls() {
    const bool on = CBNotch->isChecked();
    for (QRadioButton* rb : {RB50, RB60, RBWb, RBNb}) rb->setEnabled(on);
    showValue(ENBand, ENBand->text(), !on);
}

void TRunInv::switchEdit(QCheckBox* box, QLineEdit* edit, UpDown* arrows,
                         const QString& automaticText, const QString& editableText) {
    const bool automatic = box->isChecked();
    showValue(edit, automatic ? automaticText : editableText, automatic);
    if (!arrows) return;
    arrows->setEnabled(!automatic);
    if (!automatic) {
        const std::optional<double> v = editTextToFloat(s(edit));
        arrows->setPosition(v ? truncToInt(*v) : 0);
    }
}

void TRunInv::CBRecordClick() {
    switchEdit(CBRecord, ERecord, UpDownRecord, QStringLiteral("200"), QStringLiteral("200"));
}
void TRunInv::CBBandClick() {
    switchEdit(CBBand, EBand, UpDownBand, QStringLiteral("10"), QStringLiteral("10"));
}
void TRunInv::CBTimeConstClick() {
    switchEdit(CBTimeConst, ETimeConst, UpDownTimeConst, QStringLiteral("15"), QStringLiteral("15"));
}
void TRunInv::CBLayersClick() {
    switchEdit(CBLayers, ELayers, UpDownLayers, QStringLiteral("auto"), QStringLiteral("16"));
}
void TRunInv::CBRegularClick() {
    switchEdit(CBRegular, ERegular, nullptr, QStringLiteral("auto"), QStringLiteral("500"));
}
void TRunInv::CBT1regClick() {
    switchEdit(CBT1reg, ET1reg, nullptr, QStringLiteral("auto"), QStringLiteral("10"));
}
void TRunInv::CBCpermClick() {
    if (CBCperm->isChecked()) parameters_.cp = 7e-9;
    switchEdit(CBCperm, ECpx, nullptr, QStringLiteral("auto"), q(formatFloat(parameters_.cp, "0.00e+00")));
}
void TRunInv::CBNotchClick() { showNotchControls(); }

void TRunInv::CBAppraiseClick() { SEAppraiseRuns->setEnabled(CBAppraise->isChecked()); }

bool TRunInv::takeControls(inversion::RunParameters& p) {
    // Real values must be numbers: the first that is not stops "Run" with the conversion
    // message, and the dialog stays open.
    auto real = [this](const QLineEdit* edit, double& out) {
        const std::optional<double> v = editTextToFloat(s(edit));
        if (!v) {
            mrs::ui::ConversionError::show(this, notAValidFloatMessage(s(edit)));
            return false;
        }
        out = *v;
        return true;
    };
    // Whole numbers are read as text-to-integer: a text that is not a number gives 0, one
    // beyond the integer range the range's end.
    auto whole = [](const QLineEdit* edit) {
        return static_cast<int>(std::clamp<long>(toLong(s(edit)), INT_MIN, INT_MAX));
    };

    p.windowMs = CBRecord->isChecked() ? -1 : whole(ERecord);
    p.filterMode = RBBandF->isChecked() ? 1 : 0;
    p.bandHz = -1;
    if (!CBBand->isChecked() && !real(EBand, p.bandHz)) return false;
    double tau = -1;
    if (!CBTimeConst->isChecked() && !real(ETimeConst, tau)) return false;
    p.timeConstantMs = static_cast<float>(tau);
    p.notchOn = CBNotch->isChecked();
    p.notchFrequencyHz = RB60->isChecked() ? 60 : 50;
    p.notchPasses = RBNb->isChecked() ? 1 : 3;
    if (!real(ENBand, p.notchBandHz)) return false;
    p.regularizationW = -1;
    if (!CBRegular->isChecked() && !real(ERegular, p.regularizationW)) return false;
    p.regularizationT1 = -1;
    if (!CBT1reg->isChecked() && !real(ET1reg, p.regularizationT1)) return false;
    p.layers = CBLayers->isChecked() ? -1 : whole(ELayers);
    if (CBCperm->isChecked()) {
        p.cp = 7e-9;
        p.cpAutomatic = 1;
    } else {
        if (!real(ECpx, p.cp)) return false;
        p.cpAutomatic = 0;
    }
    p.matrixPath = s(EMatr);
    p.dataPath = s(EData);
    return true;
}

void TRunInv::BOKClick() {
    inversion::RunParameters taken = parameters_;
    if (!takeControls(taken)) return;
    // Window, band, time constant, layers and notch band within their limits, each change
    // named for the notes of the run.
    limitNotes_ = inversion::applyRunLimits(taken, inversion::ParameterSource::Dialog);
    parameters_ = taken;
    session_.notchBandHz = parameters_.notchBandHz;
    session_.appraise = CBAppraise->isChecked();
    session_.appraiseRuns = SEAppraiseRuns->value();
    appraiseRuns_ = session_.appraise ? session_.appraiseRuns : 0;
    std::string error;
    if (!inversion::saveRunParameters(parameterFile_, parameters_, &error)) {
        mrs::ui::TFErr1::showMessage(this, "could not write " + error);
    }
    runFlag_ = true;
    accept();
}

void TRunInv::BCancelClick() { reject(); }

void TRunInv::browse(QLineEdit* edit, std::string& sessionFolder, const std::string& loadedPath,
                     const char* filter) {
    const std::string folder = sessionFolder.empty() ? dialogFolder(loadedPath) : sessionFolder;
    const mrs::ui::FileChoice choice =
        mrs::ui::FileDialog::open(this, QStringLiteral("Open"), filter, folder);
    if (!choice.accepted) return;  // cancelled: the path stays as it was
    sessionFolder = std::filesystem::path(choice.path).parent_path().string();
    if (!canOpenForReading(choice.path)) {
        TFOpFile1::showPath(this, choice.path, showHelp_);
        return;
    }
    edit->setText(q(choice.path));
    edit->setCursorPosition(0);
}

void TRunInv::BMatrBrowseClick() {
    browse(EMatr, session_.matrixFolder, loaded_.matrixPath, kMatrixFilter);
}

void TRunInv::BDataBrowseClick() {
    browse(EData, session_.dataFolder, loaded_.dataPath, kDataFilter);
}

void TRunInv::BViewClick() {
    if (RBVblist->isChecked()) {
        TFView view(this, TFView::Mode::Blacklist, inversion::blacklistPathOf(s(EData)));
        view.exec();
        return;
    }
    const bool matrix = RBVmatrix->isChecked();
    const std::string path = s(matrix ? EMatr : EData);
    if (!canOpenForReading(path)) {
        TFOpFile1::showPath(this, path, showHelp_);
        return;
    }
    TFView view(this, matrix ? TFView::Mode::Matrix : TFView::Mode::Data, path);
    view.exec();
}

}  // namespace mrs::inversionui
