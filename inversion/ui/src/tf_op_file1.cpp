#include "mrs/inversionui/tf_op_file1.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace mrs::inversionui {

TFOpFile1::TFOpFile1(QWidget* parent, const QString& path, std::function<void()> showHelp)
    : MessageWindow(parent, QStringLiteral("Could not open file"), path, QStringLiteral("Edit1")),
      showHelp_(std::move(showHelp)) {
    setObjectName(QStringLiteral("TFOpFile1"));
    EMessage->setToolTip(path);
    BHelp = new QPushButton(QStringLiteral("Help"), this);
    BHelp->setObjectName(QStringLiteral("BHelp"));
    BHelp->setAutoDefault(false);
    connect(BHelp, &QPushButton::clicked, this, &TFOpFile1::BHelpClick);
    // The button row of the message window: OK, then Help beside it.
    auto* rows = qobject_cast<QBoxLayout*>(layout());
    auto* buttons = rows ? qobject_cast<QBoxLayout*>(rows->itemAt(1)->layout()) : nullptr;
    if (buttons) {
        buttons->insertWidget(buttons->indexOf(BOK) + 1, BHelp);
    } else if (rows) {
        rows->addWidget(BHelp, 0, Qt::AlignHCenter);
    }
}

void TFOpFile1::BHelpClick() {
    if (showHelp_) showHelp_();
}

void TFOpFile1::showPath(QWidget* parent, const std::string& path,
                         const std::function<void()>& showHelp) {
    TFOpFile1 window(parent, QString::fromStdString(path), showHelp);
    window.exec();
}

}  // namespace mrs::inversionui
