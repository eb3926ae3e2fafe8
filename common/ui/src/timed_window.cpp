#include "mrs/ui/timed_window.h"
#include "mrs/ui/window_place.h"

#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace mrs::ui {

TimedWindow::TimedWindow(QWidget* parent, const QString& caption, const QStringList& lines,
                         int milliseconds)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint), milliseconds_(milliseconds) {
    setObjectName(QStringLiteral("TimedWindow"));
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(10);
    int n = 0;
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setObjectName(QStringLiteral("LText%1").arg(++n));
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        f.setBold(true);
        label->setFont(f);
        layout->addWidget(label);
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this, false);  // centred, fixed border
}

void TimedWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (armed_) return;
    armed_ = true;
    // A precise timer: a coarse one may fire up to 5 % early.
    QTimer::singleShot(milliseconds_, Qt::PreciseTimer, this, &QDialog::accept);
}

void TimedWindow::showFor(QWidget* parent, const QString& caption, const QStringList& lines,
                          int milliseconds) {
    TimedWindow window(parent, caption, lines, milliseconds);
    window.exec();
}

}  // namespace mrs::ui
