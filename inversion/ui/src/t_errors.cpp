#include "mrs/inversionui/t_errors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/inversion/run_driver.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/button_row.h"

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
    BOK = mrs::ui::okButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMessage);
    layout->addLayout(mrs::ui::centredRow({BOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TErrors::showCode(QWidget* parent, int errorCode, const QString& detail) {
    TErrors window(parent, errorCode, detail);
    window.exec();
}

}  // namespace mrs::inversionui
