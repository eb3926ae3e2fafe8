// TFErr1: the error window ("ERROR"): one message, "OK" closes.
#pragma once

#include <string>

#include "mrs/ui/message_window.h"

namespace mrs::ui {

class TFErr1 : public MessageWindow {
    Q_OBJECT
public:
    TFErr1(QWidget* parent, const QString& message);

    static void showMessage(QWidget* parent, const std::string& message);
};

}  // namespace mrs::ui
