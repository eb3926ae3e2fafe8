// TFOpFile1 of mrsinv: "Could not open file" with the path in question in Edit1 (also its
// hint); "OK" closes, "Help" asks the main window for its help window.
#pragma once

#include <functional>
#include <string>

#include "mrs/ui/message_window.h"

class QPushButton;

namespace mrs::inversionui {

class TFOpFile1 : public mrs::ui::MessageWindow {
    Q_OBJECT
public:
    // showHelp: called by "Help" (nothing happens when it is empty).
    TFOpFile1(QWidget* parent, const QString& path, std::function<void()> showHelp = {});

    void BHelpClick();

    static void showPath(QWidget* parent, const std::string& path,
                         const std::function<void()>& showHelp = {});

    QPushButton* BHelp = nullptr;

private:
    std::function<void()> showHelp_;
};

}  // namespace mrs::inversionui
