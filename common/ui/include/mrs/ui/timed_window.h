// The start and exit windows of the programs: a caption and a few lines of text, shown
// modally until they close themselves after their time (3000 ms in the programs).
#pragma once

#include <QDialog>
#include <QStringList>

namespace mrs::ui {

class TimedWindow : public QDialog {
    Q_OBJECT
public:
    // Each line shows in a label LText1, LText2, ...
    TimedWindow(QWidget* parent, const QString& caption, const QStringList& lines, int milliseconds);

    int milliseconds() const { return milliseconds_; }

    // Shows the window modally; returns when its time is up.
    static void showFor(QWidget* parent, const QString& caption, const QStringList& lines,
                        int milliseconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int milliseconds_;
    bool armed_ = false;
};

}  // namespace mrs::ui
