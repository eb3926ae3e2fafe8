#include "mrs/graphsui/tfkvgraphcontrol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "mrs/graphs/graph_controls.h"
#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/ui/font_fit.h"

namespace mrs::graphsui {

using mrs::graphs::ShiftButton;
using mrs::graphs::ZoomButton;

QPushButton* TFKVGraphControl::button(const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TFKVGraphControl::TFKVGraphControl(TFKVMainW* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner) {
    setObjectName(QStringLiteral("TFKVGraphControl"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" "));
    auto heading = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    Label1 = heading(QStringLiteral("Graph"), "Label1");
    RBList = new QRadioButton(QStringLiteral("List"), this);
    RBList->setObjectName(QStringLiteral("RBList"));
    RBList->setChecked(true);
    RBRoll = new QRadioButton(QStringLiteral("Roll"), this);
    RBRoll->setObjectName(QStringLiteral("RBRoll"));
    BRollRight = button(QStringLiteral("<<"), "BRollRight");
    BRollLeft = button(QStringLiteral(">>"), "BRollLeft");
    Label4 = heading(QStringLiteral("Control"), "Label4");
    CBAuto = new QCheckBox(QStringLiteral("Auto"), this);
    CBAuto->setObjectName(QStringLiteral("CBAuto"));
    CBAuto->setChecked(true);
    Label2 = heading(QStringLiteral("Zoom"), "Label2");
    BXplus = button(QStringLiteral("x+"), "BXplus");
    BXminus = button(QStringLiteral("x-"), "BXminus");
    BYPlus = button(QStringLiteral("y+"), "BYPlus");
    BYMinus = button(QStringLiteral("y-"), "BYMinus");
    BData = button(QStringLiteral("data"), "BData");
    BUsers = button(QStringLiteral("users"), "BUsers");
    Label3 = heading(QStringLiteral("Shift"), "Label3");
    // Arrow glyphs stand for the symbol-font captions of the shift buttons.
    BShiftTop = button(QString(QChar(0x25B2)), "BShiftTop");
    BShiftBottom = button(QString(QChar(0x25BC)), "BShiftBottom");
    BShiftLeft = button(QString(QChar(0x25C0)), "BShiftLeft");
    BShiftRight = button(QString(QChar(0x25B6)), "BShiftRight");
    Label6 = heading(QStringLiteral("Memory"), "Label6");
    BMemPlus = button(QStringLiteral("m+"), "BMemPlus");
    BMemMinus = button(QStringLiteral("m-"), "BMemMinus");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    int row = 0;
    grid->addWidget(Label1, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(RBList, row++, 0, 1, 2);
    grid->addWidget(RBRoll, row++, 0, 1, 2);
    grid->addWidget(BRollRight, row, 0);
    grid->addWidget(BRollLeft, row++, 1);
    grid->addWidget(Label4, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(CBAuto, row++, 0, 1, 2);
    grid->addWidget(Label2, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(BXplus, row, 0);
    grid->addWidget(BXminus, row++, 1);
    grid->addWidget(BYPlus, row, 0);
    grid->addWidget(BYMinus, row++, 1);
    grid->addWidget(BData, row++, 0, 1, 2);
    grid->addWidget(BUsers, row++, 0, 1, 2);
    grid->addWidget(Label3, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(BShiftTop, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(BShiftLeft, row, 0);
    grid->addWidget(BShiftRight, row++, 1);
    grid->addWidget(BShiftBottom, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(Label6, row++, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(BMemPlus, row, 0);
    grid->addWidget(BMemMinus, row++, 1);
    grid->setRowStretch(row, 1);
    // The paired buttons share one width, the widest caption's; "data" and "users" span both.
    const QStringList pairCaptions{QStringLiteral("x+"), QStringLiteral("x-"), QStringLiteral("y+"),
                                   QStringLiteral("y-"), QStringLiteral("m+"), QStringLiteral("m-"),
                                   QStringLiteral("<<"), QStringLiteral(">>"), BShiftTop->text()};
    for (QPushButton* b : {BRollRight, BRollLeft, BXplus, BXminus, BYPlus, BYMinus, BShiftTop, BShiftBottom,
                           BShiftLeft, BShiftRight, BMemPlus, BMemMinus}) {
        mrs::ui::fitWidth(b, pairCaptions, 28);
    }
    for (QPushButton* b : {BData, BUsers}) {
        b->setMinimumWidth(mrs::ui::fittedWidth(b, {QStringLiteral("users"), QStringLiteral("data")}, 56));
    }

    connect(RBList, &QRadioButton::clicked, this, &TFKVGraphControl::enableRollButtons);
    connect(RBRoll, &QRadioButton::clicked, this, &TFKVGraphControl::enableRollButtons);
    connect(BRollRight, &QPushButton::clicked, owner_, [this] { owner_->rollClick(-1); });
    connect(BRollLeft, &QPushButton::clicked, owner_, [this] { owner_->rollClick(+1); });
    connect(CBAuto, &QCheckBox::clicked, owner_, [this] { owner_->CBAutoClick(); });
    connect(BXplus, &QPushButton::clicked, owner_, [this] { owner_->zoomClick(ZoomButton::XPlus); });
    connect(BXminus, &QPushButton::clicked, owner_, [this] { owner_->zoomClick(ZoomButton::XMinus); });
    connect(BYPlus, &QPushButton::clicked, owner_, [this] { owner_->zoomClick(ZoomButton::YPlus); });
    connect(BYMinus, &QPushButton::clicked, owner_, [this] { owner_->zoomClick(ZoomButton::YMinus); });
    connect(BShiftTop, &QPushButton::clicked, owner_, [this] { owner_->shiftClick(ShiftButton::Up); });
    connect(BShiftBottom, &QPushButton::clicked, owner_, [this] { owner_->shiftClick(ShiftButton::Down); });
    connect(BShiftLeft, &QPushButton::clicked, owner_, [this] { owner_->shiftClick(ShiftButton::Left); });
    connect(BShiftRight, &QPushButton::clicked, owner_, [this] { owner_->shiftClick(ShiftButton::Right); });
    connect(BData, &QPushButton::clicked, owner_, [this] { owner_->BDataClick(); });
    connect(BUsers, &QPushButton::clicked, owner_, [this] { owner_->BUsersClick(); });
    connect(BMemPlus, &QPushButton::clicked, owner_, [this] { owner_->BMemPlusClick(); });
    connect(BMemMinus, &QPushButton::clicked, owner_, [this] { owner_->BMemMinusClick(); });
    enableRollButtons();
    enableLimitButtons();
}

void TFKVGraphControl::leave() {
    if (tag_ == 0) return;
    tag_ = 0;
    owner_->controlBarDeactivated();
}

bool TFKVGraphControl::rollMode() const { return RBRoll->isChecked(); }

void TFKVGraphControl::enableRollButtons() {
    BRollRight->setEnabled(rollMode());
    BRollLeft->setEnabled(rollMode());
}

void TFKVGraphControl::enableLimitButtons() {
    const bool on = !CBAuto->isChecked();
    for (QPushButton* b : {BData, BUsers, BMemMinus, BMemPlus, BXminus, BXplus, BYMinus, BYPlus,
                           BShiftTop, BShiftBottom, BShiftLeft, BShiftRight}) {
        b->setEnabled(on);
    }
}

bool TFKVGraphControl::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        tag_ = 1;
    } else if (e->type() == QEvent::WindowDeactivate) {
        leave();
    }
    return QWidget::event(e);
}

void TFKVGraphControl::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    owner_->controlBarShown();
}

void TFKVGraphControl::closeEvent(QCloseEvent* e) {
    e->accept();
    owner_->controlBarClosed();
}

}  // namespace mrs::graphsui
