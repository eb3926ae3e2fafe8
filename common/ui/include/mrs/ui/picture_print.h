// Printing a window's drawing (a chart) through the print dialog. Where the platform has no
// printer, the dialog offers printing to a PDF file, and that is preset with a file name.
#pragma once

#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace mrs::ui {

class PicturePrint {
public:
    using Print = std::function<void(QPrinter& printer)>;

    // Shows the print dialog; confirmed, calls print with the chosen printer and returns
    // true; cancelled (or a PDF file that could not be put in place), returns false. pdfPath is the file proposed when no printer is
    // installed (the user can change it in the dialog).
    static bool print(QWidget* parent, const Print& print, const std::string& pdfPath);

    // True when the platform has at least one printer.
    static bool hasPrinter();
};

}  // namespace mrs::ui
