/*
 * Shows an error text in a MessageWindow captioned ERROR, kept on the stack so that it lives just
 * until exec returns.
 */
#include "mrs/ui/err_window.h"

namespace mrs::ui {

TFErr1::TFErr1(QWidget* parent, const QString& message)
    : MessageWindow(parent, QStringLiteral("ERROR"), message) {
    setObjectName(QStringLiteral("TFErr1"));
}

void TFErr1::showMessage(QWidget* parent, const std::string& message) {
    TFErr1 window(parent, QString::fromStdString(message));
    window.exec();
}

}  // namespace mrs::ui
