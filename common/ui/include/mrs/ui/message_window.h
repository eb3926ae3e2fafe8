// A small modal window with a caption, one line of text and an "OK" button: the error and
// notice windows of the programs are all of this kind.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace mrs::ui {

class MessageWindow : public QDialog {
    Q_OBJECT
public:
    // The text shows in the read-only edit EMessage (object name textName), wide enough for
    // the whole line; BOK closes.
    MessageWindow(QWidget* parent, const QString& caption, const QString& text,
                  const QString& textName = QStringLiteral("EMessage"));

    QString text() const;

    // Shows the window modally and returns when it is closed.
    static void showModal(QWidget* parent, const QString& caption, const QString& text);

    QLineEdit* EMessage = nullptr;
    QPushButton* BOK = nullptr;
};

}  // namespace mrs::ui
