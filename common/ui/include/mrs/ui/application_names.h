// The names every program of the suite gives its application object: the organisation and
// the program's own name, which place its settings (~/.config/mrs-suite/PROGRAM.conf), and
// the desktop entry that the window manager matches the windows to.
#pragma once

#include <QString>

namespace mrs::ui {

inline constexpr const char* kOrganisationName = "mrs-suite";

// Call after the application object is made; program is the executable's name.
void nameApplication(const QString& program);

}  // namespace mrs::ui
