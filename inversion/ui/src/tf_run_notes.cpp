#include "mrs/inversionui/tf_run_notes.h"

#include <algorithm>

#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "mrs/ui/font_fit.h"
#include "mrs/ui/button_row.h"

namespace mrs::inversionui {

TFRunNotes::TFRunNotes(QWidget* parent, const QStringList& lines) : QDialog(parent) {
    setObjectName(QStringLiteral("TFRunNotes"));
    setWindowTitle(QStringLiteral("Inversion notes"));
    setModal(true);
    LBNotes = new QListWidget(this);
    LBNotes->setObjectName(QStringLiteral("LBNotes"));
    LBNotes->addItems(lines);
    BOK = mrs::ui::okButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LBNotes, 1);
    layout->addLayout(mrs::ui::centredRow({BOK}));

    const int scroll = LBNotes->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = mrs::ui::fittedWidth(LBNotes, lines, mrs::ui::scaledPx(this, 360)) + scroll;
    const int rows = std::clamp(static_cast<int>(lines.size()), 3, 15);
    resize(std::min(width + mrs::ui::scaledPx(this, 30), 1000),
           rows * (LBNotes->fontMetrics().height() + 4) + mrs::ui::scaledPx(this, 80));
}

void TFRunNotes::showLines(QWidget* parent, const QStringList& lines) {
    TFRunNotes window(parent, lines);
    window.exec();
}

}  // namespace mrs::inversionui
