#include "mrs/graphsui/small_windows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mrs/graphs/loaders.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/paths.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/window_place.h"

namespace mrs::graphsui {

TFErrorMessage::TFErrorMessage(QWidget* parent)
    : MessageWindow(parent, QStringLiteral("Error message"),
                    QString::fromLatin1(mrs::graphs::kCouldNotOpenData)) {
    setObjectName(QStringLiteral("TFErrorMessage"));
}

void TFErrorMessage::showModal(QWidget* parent) {
    TFErrorMessage w(parent);
    w.exec();
}

TFNoPrint::TFNoPrint(QWidget* parent)
    : MessageWindow(parent, QStringLiteral("Error message"),
                    QStringLiteral("ERROR:   Could not write to printer")) {
    setObjectName(QStringLiteral("TFNoPrint"));
    BOK->setObjectName(QStringLiteral("BOKpr"));
    EMessage->setAlignment(Qt::AlignCenter);
}

void TFNoPrint::showModal(QWidget* parent) {
    TFNoPrint w(parent);
    w.exec();
}

TFConfImpr::TFConfImpr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFConfImpr"));
    setWindowTitle(QStringLiteral("Print options "));
    CBPrHead = new QCheckBox(QStringLiteral("Print header"), this);
    CBPrHead->setObjectName(QStringLiteral("CBPrHead"));
    CBPrHead->setChecked(true);
    auto* fitting = new QGroupBox(this);
    RBFit = new QRadioButton(QStringLiteral("Fit to page"), fitting);
    RBFit->setObjectName(QStringLiteral("RBFit"));
    RBFit->setChecked(true);
    RBKeep = new QRadioButton(QStringLiteral("Keep screen's proportions"), fitting);
    RBKeep->setObjectName(QStringLiteral("RBKeep"));
    auto* fl = new QVBoxLayout(fitting);
    fl->addWidget(RBFit);
    fl->addWidget(RBKeep);
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(BOK, &QPushButton::clicked, this, &TFConfImpr::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBPrHead);
    layout->addWidget(fitting);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border

    // The flags as the parameter file holds them now (both set without a file).
    mrs::inversion::RunParameters p;
    mrs::inversion::loadRunParameters(mrs::parameterFilePath(mrs::inversion::kRunParameterFileName), p);
    (p.fitToPage == 1 ? RBFit : RBKeep)->setChecked(true);
    CBPrHead->setChecked(p.printHeader);
}

void TFConfImpr::BOKClick() {
    const std::string path = mrs::parameterFilePath(mrs::inversion::kRunParameterFileName);
    mrs::inversion::RunParameters p;
    mrs::inversion::loadRunParameters(path, p);
    p.fitToPage = RBFit->isChecked() ? 1 : 0;
    p.printHeader = CBPrHead->isChecked();
    std::string error;
    if (!mrs::inversion::saveRunParameters(path, p, &error)) {
        mrs::ui::TFErr1::showMessage(this, error);
        return;
    }
    accept();
}

void showStartWindow(int milliseconds) {
    if (milliseconds <= 0) return;
    mrs::ui::TimedWindow w(nullptr, QStringLiteral("QUARN data processing and 1D inversion "),
                           {QStringLiteral("BREVANT"), QStringLiteral("1-D inversion of"),
                            QStringLiteral("Magnetic Resonance Sounding")},
                           milliseconds);
    w.setObjectName(QStringLiteral("TFStart"));
    w.exec();
}

void showExitWindow(int milliseconds) {
    if (milliseconds <= 0) return;
    mrs::ui::TimedWindow w(nullptr, QStringLiteral("Quit Brevant"),
                           {QStringLiteral("Thank you for using Brevant")}, milliseconds);
    w.setObjectName(QStringLiteral("TFExit"));
    w.exec();
}

void showHelpWindow(QWidget* parent, int milliseconds) {
    mrs::ui::TimedWindow w(parent, QStringLiteral("3615 HELP"),
                           {QStringLiteral("?"), QStringLiteral("Help n'est pas encore disponible")},
                           milliseconds);
    w.setObjectName(QStringLiteral("TFhelp3"));
    w.exec();
}

}  // namespace mrs::graphsui
