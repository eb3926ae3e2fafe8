// Where a main window goes when it first shows.
#pragma once

class QWidget;

namespace mrs::ui {

// Centres the window on the primary screen's available area (nothing without a screen).
void centreOnScreen(QWidget* window);

}  // namespace mrs::ui
