#include "mrs/modellingui/small_windows.h"

#include <algorithm>

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/ui/timed_window.h"
#include "mrs/ui/button_row.h"
#include "mrs/ui/window_place.h"

namespace mrs::modelling::ui {

TFAntWrong::TFAntWrong(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFAntWrong"));
    setWindowTitle(QStringLiteral("Check loop"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    const QString texts[3] = {QStringLiteral("WARNING!"),
                              QStringLiteral("Loop of the data set does not correspond "),
                              QStringLiteral("to loop of the matrix.")};
    QLabel** labels[3] = {&LText1, &LText2, &LText3};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QStringLiteral("LText%1").arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        *labels[i] = label;
        layout->addWidget(label);
    }
    QFont bold = LText1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    LText1->setFont(bold);
    LText1->setStyleSheet(QStringLiteral("color: #c00000;"));
    BOK = mrs::ui::okButton(this);
    layout->addLayout(mrs::ui::centredRow({BOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

void TFAntWrong::showWarning(QWidget* parent) {
    TFAntWrong window(parent);
    window.exec();
}

TFNoMatrix::TFNoMatrix(QWidget* parent, const QString& message)
    : MessageWindow(parent, QStringLiteral("MRS forward modeling"), message) {
    setObjectName(QStringLiteral("TFNoMatrix"));
}

void TFNoMatrix::showMessage(QWidget* parent, const std::string& message) {
    TFNoMatrix window(parent, QString::fromStdString(message));
    window.exec();
}

TFOpFile::TFOpFile(QWidget* parent, const QString& path)
    : MessageWindow(parent, QStringLiteral("Could not Open File"), path, QStringLiteral("EFileName")) {
    setObjectName(QStringLiteral("TFOpFile"));
    EMessage->setToolTip(path);
}

void TFOpFile::showFile(QWidget* parent, const std::string& path) {
    TFOpFile window(parent, QString::fromStdString(path));
    window.exec();
}

TFReplaceSet::TFReplaceSet(QWidget* parent, const QString& basePath, int records) : QDialog(parent) {
    setObjectName(QStringLiteral("TFReplaceSet"));
    setWindowTitle(QStringLiteral("WARNING"));
    setModal(true);
    EFileName = new QLineEdit(basePath, this);
    EFileName->setObjectName(QStringLiteral("EFileName"));
    EFileName->setReadOnly(true);
    EFileName->setMinimumWidth(std::clamp(EFileName->fontMetrics().horizontalAdvance(basePath) + 24, 260, 900));
    EFileName->setCursorPosition(0);
    LMessage = new QLabel(QStringLiteral("Data set exists (%1 record%2). Replace it?")
                              .arg(records)
                              .arg(records == 1 ? QString() : QStringLiteral("s")),
                          this);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setAlignment(Qt::AlignCenter);
    BReplace = new QPushButton(QStringLiteral("Replace"), this);
    BReplace->setObjectName(QStringLiteral("BReplace"));
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setDefault(true);
    connect(BReplace, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EFileName);
    layout->addWidget(LMessage);
    layout->addLayout(mrs::ui::centredRow({BReplace, BCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFReplaceSet::askReplace(QWidget* parent, const std::string& basePath, int records) {
    TFReplaceSet window(parent, QString::fromStdString(basePath), records);
    return window.exec() == QDialog::Accepted;
}

TFNotice::TFNotice(QWidget* parent, const QString& caption, const QString& text) : QDialog(parent) {
    setObjectName(QStringLiteral("TFNotice"));
    setWindowTitle(caption);
    setModal(true);
    LNotice = new QLabel(text, this);
    LNotice->setObjectName(QStringLiteral("LNotice"));
    LNotice->setWordWrap(true);
    LNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // About 60 characters a line, wider for a font that needs it.
    LNotice->setMinimumWidth(LNotice->fontMetrics().averageCharWidth() * 60);
    BOK = mrs::ui::okButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LNotice);
    layout->addLayout(mrs::ui::centredRow({BOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFNotice::showNotice(QWidget* parent, const QString& caption, const std::string& text) {
    TFNotice window(parent, caption, QString::fromStdString(text));
    window.exec();
}

void showStartWindow(QWidget* parent, int milliseconds) {
    mrs::ui::TimedWindow window(parent, QStringLiteral("MRS forward modeling"),
                                {QStringLiteral("BREVANT"), QStringLiteral("forward modeling of "),
                                 QStringLiteral("Magnetic Resonance Sounding")},
                                milliseconds);
    window.setObjectName(QStringLiteral("TFStart"));
    window.exec();
}

void showExitWindow(QWidget* parent, int milliseconds) {
    mrs::ui::TimedWindow window(parent, QStringLiteral("Quit "),
                                {QStringLiteral("Thank you for using Brevant")}, milliseconds);
    window.setObjectName(QStringLiteral("TFExit"));
    window.exec();
}

}  // namespace mrs::modelling::ui
