// Helpers of the window sources: a control is given its name as its object name (tests find
// it by that name), and texts of the core become QStrings.
#pragma once

#include <string>

#include <QString>

namespace mrs::kernel::ui {

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace mrs::kernel::ui
