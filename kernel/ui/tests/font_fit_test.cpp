// Font-derived sizes: at every font size a fitted control shows its widest text whole by the
// shared layout check, edits, spin boxes and grid cells without a wasted pixel, and never below
// the specified size.
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "mrs/ui/font_fit.h"
#include "mrs/ui/testing/layout_checks.h"

namespace {

using namespace mrs::ui;
using namespace mrs::ui::testing;

class FontFit : public ::testing::TestWithParam<double> {};

TEST_P(FontFit, FittedControlsShowTheirWidestText) {
    ScopedApplicationFont font(GetParam());
    struct Row {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        bool tight;  // one pixel less cuts the text
    };
    const QString text = QStringLiteral("1000000.0");
    const Row rows[] = {
        {"edit", [&](QWidget* p) { return new QLineEdit(text, p); }, true},
        {"spin", [](QWidget* p) {
             auto* s = new QSpinBox(p);
             s->setRange(0, 1000000);
             s->setValue(1000000);
             return s;
         }, true},
        {"button", [](QWidget* p) { return new QPushButton(QStringLiteral("Scale auto"), p); }, false},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Frequency shift"), p); }, false},
        {"radio button", [](QWidget* p) { return new QRadioButton(QStringLiteral("South"), p); }, false},
        {"framed label", [](QWidget* p) {
             auto* l = new QLabel(QStringLiteral("Max. pulse mom. (A-ms)"), p);
             l->setFrameShape(QFrame::Box);
             return l;
         }, false},
        {"combo", [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->addItems({QStringLiteral("circular (type 1)"), QStringLiteral("eight square (type 4)")});
             return c;
         }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        QWidget* w = row.make(&window);
        w->setObjectName(QString::fromLatin1(row.name));
        layout->addWidget(w);
        layout->addStretch();
        QStringList texts = {text};
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            texts = {c->itemText(0), c->itemText(1)};
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            texts = {b->text()};
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            texts = {l->text()};
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            texts = {spin->text()};
        }
        fitWidth(w, texts, 20);
        window.show();
        EXPECT_TRUE(layoutFits(&window));
        if (row.tight) {
            w->setFixedWidth(w->width() - 1);
            EXPECT_FALSE(textFitProblems(&window).empty()) << "one pixel less still fits: the fit wastes room";
        }
        EXPECT_EQ(fittedWidth(w, {QStringLiteral("1")}, 300), 300) << "the specified size is the minimum";
    }
}

// A grid that grows to ten rows, with a two-line heading in bold: every column in view.
TEST_P(FontFit, GridColumnsRowsAndRowLabels) {
    ScopedApplicationFont font(GetParam());
    QWidget window;
    auto* grid = new QTableWidget(1, 2, &window);
    grid->setObjectName(QStringLiteral("SGData"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Pulse\n(A-ms)"), QStringLiteral("Signal freq.\n(Hz)")});
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitRows(grid, 10);
    const int pulse = fitColumn(grid, 0, {QStringLiteral("1000000.0")}, 20);
    fitColumn(grid, 1, {QStringLiteral("2009.55")}, 20);
    fitRowHeader(grid, 0, 10);
    fitGridSize(grid, 10);
    EXPECT_EQ(fitColumn(grid, 0, {QStringLiteral("1")}, 500), 500) << "the specified width is the minimum";
    grid->setColumnWidth(0, pulse);
    window.resize(grid->size() + QSize(10, 10));
    grid->setRowCount(10);
    for (int r = 0; r < 10; ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QStringLiteral("1000000.0")));
        grid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("2009.55")));
    }
    window.show();
    grid->setCurrentCell(9, 1);
    EXPECT_TRUE(layoutFits(&window));
    grid->setColumnWidth(0, pulse - 1);
    EXPECT_FALSE(textFitProblems(&window).empty()) << "one pixel less still fits: the fit wastes room";
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontFit, ::testing::Values(8.0, 11.0, 14.0),
                         [](const ::testing::TestParamInfo<double>& row) {
                             return std::to_string(static_cast<int>(row.param)) + "pt";
                         });

}  // namespace
