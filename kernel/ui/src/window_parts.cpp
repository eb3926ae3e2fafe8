#include "mrs/kernelui/window_parts.h"

#include <QTimer>

namespace mrs::kernel::ui {

void OpeningDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    QTimer::singleShot(50, this, [this] {
        openingStep();
        initialised_ = true;
    });
}

}  // namespace mrs::kernel::ui
