#include "mrs/ui/application_names.h"

#include <QGuiApplication>

namespace mrs::ui {

void nameApplication(const QString& program) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
    QCoreApplication::setApplicationName(program);
    QGuiApplication::setDesktopFileName(program);
}

}  // namespace mrs::ui
