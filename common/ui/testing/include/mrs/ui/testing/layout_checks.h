// Checks of a shown window's layout, shared by the GUI tests of every program: each control
// shows its text whole (the font metrics' advance of the text within the rectangle the style
// draws it in), no two controls overlap, and every control lies inside its parent and so
// inside its window. Each check returns one line per problem (empty: none), naming the
// control by its object name, so that a failing test says what is cut and by how much.
//
//   ScopedApplicationFont font(11);            // before the window is made
//   TFMain window; window.show(); ...fill the controls with their widest values...
//   EXPECT_TRUE(layoutFits(&window));
//
// What is checked:
// - QLabel (plain text; a word-wrapped label by its height), QLineEdit (also inside spin
//   boxes), push buttons, check boxes, radio buttons, tool buttons with text, group box titles
//   (in the style's font for them), every item of a combo box, the percentage of a progress
//   bar that shows one;
// - grids (QTableView and QTableWidget): every cell's text within its column and row, every
//   heading line in bold (a current column's heading is drawn bold) within its section, and,
//   unless a scroll bar is shown, every column and row inside the grid's viewport;
// - overlaps between visible sibling controls (Qt's own inner widgets, named "qt_...", and
//   the inside of composite controls are left out), controls under a group box's title;
// - every visible control inside its parent's rectangle.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace mrs::ui::testing {

// Sets the application font to a point size for as long as it lives (windows made meanwhile
// take it), then puts the previous font back.
class ScopedApplicationFont {
public:
    explicit ScopedApplicationFont(double pointSize) : previous_(QApplication::font()) {
        QFont f = previous_;
        f.setPointSizeF(pointSize);
        QApplication::setFont(f);
    }
    ~ScopedApplicationFont() { QApplication::setFont(previous_); }
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont previous_;
};

namespace layout_detail {

inline std::string nameOf(const QWidget* w) {
    std::string name = w->objectName().toStdString();
    if (name.empty()) name = "<unnamed>";
    return name + " (" + w->metaObject()->className() + ")";
}

inline std::string quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return "'" + t.toStdString() + "'";
}

// Widest line of a text, in the given metrics; '&' as a mnemonic when asked.
inline int widestLine(const QFontMetrics& fm, const QString& text, bool mnemonic = false) {
    if (mnemonic) return fm.size(Qt::TextShowMnemonic, text).width();
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

inline int lineCount(const QString& text) { return static_cast<int>(text.count(QLatin1Char('\n'))) + 1; }

// Qt's own inner widgets (the stack and bar of a tab widget, scroll-area containers, ...).
inline bool isQtInternal(const QWidget* w) { return w->objectName().startsWith(QStringLiteral("qt_")); }

// Controls whose children are their own business (drawn parts, editors, viewports).
inline bool isComposite(const QWidget* w) {
    return (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w)) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w);
}

inline bool shownIn(const QWidget* w, const QWidget* root) {
    return w == root || (w->isVisibleTo(root) && !w->isWindow());
}

// Every visible control under root (root itself first), in creation order.
inline void collect(const QWidget* root, const QWidget* w, std::vector<const QWidget*>& out) {
    out.push_back(w);
    if (w != root && isComposite(w)) return;
    if (auto* area = qobject_cast<const QScrollArea*>(w)) {
        if (area->widget() && area->widget()->isVisibleTo(root)) collect(root, area->widget(), out);
        return;
    }
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<const QWidget*>(o);
        if (!child || !shownIn(child, root) || qobject_cast<const QSizeGrip*>(child)) continue;
        collect(root, child, out);
    }
}

// The controls of a window after the layouts have handled their pending requests (a text set
// a moment ago has its room only once its layout has run).
inline std::vector<const QWidget*> controlsOf(const QWidget* root) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<const QWidget*> controls;
    collect(root, root, controls);
    return controls;
}

inline void checkText(std::vector<std::string>& out, const QWidget* w, const QString& text,
                      int needPx, int availablePx, const char* where = "contents") {
    if (needPx > availablePx) {
        out.push_back(nameOf(w) + ": text " + quoted(text) + " needs " + std::to_string(needPx) +
                      " px, its " + where + " " + std::to_string(availablePx) + " px");
    }
}

inline void checkLineEdit(std::vector<std::string>& out, const QLineEdit* edit) {
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
    if (text.isEmpty()) return;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->contentsRect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                               .marginsRemoved(edit->textMargins());
    // The edit keeps 2 px inside its contents on each side and scrolls its text as soon as the
    // text, one pixel and the cursor do not fit (the cut "....000." of a long number).
    constexpr int kHorizontalMargin = 2;
    const int cursor = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, &opt, edit);
    const QFontMetrics fm = edit->fontMetrics();
    checkText(out, edit, text, fm.horizontalAdvance(text) + 1 + cursor, contents.width() - 2 * kHorizontalMargin);
    if (fm.height() > contents.height()) {
        out.push_back(nameOf(edit) + ": text height " + std::to_string(fm.height()) +
                      " px, its contents " + std::to_string(contents.height()) + " px high");
    }
}

inline void checkLabel(std::vector<std::string>& out, const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        return;
    }
    const QFontMetrics fm = label->fontMetrics();
    QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height()) {
            out.push_back(nameOf(label) + ": wrapped text " + quoted(text) + " needs " +
                          std::to_string(need) + " px of height, has " + std::to_string(label->height()));
        }
        return;
    }
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
    const int available = r.width() - std::max(0, indent);
    const bool mnemonic = label->buddy() != nullptr;
    checkText(out, label, text, widestLine(fm, text, mnemonic), available);
    const int needH = fm.size(mnemonic ? Qt::TextShowMnemonic : 0, text).height();
    if (needH > r.height()) {
        out.push_back(nameOf(label) + ": text " + quoted(text) + " needs " + std::to_string(needH) +
                      " px of height, its contents " + std::to_string(r.height()) + " px");
    }
}

inline void checkButton(std::vector<std::string>& out, const QAbstractButton* button) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QStyle::SubElement element;
    if (qobject_cast<const QCheckBox*>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else if (auto* push = qobject_cast<const QPushButton*>(button)) {
        element = QStyle::SE_PushButtonContents;
        if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
        if (push->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        if (push->menu()) opt.features |= QStyleOptionButton::HasMenu;
    } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
        const int frame = tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        checkText(out, tool, text, widestLine(tool->fontMetrics(), text, true), tool->width() - 2 * frame);
        return;
    } else {
        return;
    }
    QRect contents = button->style()->subElementRect(element, &opt, button);
    if (!opt.icon.isNull() && element == QStyle::SE_PushButtonContents) {
        contents.setLeft(contents.left() + opt.iconSize.width() + 4);
    }
    const QFontMetrics fm = button->fontMetrics();
    checkText(out, button, text, widestLine(fm, text, true), contents.width());
    if (fm.height() > contents.height()) {
        out.push_back(nameOf(button) + ": text height " + std::to_string(fm.height()) +
                      " px, its contents " + std::to_string(contents.height()) + " px high");
    }
}

inline QRect groupBoxLabel(const QGroupBox* box) {
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
}

inline void checkGroupBox(std::vector<std::string>& out, const QGroupBox* box) {
    if (box->title().isEmpty()) return;
    const QRect label = groupBoxLabel(box);
    if (!box->rect().contains(label)) {
        out.push_back(nameOf(box) + ": title " + quoted(box->title()) + " spans x " +
                      std::to_string(label.left()) + ".." + std::to_string(label.right()) +
                      ", the box is " + std::to_string(box->width()) + " px wide");
    }
}

inline void checkComboBox(std::vector<std::string>& out, const QComboBox* combo) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.iconSize = combo->iconSize();
    opt.currentText = combo->currentText();
    opt.subControls = QStyle::SC_All;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm = combo->fontMetrics();
    // The label is drawn one pixel in from each side of the field.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (!text.isEmpty()) checkText(out, combo, text, fm.horizontalAdvance(text), field.width() - 2, "edit field");
    }
}

// The percentage a bar shows (at its widest, "100%") within the bar, and its height.
inline void checkProgressBar(std::vector<std::string>& out, const QProgressBar* bar) {
    if (!bar->isTextVisible() || bar->text().isEmpty()) return;
    QString widest = bar->format();
    widest.replace(QStringLiteral("%p"), QStringLiteral("100"));
    widest.replace(QStringLiteral("%v"), QString::number(bar->maximum()));
    widest.replace(QStringLiteral("%m"), QString::number(bar->maximum()));
    const QFontMetrics fm = bar->fontMetrics();
    const int frame = bar->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, bar);
    checkText(out, bar, widest, fm.horizontalAdvance(widest), bar->width() - 2 * frame);
    if (fm.height() > bar->height() - 2 * frame) {
        out.push_back(nameOf(bar) + ": text height " + std::to_string(fm.height()) + " px, the bar is " +
                      std::to_string(bar->height()) + " px high");
    }
}

inline void checkGrid(std::vector<std::string>& out, const QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    const QStyle* style = grid->style();
    const int gridLine = grid->showGrid() ? 1 : 0;
    // The delegate draws a cell's text inside a margin of the focus frame plus one pixel.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int rows = model->rowCount(grid->rootIndex());
    const int columns = model->columnCount(grid->rootIndex());
    const std::string name = nameOf(grid);
    for (int r = 0; r < rows; ++r) {
        if (grid->isRowHidden(r)) continue;
        for (int c = 0; c < columns; ++c) {
            if (grid->isColumnHidden(c)) continue;
            const QModelIndex index = model->index(r, c, grid->rootIndex());
            const QString text = model->data(index, Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QVariant fontData = model->data(index, Qt::FontRole);
            const QFontMetrics fm(fontData.isValid() ? fontData.value<QFont>() : grid->font());
            const int need = widestLine(fm, text);
            const int available = grid->columnWidth(c) - gridLine - 2 * textMargin;
            if (need > available) {
                out.push_back(name + ": cell (" + std::to_string(r) + ", " + std::to_string(c) + ") " +
                              quoted(text) + " needs " + std::to_string(need) + " px, the column gives " +
                              std::to_string(available));
            }
            const int needH = fm.height() * lineCount(text);
            if (needH > grid->rowHeight(r) - gridLine) {
                out.push_back(name + ": row " + std::to_string(r) + " is " + std::to_string(grid->rowHeight(r)) +
                              " px high, its text needs " + std::to_string(needH));
            }
        }
    }
    // Headings in bold: the heading of the current cell's column or row is drawn bold.
    auto checkHeader = [&](const QHeaderView* header, Qt::Orientation orientation, int count) {
        if (!header || !header->isVisibleTo(grid)) return;
        QFont bold = header->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < count; ++i) {
            if (header->isSectionHidden(i)) continue;
            const QString text = model->headerData(i, orientation, Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const int across = orientation == Qt::Horizontal ? header->sectionSize(i) : header->width();
            const int along = orientation == Qt::Horizontal ? header->height() : header->sectionSize(i);
            const int need = widestLine(fm, text);
            const int available = across - 2 * margin;
            const std::string which = std::string(orientation == Qt::Horizontal ? "heading " : "row heading ") +
                                      std::to_string(i) + " " + quoted(text);
            if (need > available) {
                out.push_back(name + ": " + which + " needs " + std::to_string(need) + " px in bold, has " +
                              std::to_string(available));
            }
            const int needH = fm.size(0, text).height();
            if (needH > along - 2 * margin) {
                out.push_back(name + ": " + which + " needs " + std::to_string(needH) + " px of height, has " +
                              std::to_string(along - 2 * margin));
            }
        }
    };
    checkHeader(grid->horizontalHeader(), Qt::Horizontal, columns);
    checkHeader(grid->verticalHeader(), Qt::Vertical, rows);
    // Without a scroll bar every column and row must be in view.
    const QWidget* viewport = grid->viewport();
    if (!grid->horizontalScrollBar()->isVisibleTo(grid)) {
        for (int c = 0; c < columns; ++c) {
            if (grid->isColumnHidden(c)) continue;
            const int left = grid->columnViewportPosition(c);
            const int right = left + grid->columnWidth(c);
            if (right > viewport->width() || left < 0) {
                out.push_back(name + ": column " + std::to_string(c) + " spans x " + std::to_string(left) +
                              ".." + std::to_string(right) + ", the grid shows 0.." +
                              std::to_string(viewport->width()));
            }
        }
    }
    if (!grid->verticalScrollBar()->isVisibleTo(grid)) {
        for (int r = 0; r < rows; ++r) {
            if (grid->isRowHidden(r)) continue;
            const int top = grid->rowViewportPosition(r);
            const int bottom = top + grid->rowHeight(r);
            if (bottom > viewport->height() || top < 0) {
                out.push_back(name + ": row " + std::to_string(r) + " spans y " + std::to_string(top) + ".." +
                              std::to_string(bottom) + ", the grid shows 0.." + std::to_string(viewport->height()));
            }
        }
    }
}

}  // namespace layout_detail

// Every control under root that does not show its text whole. skipText: object names of
// controls whose text is not checked (an edit that shows a file path of any length and keeps
// the whole path in its hint); they are still checked for overlaps and their place.
inline std::vector<std::string> textFitProblems(const QWidget* root, const QStringList& skipText = {}) {
    using namespace layout_detail;
    const std::vector<const QWidget*> controls = controlsOf(root);
    std::vector<std::string> out;
    for (const QWidget* w : controls) {
        if (!w->objectName().isEmpty() && skipText.contains(w->objectName())) continue;
        if (auto* edit = qobject_cast<const QLineEdit*>(w)) checkLineEdit(out, edit);
        else if (auto* label = qobject_cast<const QLabel*>(w)) checkLabel(out, label);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w)) checkButton(out, button);
        else if (auto* box = qobject_cast<const QGroupBox*>(w)) checkGroupBox(out, box);
        else if (auto* combo = qobject_cast<const QComboBox*>(w)) checkComboBox(out, combo);
        else if (auto* bar = qobject_cast<const QProgressBar*>(w)) checkProgressBar(out, bar);
        else if (auto* grid = qobject_cast<const QTableView*>(w)) checkGrid(out, grid);
        else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            if (auto* inner = spin->findChild<const QLineEdit*>()) checkLineEdit(out, inner);
        }
    }
    return out;
}

// Visible sibling controls that overlap, and controls that reach under a group box's title.
inline std::vector<std::string> overlapProblems(const QWidget* root) {
    using namespace layout_detail;
    const std::vector<const QWidget*> controls = controlsOf(root);
    std::vector<std::string> out;
    for (const QWidget* parent : controls) {
        if (parent != root && isComposite(parent)) continue;
        std::vector<const QWidget*> siblings;
        for (const QWidget* w : controls) {
            if (w != root && w->parentWidget() == parent && !isQtInternal(w)) siblings.push_back(w);
        }
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            for (std::size_t j = i + 1; j < siblings.size(); ++j) {
                const QRect a = siblings[i]->geometry();
                const QRect b = siblings[j]->geometry();
                if (a.intersects(b)) {
                    const QRect both = a.intersected(b);
                    out.push_back(nameOf(siblings[i]) + " and " + nameOf(siblings[j]) + " overlap by " +
                                  std::to_string(both.width()) + " x " + std::to_string(both.height()) + " px");
                }
            }
        }
        if (auto* box = qobject_cast<const QGroupBox*>(parent); box && !box->title().isEmpty()) {
            const QRect title = groupBoxLabel(box);
            for (const QWidget* w : siblings) {
                if (w->geometry().intersects(title)) {
                    out.push_back(nameOf(w) + " reaches under the title of " + nameOf(box));
                }
            }
        }
    }
    return out;
}

// Visible controls that leave their parent's rectangle (and so are cut by it).
inline std::vector<std::string> containmentProblems(const QWidget* root) {
    using namespace layout_detail;
    const std::vector<const QWidget*> controls = controlsOf(root);
    std::vector<std::string> out;
    for (const QWidget* w : controls) {
        if (w == root) continue;
        const QWidget* parent = w->parentWidget();
        if (qobject_cast<const QScrollArea*>(parent->parentWidget()) && parent->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            continue;  // the scrolled contents of a scroll area
        }
        const QRect g = w->geometry();
        if (!parent->rect().contains(g)) {
            out.push_back(nameOf(w) + " at (" + std::to_string(g.left()) + ", " + std::to_string(g.top()) + ") " +
                          std::to_string(g.width()) + " x " + std::to_string(g.height()) + " leaves " +
                          nameOf(parent) + " of " + std::to_string(parent->width()) + " x " +
                          std::to_string(parent->height()));
        }
    }
    return out;
}

// All three checks.
inline std::vector<std::string> layoutProblems(const QWidget* root, const QStringList& skipText = {}) {
    std::vector<std::string> all = textFitProblems(root, skipText);
    for (auto&& p : overlapProblems(root)) all.push_back(std::move(p));
    for (auto&& p : containmentProblems(root)) all.push_back(std::move(p));
    return all;
}

// For EXPECT_TRUE(layoutFits(&window)): fails with every problem found, one per line.
inline ::testing::AssertionResult layoutFits(const QWidget* root, const QStringList& skipText = {}) {
    const std::vector<std::string> problems = layoutProblems(root, skipText);
    if (problems.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << layout_detail::nameOf(root) << " at " << QApplication::font().pointSizeF() << " pt:";
    for (const std::string& p : problems) failure << "\n  " << p;
    return failure;
}

// For EXPECT_TRUE(isSmallWindow(&dialog)) on a shown window: a small window as every program
// shows its messages and dialogs, centred on the desktop's available area (a side longer than
// the area's at its edge), with a fixed size and no minimise or maximise button.
inline ::testing::AssertionResult isSmallWindow(const QWidget* w) {
    std::vector<std::string> problems;
    const Qt::WindowFlags f = w->windowFlags();
    if (f & Qt::WindowMinimizeButtonHint) problems.push_back("a minimise button");
    if (f & Qt::WindowMaximizeButtonHint) problems.push_back("a maximise button");
    if (w->minimumSize() != w->maximumSize()) problems.push_back("its size can be changed");
    if (const QScreen* screen = w->screen()) {
        // A side longer than the desktop's starts at its edge instead.
        const QRect desk = screen->availableGeometry(), frame = w->frameGeometry();
        const QPoint off((frame.width() <= desk.width() ? frame.center().x() - desk.center().x() : frame.left() - desk.left()),
                         (frame.height() <= desk.height() ? frame.center().y() - desk.center().y() : frame.top() - desk.top()));
        if (std::abs(off.x()) > 1 || std::abs(off.y()) > 1) {
            problems.push_back("not centred: its middle " + std::to_string(off.x()) + "," + std::to_string(off.y()) +
                               " px from the desktop's");
        }
    }
    if (problems.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << layout_detail::nameOf(w) << " is not a small window:";
    for (const std::string& p : problems) failure << "\n  " << p;
    return failure;
}

}  // namespace mrs::ui::testing
