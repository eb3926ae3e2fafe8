#include "mrs/ui/warning_window.h"
#include "mrs/ui/button_row.h"
#include "mrs/ui/window_place.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mrs::ui {

TFWarning::TFWarning(QWidget* parent, const QString& fileName) : QDialog(parent) {
    setObjectName(QStringLiteral("TFWarning"));
    setWindowTitle(QStringLiteral("WARNING"));
    setModal(true);
    EFileName = new QLineEdit(fileName, this);
    EFileName->setObjectName(QStringLiteral("EFileName"));
    EFileName->setReadOnly(true);
    EFileName->setCursorPosition(0);
    EFileName->setMinimumWidth(
        std::clamp(EFileName->fontMetrics().horizontalAdvance(fileName) + 24, 260, 900));
    EMessage = new QLineEdit(QStringLiteral("File exists. Overwrite?"), this);
    EMessage->setObjectName(QStringLiteral("EMessage"));
    EMessage->setReadOnly(true);
    EMessage->setFrame(false);
    EMessage->setAlignment(Qt::AlignCenter);
    EMessage->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    BOverwrite = new QPushButton(QStringLiteral("Overwrite"), this);
    BOverwrite->setObjectName(QStringLiteral("BOverwrite"));
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setDefault(true);
    connect(BOverwrite, &QPushButton::clicked, this, [this] {
        overwrite_ = true;
        accept();
    });
    connect(BCancel, &QPushButton::clicked, this, [this] {
        overwrite_ = false;
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EFileName);
    layout->addWidget(EMessage);
    layout->addLayout(centredRow({BOverwrite, BCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

bool TFWarning::askOverwrite(QWidget* parent, const std::string& fileName) {
    TFWarning window(parent, QString::fromStdString(fileName));
    window.exec();
    return window.overwrite();
}

}  // namespace mrs::ui
