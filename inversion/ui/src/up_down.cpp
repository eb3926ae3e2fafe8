#include "mrs/inversionui/up_down.h"

#include <algorithm>

#include <QToolButton>
#include <QVBoxLayout>

#include "mrs/ui/font_fit.h"

namespace mrs::inversionui {

UpDown::UpDown(int minimum, int maximum, int increment, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)),
      increment_(std::max(1, increment)), position_(minimum_) {
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("Up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(mrs::ui::scaledPx(this, 17), mrs::ui::scaledPx(this, 11));
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UpDown::setPosition(int position) { position_ = std::clamp(position, minimum_, maximum_); }

void UpDown::step(int direction) {
    const long next = static_cast<long>(position_) + static_cast<long>(direction) * increment_;
    const int held = static_cast<int>(std::clamp<long>(next, minimum_, maximum_));
    if (held == position_) return;
    position_ = held;
    emit positionChanged(position_);
}

}  // namespace mrs::inversionui
