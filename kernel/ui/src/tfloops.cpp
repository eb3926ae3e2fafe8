#include "mrs/kernelui/tfloops.h"

#include "widget_names.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/file_io.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/message_window.h"
#include "mrs/ui/open_file_window.h"
#include "mrs/ui/picture_print.h"
#include "mrs/ui/picture_save.h"
#include "mrs/ui/warning_window.h"
#include "mrs/ui/up_down.h"

namespace mrs::kernel::ui {
void drawLoopOutline(mrs::ui::Chart& chart, const LoopOutline& outline, int loopType) {
    chart.removeAllSeries();
    const std::vector<MapPoint> dots = outlineDots(outline, 0, loopType);
    const int tx = chart.addSeries(mrs::ui::Chart::SeriesKind::Points, Qt::black,
                                   mrs::ui::Chart::Marker::Dot, 2);
    for (const MapPoint& d : dots) chart.addPoint(tx, d.east, d.north);
    if (dots.empty()) {
        chart.setAutomaticAxes();
        return;
    }
    const AxisRange r = outlineAxisRange(dots);
    chart.setBottomAxisRange(r.minimum, r.maximum);
    chart.setLeftAxisRange(r.minimum, r.maximum);
}

TFLoops::TFLoops(const LoopSpec& transmitter, const LoopSpec& receiver, const LoopOutline& outline,
                 KernelJob& job, bool& drawSuspended, QWidget* parent)
    : OpeningDialog(parent), transmitter_(transmitter), receiver_(receiver), outline_(outline),
      job_(job), drawSuspended_(drawSuspended) {
    setObjectName(QStringLiteral("TFLoops"));
    setWindowTitle(QStringLiteral("Set Tx/Rx loops"));
    setModal(true);

    auto* tx = named(new QGroupBox(QStringLiteral("Tx loop"), this), "GBTx");
    auto* grid = new QGridLayout(tx);
    CBTx = named(new QComboBox(tx), "CBTx");
    for (const char* item : kLoopTypeItems) CBTx->addItem(QString::fromLatin1(item));
    CBTx->addItem(QString());
    CBTx->setToolTip(QStringLiteral("Set Tx loop"));
    CBTx->setPlaceholderText(QStringLiteral("Select Tx loop"));
    CBTx->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("Select Tx loop"), tx), 0, 0);
    grid->addWidget(CBTx, 0, 1, 1, 2);
    auto edit = [&](const char* name) {
        auto* e = named(new QLineEdit(tx), name);
        // As wide as the widest values of the limits: -1000 m, 50000 turns, a decimal size.
        mrs::ui::fitWidth(e, {QStringLiteral("-1000.5"), QStringLiteral("50000")}, 80);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    ETxSize = edit("ETxSize");
    ETxTurns = edit("ETxTurns");
    ETxDirect = edit("ETxDirect");
    ETxLSepar = edit("ETxLSepar");
    UDTxDirect = named(new UpDown(-360, 360, 0, tx), "UDTxDirect");
    grid->addWidget(new QLabel(QStringLiteral("Size (m)"), tx), 1, 0);
    grid->addWidget(ETxSize, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Turns"), tx), 2, 0);
    grid->addWidget(ETxTurns, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Azimuth (degr)"), tx), 3, 0);
    grid->addWidget(ETxDirect, 3, 1);
    grid->addWidget(UDTxDirect, 3, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("8-loop separat. (m)"), tx), 4, 0);
    grid->addWidget(ETxLSepar, 4, 1);
    grid->setColumnStretch(3, 1);
    connect(UDTxDirect, &UpDown::positionChanged, this, &TFLoops::UDTxDirectClick);

    ChGraph = named(new mrs::ui::Chart(this), "ChGraph");
    ChGraph->setTitle(QStringLiteral("Loops position"));
    ChGraph->setAxisTitles(QStringLiteral("East (m)"), QStringLiteral("North  (m)"));
    ChGraph->setMinimumSize(mrs::ui::scaledPx(ChGraph, 430), mrs::ui::scaledPx(ChGraph, 400));
    connect(ChGraph, &mrs::ui::Chart::doubleClicked, this, &TFLoops::ChGraphDblClick);

    BDraw = named(new QPushButton(QStringLiteral("Draw"), this), "BDraw");
    BGrSave = named(new QPushButton(QStringLiteral("Save"), this), "BGrSave");
    BGrSave->setToolTip(QStringLiteral("Format of file is selected by selecting its extention "));
    BPrint = named(new QPushButton(QStringLiteral("Print"), this), "BPrint");
    BPrint->setToolTip(QStringLiteral("Print Graph"));
    BOK = named(new QPushButton(QStringLiteral("OK"), this), "BOK");
    BCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "BCancel");
    BOK->setAutoDefault(false);
    BCancel->setAutoDefault(false);
    BDraw->setDefault(true);
    connect(BDraw, &QPushButton::clicked, this, &TFLoops::BDrawClick);
    connect(BGrSave, &QPushButton::clicked, this, &TFLoops::BGrSaveClick);
    connect(BPrint, &QPushButton::clicked, this, &TFLoops::BPrintClick);
    connect(BOK, &QPushButton::clicked, this, &TFLoops::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(tx);
    auto* picture = new QHBoxLayout;
    picture->addWidget(BDraw);
    picture->addWidget(BGrSave);
    picture->addWidget(BPrint);
    leftColumn->addLayout(picture);
    leftColumn->addStretch();
    auto* answers = new QHBoxLayout;
    answers->addWidget(BOK);
    answers->addWidget(BCancel);
    leftColumn->addLayout(answers);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(leftColumn);
    layout->addWidget(ChGraph, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Opening: the loop into the controls, then drawn unless an error was shown since the last
// successful drawing.
void TFLoops::FormShowTimer() {
    const LoopDialogForm f = showLoop(transmitter_);
    CBTx->setCurrentIndex(f.CBTx.empty() ? -1 : CBTx->findText(q(f.CBTx)));
    ETxSize->setText(q(f.ETxSize));
    ETxDirect->setText(q(f.ETxDirect));
    ETxTurns->setText(q(f.ETxTurns));
    ETxLSepar->setText(q(f.ETxLSepar));
    drawOutline();
    if (!drawSuspended_) BDrawClick();
}

LoopDialogForm TFLoops::formFromControls() const {
    return {CBTx->currentText().toStdString(), ETxSize->text().toStdString(),
            ETxDirect->text().toStdString(), ETxTurns->text().toStdString(),
            ETxLSepar->text().toStdString()};
}

bool TFLoops::validate() {
    const std::string message = validateLoopDialog(formFromControls(), transmitter_, receiver_);
    if (message.empty()) return true;
    drawSuspended_ = true;
    if (mrs::ui::ConversionError::isConversionMessage(message)) {
        mrs::ui::ConversionError::show(this, message);
    } else {
        mrs::ui::TFErr1::showMessage(this, message);
    }
    return false;
}

void TFLoops::drawOutline() {
    drawLoopOutline(*ChGraph, outline_, truncToInt(transmitter_[LoopSpec::Type]));
}

void TFLoops::rescale() {
    const std::vector<MapPoint> dots =
        outlineDots(outline_, 0, truncToInt(transmitter_[LoopSpec::Type]));
    if (dots.empty()) return;
    const AxisRange r = outlineAxisRange(dots);
    ChGraph->setBottomAxisRange(r.minimum, r.maximum);
    ChGraph->setLeftAxisRange(r.minimum, r.maximum);
}

void TFLoops::BDrawClick() {
    if (!validate()) return;
    drawSuspended_ = false;
    BuildOutline(outline_, 0, transmitter_);
    drawOutline();
    rescale();
    UDTxDirect->setPosition(truncToInt(transmitter_[LoopSpec::Azimuth]));
}

void TFLoops::UDTxDirectClick(int position) {
    if (position >= 360 || position <= -360) {
        UDTxDirect->setPosition(0);
        position = 0;
    }
    ETxDirect->setText(QString::number(position));
    if (!drawSuspended_) BDrawClick();
}

void TFLoops::ChGraphDblClick() { rescale(); }

void TFLoops::BOKClick() {
    if (!validate()) return;
    BuildOutline(outline_, 0, transmitter_);
    accept();
}

void TFLoops::BGrSaveClick() {
    mrs::ui::FileChoice choice =
        mrs::ui::FileDialog::save(this, QStringLiteral("Save picture"),
                                  mrs::ui::PictureSave::kPictureFilter,
                                  dialogFolder(job_.loopPicturePath));
    if (!choice.accepted) {
        mrs::ui::TFOpFile1::showFile(this, job_.loopPicturePath);
        return;
    }
    const mrs::ui::PictureTarget target = mrs::ui::PictureSave::target(choice.path, choice.filterIndex);
    // The question is about the file that would be replaced, which may differ from the
    // typed name once the format's extension is put on it.
    if (fileExists(target.path) && !mrs::ui::TFWarning::askOverwrite(this, target.path)) return;
    std::string error;
    if (!ChGraph->savePicture(target, &error)) {
        mrs::ui::TFErr1::showMessage(this, error);
        return;
    }
    job_.loopPicturePath = target.path;
    ParameterFileResult recorded = WriteParameters(job_, "", ParameterMode::Default);
    if (!recorded.ok()) mrs::ui::TFErr1::showMessage(this, recorded.message);
}

void TFLoops::BPrintClick() {
    const std::string pdf = dialogFolder(job_.loopPicturePath) + "/Loops_position.pdf";
    const bool printed = mrs::ui::PicturePrint::print(
        this, [this](QPrinter& printer) { ChGraph->printOn(printer); }, pdf);
    if (!printed) {
        mrs::ui::MessageWindow::showModal(this, QStringLiteral("Error message"),
                                          QStringLiteral("ERROR!   Could not print out"));
    }
}

}  // namespace mrs::kernel::ui
