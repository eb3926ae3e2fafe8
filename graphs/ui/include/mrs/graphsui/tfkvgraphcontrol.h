// TFKVGraphControl: the control bar, a small tool window that zooms, shifts and scales the
// current graph window, keeps a memory of its limits, opens the axes dialog, and switches the
// "Graphics" menu between choosing kinds ("List") and the roll of kinds ("Roll").
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mrs::graphsui {

class TFKVMainW;

class TFKVGraphControl : public QWidget {
    Q_OBJECT
public:
    explicit TFKVGraphControl(TFKVMainW* owner);

    int tag() const { return tag_; }
    // The focus leaves the bar: the current window takes the "Auto" box as its auto flag.
    // Called before another window of the program becomes current (the platform tells the
    // bar only after the other window has been activated), and again, to no effect, when
    // the platform's deactivation arrives.
    void leave();
    bool rollMode() const;
    // The twelve limit buttons follow the "Auto" box: disabled while it is checked.
    void enableLimitButtons();
    void enableRollButtons();

    QLabel* Label1 = nullptr;
    QRadioButton* RBList = nullptr;
    QRadioButton* RBRoll = nullptr;
    QPushButton* BRollRight = nullptr;  // "<<"
    QPushButton* BRollLeft = nullptr;   // ">>"
    QLabel* Label4 = nullptr;
    QCheckBox* CBAuto = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BXplus = nullptr;
    QPushButton* BXminus = nullptr;
    QPushButton* BYPlus = nullptr;
    QPushButton* BYMinus = nullptr;
    QPushButton* BData = nullptr;
    QPushButton* BUsers = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BShiftTop = nullptr;
    QPushButton* BShiftBottom = nullptr;
    QPushButton* BShiftLeft = nullptr;
    QPushButton* BShiftRight = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* BMemPlus = nullptr;
    QPushButton* BMemMinus = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* button(const QString& caption, const char* name);
    TFKVMainW* owner_;
    int tag_ = 0;
};

}  // namespace mrs::graphsui
