#include "mrs/ui/open_file_window.h"

namespace mrs::ui {

TFOpFile1::TFOpFile1(QWidget* parent, const QString& fileName)
    : MessageWindow(parent, QStringLiteral("Could not open file"), fileName,
                    QStringLiteral("EFileName")) {
    setObjectName(QStringLiteral("TFOpFile1"));
}

void TFOpFile1::showFile(QWidget* parent, const std::string& fileName) {
    TFOpFile1 window(parent, QString::fromStdString(fileName));
    window.exec();
}

}  // namespace mrs::ui
