// TFOpFile1: "Could not open file" with the file name, shown when a file dialog is
// cancelled or a file cannot be opened; "OK" closes.
#pragma once

#include <string>

#include "mrs/ui/message_window.h"

namespace mrs::ui {

class TFOpFile1 : public MessageWindow {
    Q_OBJECT
public:
    TFOpFile1(QWidget* parent, const QString& fileName);

    static void showFile(QWidget* parent, const std::string& fileName);
};

}  // namespace mrs::ui
