#include "mrs/inversionui/t_errors.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mrs/inversion/run_driver.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/button_row.h"
#include "mrs/ui/window_place.h"

namespace mrs::inversionui {

TErrors::TErrors(QWidget* parent, int errorCode, const QString& detail) : QDialog(parent) {
    setObjectName(QStringLiteral("TErrors"));
    setWindowTitle(QStringLiteral("Error message"));
    setModal(true);
    LMessage = new QLabel(QString::fromLatin1(inversion::errorMessage(errorCode)), this);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setAlignment(Qt::AlignCenter);
    QFont bold = LMessage->font();
    bold.setBold(true);
    LMessage->setFont(bold);
    LMessage->setMinimumWidth(mrs::ui::fittedWidth(LMessage, {LMessage->text()}, 260));
    LDetail = new QLabel(detail, this);
    LDetail->setObjectName(QStringLiteral("LDetail"));
    LDetail->setAlignment(Qt::AlignCenter);
    LDetail->setWordWrap(true);
    LDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // One line as wide as the message, or as the detail up to a readable width.
    LDetail->setMinimumWidth(std::min(mrs::ui::fittedWidth(LDetail, {detail}, LMessage->minimumWidth()),
                                      std::max(LMessage->minimumWidth(), mrs::ui::scaledPx(this, 560))));
    LDetail->setVisible(!detail.isEmpty());
    BOK = mrs::ui::okButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMessage);
    layout->addWidget(LDetail);
    layout->addLayout(mrs::ui::centredRow({BOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

void TErrors::showCode(QWidget* parent, int errorCode, const QString& detail) {
    TErrors window(parent, errorCode, detail);
    window.exec();
}

}  // namespace mrs::inversionui
