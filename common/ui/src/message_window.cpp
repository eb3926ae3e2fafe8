#include "mrs/ui/message_window.h"
#include "mrs/ui/button_row.h"
#include "mrs/ui/window_place.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mrs::ui {

MessageWindow::MessageWindow(QWidget* parent, const QString& caption, const QString& text,
                             const QString& textName)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MessageWindow"));
    setWindowTitle(caption);
    setModal(true);
    EMessage = new QLineEdit(text, this);
    EMessage->setObjectName(textName);
    EMessage->setReadOnly(true);
    EMessage->setCursorPosition(0);
    EMessage->setMinimumWidth(std::clamp(EMessage->fontMetrics().horizontalAdvance(text) + 24, 220, 900));
    BOK = okButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EMessage);
    layout->addLayout(centredRow({BOK}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mrs::ui::makeSmallWindow(this);  // centred, fixed border
}

QString MessageWindow::text() const { return EMessage->text(); }

void MessageWindow::showModal(QWidget* parent, const QString& caption, const QString& text) {
    MessageWindow window(parent, caption, text);
    window.exec();
}

}  // namespace mrs::ui
