#include "mrs/modellingui/small_windows.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/ui/timed_window.h"
#include "mrs/ui/button_row.h"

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
