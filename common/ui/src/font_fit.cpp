/*
 * Sizes widgets and table grids so that their texts fit in the font in use. A width is the widest
 * text line plus what the style draws around it, which chromeWidth works out for each kind of
 * widget, raised to the caller's minimum. For grids, the column, row and row header functions
 * store their results in the grid, and fitGridSize adds these up, so it has to run after them.
 */
#include "mrs/ui/font_fit.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTableWidget>

namespace mrs::ui {
namespace {

// The font height the pixel sizes of the layouts were drawn for.
constexpr int kReferenceFontHeightPx = 13;

// Widest line of any of the texts (a grid heading may have two lines).
int widest(const QFontMetrics& fm, const QStringList& texts) {
    // Starting from 0 makes an empty list measure 0, so that padding or the minimum alone decides
    // the width.
    int w = 0;
    for (const QString& t : texts) {
        for (const QString& line : t.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    }
    return w;
}

// The grid lines drawn between cells take one pixel of each column and row.
int gridLine(const QTableView* grid) { return grid->showGrid() ? 1 : 0; }

// What the widget adds around its text: frame, margins and the style's own padding.
int chromeWidth(const QWidget* widget) {
    const QStyle* style = widget->style();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        const QMargins m = edit->textMargins();
        const int frame = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        // QLineEdit keeps 2 px of horizontal margin inside the frame and one for the cursor.
        return 2 * frame + m.left() + m.right() + 2 * 2 + 2;
    }
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        QStyleOptionSpinBox opt;
        opt.initFrom(spin);
        opt.frame = spin->hasFrame();
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        // The style lays out a trial box 200 px wide, and what the edit field does not get is
        // taken by buttons and frame. A field of 170 px gives 200 - 170 + 6 = 36.
        opt.rect = QRect(0, 0, 200, spin->sizeHint().height());
        const QRect field = style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, spin);
        return 200 - field.width() + 2 * 2 + 2;
    }
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        // Same trial layout as for the spin box; here the difference covers the drop-down arrow
        // and the frame.
        opt.rect = QRect(0, 0, 200, combo->sizeHint().height());
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        return 200 - field.width() + 2 * 2 + 2;
    }
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const QMargins m = label->contentsMargins();
        // A framed label indents its text by half an 'x' unless told otherwise.
        int indent = label->indent();
        // A negative indent means that none was set. The indent is added once, while margin and
        // frame count on both sides: with a 1 px frame, an 'x' of 6 px and no margins the sum is 2
        // + 3 + 1 = 6.
        if (indent < 0) indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        return m.left() + m.right() + 2 * label->margin() + 2 * label->frameWidth() + indent + 1;
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        // The indicator and its spacing, as the style lays out the text beside it.
        auto* button = static_cast<const QAbstractButton*>(widget);
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        // The trial rectangle is 400 px wide; if the style leaves 378 px for the contents, the
        // result is 400 - 378 + 2 = 24.
        opt.rect = QRect(0, 0, 400, button->sizeHint().height());
        const bool check = qobject_cast<const QCheckBox*>(widget) != nullptr;
        const QRect text = style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, button);
        return 400 - text.width() + 2;
    }
    if (qobject_cast<const QPushButton*>(widget)) {
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
        return 2 * margin + 2 * frame + 4;
    }
    const QMargins m = widget->contentsMargins();
    return m.left() + m.right() + 4;
}

}  // namespace

// Measures the text as one run; unlike widest, it does not split at line breaks.
int textAdvance(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().horizontalAdvance(text);
}

// Scales by the font height over the reference height and rounds up: 100 px at a height of 16
// gives (1600 + 12) / 13 = 124. Smaller fonts leave the size as it is, so layouts do not shrink.
int scaledPx(const QWidget* widget, int specifiedPx) {
    const int height = widget->fontMetrics().height();
    if (height <= kReferenceFontHeightPx) return specifiedPx;
    return (specifiedPx * height + kReferenceFontHeightPx - 1) / kReferenceFontHeightPx;
}

int fittedWidth(const QWidget* widget, const QStringList& texts, int minimumPx) {
    return std::max(minimumPx, widest(widget->fontMetrics(), texts) + chromeWidth(widget));
}

// Font, frame and margins are read at the time of the call, so set them first; the fixed width
// does not follow later changes.
void fitWidth(QWidget* widget, const QStringList& texts, int minimumPx) {
    widget->setFixedWidth(fittedWidth(widget, texts, minimumPx));
}

int fitColumn(QTableWidget* grid, int column, const QStringList& texts, int minimumPx) {
    // Cell text: the delegate's margin each side (the focus frame's and one pixel) and the grid line.
    const int cellPadding =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + gridLine(grid);
    int width = widest(grid->fontMetrics(), texts) + cellPadding;
    QString heading;
    // Without a header item the model still supplies a heading, by default the column number, and
    // that has to fit as well.
    if (QTableWidgetItem* h = grid->horizontalHeaderItem(column)) heading = h->text();
    else if (grid->horizontalHeader()->model())
        heading = grid->horizontalHeader()->model()->headerData(column, Qt::Horizontal).toString();
    if (!heading.isEmpty()) {
        // Measured in bold, the wider case, so that the heading still fits where the style draws
        // the header of a selected column in bold.
        QFont bold = grid->horizontalHeader()->font();
        bold.setBold(true);
        const int headingPadding = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid) + 4;
        width = std::max(width, widest(QFontMetrics(bold), {heading}) + headingPadding);
    }
    width = std::max(width, minimumPx);
    grid->setColumnWidth(column, width);
    return width;
}

int fitRows(QTableWidget* grid, int minimumPx) {
    const int height = std::max(minimumPx, grid->fontMetrics().height() + 6);
    // This has to come before the new default size, because the header does not go below its
    // minimum: a limit of 23 would hold back rows of 19. A limit that is already lower stays.
    grid->verticalHeader()->setMinimumSectionSize(std::min(height, grid->verticalHeader()->minimumSectionSize()));
    // Rows added later take this size too, and fitGridSize multiplies it by its row count.
    grid->verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < grid->rowCount(); ++r) grid->setRowHeight(r, height);
    return height;
}

int fitRowHeader(QTableWidget* grid, int minimumPx, int rowCount) {
    QStringList labels;
    // A negative count means the rows the grid has now. A larger one reserves room for rows still
    // to come, which are measured by their numbers: 100 on an empty grid measures "1" to "100".
    const int rows = rowCount < 0 ? grid->rowCount() : rowCount;
    for (int r = 0; r < rows; ++r) {
        if (QTableWidgetItem* h = r < grid->rowCount() ? grid->verticalHeaderItem(r) : nullptr) labels << h->text();
        else labels << QString::number(r + 1);
    }
    QFont bold = grid->verticalHeader()->font();
    bold.setBold(true);
    const int padding = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid) + 6;
    const int width = std::max(minimumPx, widest(QFontMetrics(bold), labels) + padding);
    // Fixing the width makes the minimum and maximum equal, which is how fitGridSize knows to use
    // it instead of the size hint.
    grid->verticalHeader()->setFixedWidth(width);
    return width;
}

// The row count is the number of rows to show, not the number in the grid, and no room is added
// for scroll bars. With a 1 px frame, a 20 px heading, five rows of 19 and grid lines, the height
// is 2 + 20 + 95 + 1 = 118.
QSize fitGridSize(QTableWidget* grid, int rows) {
    int width = 2 * grid->frameWidth();
    // Asking relative to the grid gives the right answer even before the window is shown, when
    // isVisible would still be false.
    if (grid->verticalHeader()->isVisibleTo(grid)) {
        const QHeaderView* header = grid->verticalHeader();
        width += header->minimumWidth() == header->maximumWidth() ? header->minimumWidth() : header->sizeHint().width();
    }
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->isColumnHidden(c)) width += grid->columnWidth(c);
    }
    int height = 2 * grid->frameWidth();
    if (grid->horizontalHeader()->isVisibleTo(grid)) height += grid->horizontalHeader()->sizeHint().height();
    height += rows * grid->verticalHeader()->defaultSectionSize();
    // One spare pixel each way, so that the last grid line is drawn inside the frame.
    const QSize size(width + gridLine(grid), height + gridLine(grid));
    grid->setFixedSize(size);
    return size;
}

}  // namespace mrs::ui
