// Open and save dialogs that take the programs' filter strings as they have always been
// written ("Parameters files (*.qmc)|*.qmc|All files (*.*)|*.*": description and pattern
// pairs separated by '|', patterns separated by ';') and open in a given folder.
//
// The dialog does not ask about overwriting: the programs ask themselves (TFWarning).
#pragma once

#include <string>

#include <QString>

class QWidget;

namespace mrs::ui {

struct FileChoice {
    bool accepted = false;
    std::string path;     // the chosen file
    int filterIndex = 0;  // the chosen filter, 1-based as the programs count them
};

class FileDialog {
public:
    // "Text (*.x)|*.x|All (*.*)|*.*" -> "Text (*.x);;All (*.*)". Each description keeps its
    // text; a parenthesised pattern list at its end is rewritten from the pattern field
    // (Qt reads the patterns from the parentheses, separated by blanks), and one is added
    // where the description has none. A missing last pattern field counts as empty.
    static QString qtFilter(const std::string& filter);

    // folder: where the dialog opens (see mrs::dialogFolder for the remembered-path rule).
    // defaultSuffix (without dot): added to a typed name that has no extension.
    static FileChoice save(QWidget* parent, const QString& caption, const std::string& filter,
                           const std::string& folder, const QString& defaultSuffix = {});
    static FileChoice open(QWidget* parent, const QString& caption, const std::string& filter,
                           const std::string& folder);
};

}  // namespace mrs::ui
