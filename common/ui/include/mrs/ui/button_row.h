// The buttons at the foot of the small windows: the "OK" that closes a message, and the row
// that holds such buttons in the middle of the window.
#pragma once

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace mrs::ui {

// An "OK" button of the dialog, named BOK, the default button (Enter presses it); a click
// accepts the dialog.
QPushButton* okButton(QDialog* dialog);

// A row with the buttons side by side, centred however wide the window grows.
QHBoxLayout* centredRow(std::initializer_list<QPushButton*> buttons);

}  // namespace mrs::ui
