#include "mrs/ui/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mrs::ui {

void centreOnScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        window->move(desk.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

}  // namespace mrs::ui
