#include "mrs/hydconvui/tf3deditor.h"

#include <optional>

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/hydconvui/message_windows.h"
#include "mrs/text_format.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/font_fit.h"

namespace mrs::hyd::ui {
namespace {

using view::ViewKind;

QString q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* field(const char* name, QWidget* parent, int minimumPx = 60) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    mrs::ui::fitWidth(e, {QStringLiteral("-0000.00")}, minimumPx);
    return e;
}

QLabel* label(const char* text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Reads a field strictly; shows the conversion error and gives nullopt for a text that is not
// a number.
std::optional<double> number(QWidget* parent, const QLineEdit* e) {
    const std::string text = e->text().toStdString();
    std::optional<double> v = editTextToFloat(text);
    if (!v) mrs::ui::ConversionError::show(parent, notAValidFloatMessage(text));
    return v;
}

}  // namespace

TF3DEditor::TF3DEditor(ConverterSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
    setObjectName(QStringLiteral("TF3DEditor"));
    setWindowTitle(QStringLiteral("3-D editor"));

    ETimeStep = field("ETimeStep", this);
    ETimeStep->setToolTip(QStringLiteral("Set 0 for autimatic time-step"));
    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(label("Time step: ", this));
    stepRow->addWidget(ETimeStep);
    // Says when the views use a larger step than the field asks for.
    LStepNote = label("", this, "LStepNote");
    LStepNote->setVisible(false);
    stepRow->addWidget(LStepNote);
    stepRow->addStretch();

    ETimeMin = field("ETimeMin", this);
    ETimeMax = field("ETimeMax", this);
    EDepthMin = field("EDepthMin", this);
    EDepthMax = field("EDepthMax", this);
    ETetaMin = field("ETetaMin", this);
    ETetaMax = field("ETetaMax", this);
    auto* grid = new QGridLayout;
    grid->addWidget(label("Time", this), 0, 1, Qt::AlignCenter);
    grid->addWidget(label("Depth", this), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("\u03b8"), this), 0, 3, Qt::AlignCenter);
    grid->addWidget(label("Min: ", this), 1, 0);
    grid->addWidget(label("Max: ", this), 2, 0);
    grid->addWidget(ETimeMin, 1, 1);
    grid->addWidget(ETimeMax, 2, 1);
    grid->addWidget(EDepthMin, 1, 2);
    grid->addWidget(EDepthMax, 2, 2);
    grid->addWidget(ETetaMin, 1, 3);
    grid->addWidget(ETetaMax, 2, 3);

    RBHYD = new QRadioButton(QStringLiteral("HYDR."), this);
    RBHYD->setObjectName(QStringLiteral("RBHYD"));
    RBBrv = new QRadioButton(QStringLiteral("Brv."), this);
    RBBrv->setObjectName(QStringLiteral("RBBrv"));
    RBDif = new QRadioButton(QStringLiteral("Diff."), this);
    RBDif->setObjectName(QStringLiteral("RBDif"));
    auto* views = new QButtonGroup(this);
    BSet = new QPushButton(QStringLiteral("Set"), this);
    BSet->setObjectName(QStringLiteral("BSet"));
    mrs::ui::fitWidth(BSet, {BSet->text()}, 60);
    auto* viewRow = new QHBoxLayout;
    for (QRadioButton* rb : {RBHYD, RBBrv, RBDif}) {
        views->addButton(rb);
        viewRow->addWidget(rb);
    }
    viewRow->addStretch();
    viewRow->addWidget(BSet);
    connect(RBHYD, &QRadioButton::clicked, this, [this] { RBClick(ViewKind::Hydrus); });
    connect(RBBrv, &QRadioButton::clicked, this, [this] { RBClick(ViewKind::Brevant); });
    connect(RBDif, &QRadioButton::clicked, this, [this] { RBClick(ViewKind::Difference); });
    connect(BSet, &QPushButton::clicked, this, &TF3DEditor::BSetClick);

    // The colour legend: red, yellow, lime, aqua, blue from the minimum to the maximum.
    auto* bars = new QHBoxLayout;
    bars->setSpacing(0);
    for (const char* colour : {"#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff"}) {
        auto* bar = new QFrame(this);
        bar->setFixedHeight(mrs::ui::scaledPx(this, 12));
        bar->setMinimumWidth(mrs::ui::scaledPx(this, 40));
        bar->setStyleSheet(QStringLiteral("background-color: %1;").arg(QString::fromLatin1(colour)));
        bars->addWidget(bar);
    }
    Lmin = label("0.00", this, "Lmin");
    LHalf = label("0.20", this, "LHalf");
    LMax = label("0.40", this, "LMax");
    auto* legendLabels = new QHBoxLayout;
    legendLabels->addWidget(Lmin);
    legendLabels->addStretch();
    legendLabels->addWidget(LHalf);
    legendLabels->addStretch();
    legendLabels->addWidget(LMax);

    ERMSE_3D = field("ERMSE_3D", this, 80);
    E_RMSEV = field("E_RMSEV", this, 80);
    mrs::ui::fitWidth(ERMSE_3D, {QStringLiteral("0.000000")}, 80);
    mrs::ui::fitWidth(E_RMSEV, {QStringLiteral("00000.000")}, 80);
    ERMSE_3D->setReadOnly(true);
    E_RMSEV->setReadOnly(true);
    auto* misfits = new QHBoxLayout;
    misfits->addWidget(label("RMSE(3D)", this));
    misfits->addWidget(ERMSE_3D);
    misfits->addWidget(label("RMSE(V)", this));
    misfits->addWidget(E_RMSEV);
    misfits->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(stepRow);
    layout->addLayout(grid);
    layout->addLayout(viewRow);
    layout->addLayout(bars);
    layout->addLayout(legendLabels);
    layout->addLayout(misfits);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ETimeStep->setText(q(formatFloat(settings_.timeStep3d, "0.00")));
    selectView(static_cast<ViewKind>(std::clamp(settings_.view3d, 0, 2)));
}

ViewKind TF3DEditor::selectedView() const {
    if (RBBrv->isChecked()) return ViewKind::Brevant;
    if (RBDif->isChecked()) return ViewKind::Difference;
    return ViewKind::Hydrus;
}

void TF3DEditor::selectView(ViewKind kind) {
    (kind == ViewKind::Brevant ? RBBrv : kind == ViewKind::Difference ? RBDif : RBHYD)->setChecked(true);
    RBClick(kind);
}

void TF3DEditor::RBClick(ViewKind kind) {
    settings_.view3d = static_cast<int>(kind);
    showStored(kind);
}

void TF3DEditor::showStored(ViewKind kind) {
    const view::ViewRanges r = view::storedRanges(settings_, kind);
    ETimeMin->setText(q(formatFloat(r.timeMin, "0.00")));
    ETimeMax->setText(q(formatFloat(r.timeMax, "0.00")));
    EDepthMin->setText(q(formatFloat(r.depthMin, "0.00")));
    EDepthMax->setText(q(formatFloat(r.depthMax, "0.00")));
    ETetaMin->setText(q(formatFloat(r.waterMin, "0.00")));
    ETetaMax->setText(q(formatFloat(r.waterMax, "0.00")));
}

void TF3DEditor::showScale(double lo, double hi) {
    Lmin->setText(q(formatFloat(lo, "0.00")));
    LHalf->setText(q(formatFloat((lo + hi) / 2, "0.00")));
    LMax->setText(q(formatFloat(hi, "0.00")));
}

void TF3DEditor::showStepNote(const std::string& note) {
    LStepNote->setText(q(note));
    LStepNote->setVisible(!note.empty());
}

void TF3DEditor::showMisfits(double rmsDifference, double rmsVolumeMm) {
    ERMSE_3D->setText(q(formatFloat(rmsDifference, "0.000000")));
    E_RMSEV->setText(q(formatFloat(rmsVolumeMm, "0.000")));
}

bool TF3DEditor::timeStep(double& step) {
    std::optional<double> v = number(this, ETimeStep);
    if (v) step = *v;
    return v.has_value();
}

void TF3DEditor::BSetClick() {
    view::ViewRanges r;
    double step = 0;
    if (!timeStep(step)) return;
    for (auto [edit, value] : {std::pair{ETimeMin, &r.timeMin}, std::pair{ETimeMax, &r.timeMax},
                               std::pair{EDepthMin, &r.depthMin}, std::pair{EDepthMax, &r.depthMax},
                               std::pair{ETetaMin, &r.waterMin}, std::pair{ETetaMax, &r.waterMax}}) {
        std::optional<double> v = number(this, edit);
        if (!v) return;
        *value = *v;
    }
    if (const std::string problem = view::checkRanges(r); !problem.empty()) {
        TFHydError::showMessage(this, problem);
        return;
    }
    const ViewKind kind = selectedView();
    view::storeRanges(settings_, kind, r);
    settings_.view3d = static_cast<int>(kind);
    settings_.timeStep3d = step;
    showScale(r.waterMin, r.waterMax);
    emit rangesSet(kind);
}

}  // namespace mrs::hyd::ui
