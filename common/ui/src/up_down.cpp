#include "mrs/ui/up_down.h"

#include <algorithm>

#include <QToolButton>
#include <QVBoxLayout>

#include "mrs/ui/font_fit.h"

namespace mrs::ui {

UpDown::UpDown(int minimum, int maximum, int position, QWidget* parent, QSize specifiedButtonPx)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)),
      position_(std::clamp(position, minimum_, maximum_)) {
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("Up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(scaledPx(this, specifiedButtonPx.width()), scaledPx(this, specifiedButtonPx.height()));
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UpDown::setPosition(int position) { position_ = std::clamp(position, minimum_, maximum_); }

void UpDown::setIncrement(int increment) { increment_ = std::max(1, increment); }

void UpDown::setAutoRepeat(bool on) {
    up_->setAutoRepeat(on);
    down_->setAutoRepeat(on);
}

void UpDown::step(int direction) {
    // In long: a step past the int range must be held at the limit, not wrap.
    const long next = static_cast<long>(position_) + static_cast<long>(direction) * increment_;
    const int held = static_cast<int>(std::clamp<long>(next, minimum_, maximum_));
    if (held == position_) return;
    position_ = held;
    emit positionChanged(position_);
}

}  // namespace mrs::ui
