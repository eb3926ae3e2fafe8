/*
 * Recognises the message of a failed text-to-number conversion by its wording, and shows a message
 * in a blocking critical box titled with the application name.
 */
#include "mrs/ui/conversion_error.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace mrs::ui {

bool ConversionError::isConversionMessage(const std::string& message) {
    auto endsWith = [&](const std::string& tail) {
        return message.size() >= tail.size() &&
               message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Just the opening quote and the exact tail are compared, so any text may stand between the
    // quotes, even none.
    return message.size() > 2 && message.front() == '\'' &&
           (endsWith("' is not a valid floating point value") ||
            endsWith("' is not a valid integer value"));
}

void ConversionError::show(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString::fromStdString(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ConversionError"));
    box.exec();
}

}  // namespace mrs::ui
