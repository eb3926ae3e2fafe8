#include "mrs/inversionui/t_errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/inversion/run_driver.h"
#include "mrs/ui/font_fit.h"

namespace mrs::inversionui {

TErrors::TErrors(QWidget* parent, int errorCode, const QString& detail) : QDialog(parent) {
    setObjectName(QStringLiteral("TErrors"));
    setWindowTitle(QStringLiteral("Error message"));
    setModal(true);
    LMessage = new QLabel(QString::fromLatin1(inversion::errorMessage(errorCode)), this);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setAlignment(Qt::AlignCenter);
    if (!detail.isEmpty()) LMessage->setToolTip(detail);
    QFont bold = LMessage->font();
    bold.setBold(true);
    LMessage->setFont(bold);
    LMessage->setMinimumWidth(mrs::ui::fittedWidth(LMessage, {LMessage->text()}, 260));
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMessage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TErrors::showCode(QWidget* parent, int errorCode, const QString& detail) {
    TErrors window(parent, errorCode, detail);
    window.exec();
}

}  // namespace mrs::inversionui
