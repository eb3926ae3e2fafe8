// The box a command raises when an edit box holds a text that is not a number
// ("'12a' is not a valid floating point value"); the command stops there.
#pragma once

#include <string>

class QWidget;

namespace mrs::ui {

class ConversionError {
public:
    // True for the conversion messages "'TEXT' is not a valid floating point value" and
    // "'TEXT' is not a valid integer value".
    static bool isConversionMessage(const std::string& message);

    // The modal error box (titled with the application's name), with an "OK" button.
    static void show(QWidget* parent, const std::string& message);
};

}  // namespace mrs::ui
