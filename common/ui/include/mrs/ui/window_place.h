// Where the top-level windows go. A rectangle of a window is the window as the user sees it,
// title bar and borders included (its frame); the window manager draws the frame, and how
// thick it is becomes known only once the manager has framed a window. Windows placed before
// that are placed with the best guess and corrected when their frame appears.
#pragma once

#include <QMargins>
#include <QRect>

class QDialog;
class QWidget;

namespace mrs::ui {

// Centres the window's frame on the primary screen's available area (nothing without a
// screen).
void centreOnScreen(QWidget* window);

// The primary screen's available area (the screen less the desktop's panels); empty without
// a screen.
QRect availableArea();

// Left, top, right and bottom of the frames the window manager draws: those of the last
// window seen framed, zero before any (and wherever there is no manager).
QMargins knownFrameMargins();

// Places a top-level window so that its frame covers `frame` (screen coordinates). The client
// area gets the frame's size less the frame extents (never below the window's minimum size);
// a window not yet framed is corrected once the manager has framed it.
void placeByFrame(QWidget* window, const QRect& frame);

// The window's frame; while the manager has not yet framed a window placed by placeByFrame,
// the frame it was placed at (frameGeometry() is then only the client area).
QRect placedFrame(const QWidget* window);

// True while a window placed before it was framed waits for its frame to be corrected.
bool placementPending(const QWidget* window);

// The frame as placeByFrame would leave it: `frame` widened to the window's minimum size.
QRect frameFor(const QWidget* window, const QRect& frame);

// `frame` moved so that it lies inside `area`, keeping its size where that fits; a side longer
// than the area's is cut to the area's. Nothing changes with an empty area.
QRect keptInside(const QRect& frame, const QRect& area);

// The window is a top-level of its own for the window manager: it can be stacked under the
// window that owns it (an owned window otherwise stays above its owner). Call before showing.
void stackIndependently(QWidget* window);

// The window is a tool bar for the window manager (on X11 _NET_WM_WINDOW_TYPE_TOOLBAR, ahead
// of the utility type of a tool window): it keeps its title bar to be moved by, and managers
// that go by the type (openbox among them) give it no minimise and no maximise button;
// managers that go by the Motif hints of a tool window with only a title show no button at
// all. A close button that a manager still draws closes the window as its own close does.
// Call before showing.
void markAsToolBar(QWidget* window);

// A small window (message, question, options, start and exit windows): centred on the desktop
// each time it is shown, a fixed border (its size is that of its contents), a title bar with
// no minimise or maximise button (and a close button when `closeButton`). Call at the end of
// the window's constructor, once its layout is set.
void makeSmallWindow(QDialog* dialog, bool closeButton = true);

}  // namespace mrs::ui
