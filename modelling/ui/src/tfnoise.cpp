#include "mrs/modellingui/tfnoise.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/modelling/model_form.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/font_fit.h"
#include "mrs/modellingui/small_windows.h"
#include "mrs/ui/window_place.h"

namespace mrs::modelling::ui {
namespace {

constexpr const char* kNoiseRecordFilter = "QUARN records (*.inp)|*.inp|All files (*.*)|*.*";

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* numberEdit(const char* name, QWidget* parent) {
    auto* e = named(new QLineEdit(parent), name);
    e->setAlignment(Qt::AlignRight);
    mrs::ui::fitWidth(e, {QStringLiteral("-00000.00")}, 70);
    return e;
}

QString text(double v) { return QString::fromStdString(shortestText(v)); }

}  // namespace

TFNoise::TFNoise(const NoiseSettings& settings, double larmorHz, QWidget* parent)
    : QDialog(parent), settings_(settings), larmorHz_(larmorHz) {
    setObjectName(QStringLiteral("TFNoise"));
    setWindowTitle(QStringLiteral("Add Noise"));
    setToolTip(QStringLiteral("Number of noise files (same record length) must be equal to (stacks*Nq)"));
    setModal(true);

    auto* random = named(new QGroupBox(this), "GBRand");
    auto* rl = new QHBoxLayout(random);
    CBRand = named(new QCheckBox(QStringLiteral("Random Noise"), random), "CBRand");
    ERand = numberEdit("ERand", random);
    rl->addWidget(CBRand);
    rl->addStretch();
    rl->addWidget(ERand);
    rl->addWidget(new QLabel(QStringLiteral("nV"), random));

    auto* signal = named(new QGroupBox(this), "GBSignal");
    auto* sl = new QGridLayout(signal);
    CBSignal = named(new QCheckBox(QStringLiteral("Manual signal"), signal), "CBSignal");
    sl->addWidget(CBSignal, 0, 0, 1, 4);
    EAmpl = numberEdit("EAmpl", signal);
    ET = numberEdit("ET", signal);
    EPh = numberEdit("EPh", signal);
    EFr = numberEdit("EFr", signal);
    const QString captions[4] = {QStringLiteral("E (nV)"), QStringLiteral("T2*(ms)"),
                                 QStringLiteral("Ph (\u00b0)"), QStringLiteral("DF (Hz)")};
    QLineEdit* edits[4] = {EAmpl, ET, EPh, EFr};
    for (int i = 0; i < 4; ++i) {
        sl->addWidget(new QLabel(captions[i], signal), 1 + i / 2, 2 * (i % 2));
        sl->addWidget(edits[i], 1 + i / 2, 2 * (i % 2) + 1);
    }

    auto* notch = named(new QGroupBox(this), "GBNotch");
    auto* nl = new QHBoxLayout(notch);
    CBNotch = named(new QCheckBox(QStringLiteral("Notch filter"), notch), "CBNotch");
    RB50 = named(new QRadioButton(QStringLiteral("50 Hz"), notch), "RB50");
    RB60 = named(new QRadioButton(QStringLiteral("60 Hz"), notch), "RB60");
    nl->addWidget(CBNotch);
    nl->addStretch();
    nl->addWidget(RB50);
    nl->addWidget(RB60);

    // Noise recorded in the field: kept from the model file, not offered here.
    GBFile = named(new QGroupBox(this), "GBFile");
    auto* fl = new QGridLayout(GBFile);
    CBFile = named(new QCheckBox(QStringLiteral("Noise from file"), GBFile), "CBFile");
    EName = named(new QLineEdit(GBFile), "EName");
    EName->setReadOnly(true);
    BBrowse = named(new QPushButton(QStringLiteral("Browse"), GBFile), "BBrowse");
    EAtten = numberEdit("EAtten", GBFile);
    EFNum = numberEdit("EFNum", GBFile);
    fl->addWidget(CBFile, 0, 0, 1, 4);
    fl->addWidget(EName, 1, 0, 1, 3);
    fl->addWidget(BBrowse, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("Attenuation"), GBFile), 2, 0);
    fl->addWidget(EAtten, 2, 1);
    fl->addWidget(new QLabel(QStringLiteral("Number of files"), GBFile), 2, 2);
    fl->addWidget(EFNum, 2, 3);
    GBFile->setEnabled(false);
    GBFile->setVisible(false);

    BOK = named(new QPushButton(QStringLiteral("OK"), this), "BOK");
    BOK->setDefault(true);
    BCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "BCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(random);
    layout->addWidget(signal);
    layout->addWidget(notch);
    layout->addWidget(GBFile);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border

    connect(CBRand, &QCheckBox::clicked, this, &TFNoise::CBRandClick);
    connect(CBSignal, &QCheckBox::clicked, this, &TFNoise::CBSignalClick);
    connect(CBNotch, &QCheckBox::clicked, this, &TFNoise::CBNotchClick);
    connect(CBFile, &QCheckBox::clicked, this, &TFNoise::CBFileClick);
    connect(BBrowse, &QPushButton::clicked, this, &TFNoise::BBrowseClick);
    connect(BOK, &QPushButton::clicked, this, &TFNoise::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    showSettings();
}

void TFNoise::showSettings() {
    const NoiseOptions& o = settings_.options;
    CBRand->setChecked(settings_.randomNoise);
    ERand->setText(text(settings_.randomAmplitudeNv));
    CBSignal->setChecked(o.manualSignal());
    EAmpl->setText(text(o[NoiseOptions::ManualAmplitude]));
    ET->setText(text(o[NoiseOptions::ManualT2Ms]));
    EPh->setText(text(o[NoiseOptions::ManualPhaseDeg]));
    EFr->setText(text(o[NoiseOptions::ManualDfHz]));
    CBNotch->setChecked(o.notch());
    (o[NoiseOptions::NotchHz] == 60 ? RB60 : RB50)->setChecked(true);
    CBFile->setChecked(settings_.fileNoise);
    EName->setText(QString::fromStdString(settings_.noisePath));
    EName->setToolTip(EName->text());
    EAtten->setText(text(settings_.attenuation));
    EFNum->setText(QString::number(settings_.fileCount));
    CBRandClick();
    CBSignalClick();
    CBNotchClick();
    CBFileClick();
}

void TFNoise::setEditable(QLineEdit* edit, bool editable) {
    edit->setReadOnly(!editable);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, editable ? QColor(Qt::white) : edit->palette().color(QPalette::Window));
    edit->setPalette(p);
}

void TFNoise::CBRandClick() { setEditable(ERand, CBRand->isChecked()); }

void TFNoise::CBSignalClick() {
    for (QLineEdit* e : {EAmpl, ET, EPh, EFr}) setEditable(e, CBSignal->isChecked());
}

void TFNoise::CBNotchClick() {
    RB50->setEnabled(CBNotch->isChecked());
    RB60->setEnabled(CBNotch->isChecked());
}

void TFNoise::CBFileClick() {
    for (QLineEdit* e : {EAtten, EFNum}) setEditable(e, CBFile->isChecked());
}

void TFNoise::BBrowseClick() {
    mrs::ui::FileChoice choice = mrs::ui::FileDialog::open(
        this, QStringLiteral("Noise records"), kNoiseRecordFilter, dialogFolder(EName->text().toStdString()));
    if (!choice.accepted) {
        TFOpFile::showFile(this, EName->text().toStdString());
        return;
    }
    EName->setText(QString::fromStdString(choice.path));
    EName->setToolTip(EName->text());
}

void TFNoise::BOKClick() {
    // Every edit is read; the first that is not a number stops "OK" and the dialog stays.
    double values[6] = {};
    QLineEdit* edits[6] = {ERand, EAmpl, ET, EPh, EFr, EAtten};
    for (int i = 0; i < 6; ++i) {
        const std::string typed = edits[i]->text().toStdString();
        const std::optional<double> v = editTextToFloat(typed);
        if (!v) {
            mrs::ui::ConversionError::show(this, notAValidFloatMessage(typed));
            return;
        }
        values[i] = *v;
    }
    const std::optional<int> files = editTextToInt(EFNum->text().toStdString());
    if (!files) {
        mrs::ui::ConversionError::show(this, notAValidIntegerMessage(EFNum->text().toStdString()));
        return;
    }
    NoiseSettings s = settings_;
    s.randomNoise = CBRand->isChecked();
    s.randomAmplitudeNv = values[0];
    NoiseOptions& o = s.options;
    o[NoiseOptions::ManualFlag] = CBSignal->isChecked() ? 1 : 0;
    o[NoiseOptions::ManualAmplitude] = values[1];
    o[NoiseOptions::ManualT2Ms] = values[2];
    o[NoiseOptions::ManualPhaseDeg] = values[3];
    o[NoiseOptions::ManualDfHz] = values[4];
    o[NoiseOptions::NotchFlag] = CBNotch->isChecked() ? 1 : 0;
    o[NoiseOptions::NotchHz] = RB60->isChecked() ? 60 : 50;
    acceptNoiseOptions(o, larmorHz_);
    s.fileNoise = CBFile->isChecked();
    s.noisePath = EName->text().toStdString();
    s.attenuation = values[5];
    s.fileCount = *files;
    settings_ = s;
    accept();
}

}  // namespace mrs::modelling::ui
