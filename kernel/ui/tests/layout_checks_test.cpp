// The shared layout checks find what a user sees as cut: an edit that scrolls its number, a
// grid column or heading narrower than its text, a grid column pushed out of view, controls
// on top of each other and a control that leaves its window.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "mrs/ui/testing/layout_checks.h"

namespace {

using namespace mrs::ui::testing;

bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems) {
        if (p.find(what) != std::string::npos) return true;
    }
    return false;
}

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

TEST(LayoutChecks, AFittedWindowPasses) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = named(new QLineEdit(QStringLiteral("1000000.0")), "EWide");
    layout->addWidget(edit);
    layout->addWidget(named(new QLabel(QStringLiteral("Max. pulse mom. (A-ms)")), "LText"));
    auto* box = named(new QGroupBox(QStringLiteral("Geoelectrical cross-section")), "GBox");
    (new QHBoxLayout(box))->addWidget(named(new QPushButton(QStringLiteral("Set loops")), "BSet"));
    layout->addWidget(box);
    window.show();
    EXPECT_TRUE(layoutFits(&window));
}

TEST(LayoutChecks, TextsNarrowerThanTheirControlsAreFound) {
    QWidget window;
    window.resize(400, 300);
    auto* edit = named(new QLineEdit(QStringLiteral("1000000.0"), &window), "EMaxPulse");
    edit->setGeometry(5, 5, edit->fontMetrics().horizontalAdvance(QStringLiteral("1000000.0")), 24);
    auto* label = named(new QLabel(QStringLiteral("Resistivity (ohm-m)"), &window), "LCut");
    label->setGeometry(5, 40, 30, 20);
    auto* button = named(new QPushButton(QStringLiteral("Scale auto"), &window), "BScale");
    button->setGeometry(5, 70, 30, 26);
    auto* box = named(new QGroupBox(QStringLiteral("Geoelectrical cross-section"), &window), "GBCut");
    box->setGeometry(5, 100, 40, 60);
    window.show();
    const std::vector<std::string> problems = textFitProblems(&window);
    for (const char* control : {"EMaxPulse", "LCut", "BScale", "GBCut"}) {
        EXPECT_TRUE(mentions(problems, control)) << control;
    }
    const std::vector<std::string> skipped = textFitProblems(&window, {QStringLiteral("EMaxPulse")});
    EXPECT_FALSE(mentions(skipped, "EMaxPulse"));
    EXPECT_TRUE(mentions(skipped, "LCut"));
}

// The three faults of a grid: a cell, a bold heading, and a column pushed out of view by a
// wider row header.
TEST(LayoutChecks, GridCellsHeadingsAndColumnsOutOfViewAreFound) {
    QWidget window;
    auto* grid = named(new QTableWidget(10, 2, &window), "SGData");
    grid->setHorizontalHeaderLabels({QStringLiteral("Pulse"), QStringLiteral("Resistivity")});
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics fm = grid->fontMetrics();
    grid->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("2009.55")));  // no room for the margins
    grid->setColumnWidth(1, 200);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("2009.55")));
    grid->setGeometry(0, 0, 150, 400);
    window.resize(300, 420);
    window.show();
    const std::vector<std::string> problems = textFitProblems(&window);
    EXPECT_TRUE(mentions(problems, "cell (0, 0)"));
    EXPECT_TRUE(mentions(problems, "column 1 spans x"));
    EXPECT_FALSE(mentions(problems, "heading 1"));

    grid->setColumnWidth(1, QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Resistivity")));
    EXPECT_TRUE(mentions(textFitProblems(&window), "heading 1 'Resistivity' needs"));
}

TEST(LayoutChecks, OverlapsAndControlsLeavingTheirParentAreFound) {
    QWidget window;
    window.resize(200, 100);
    auto* a = named(new QPushButton(QStringLiteral("OK"), &window), "BOK");
    auto* b = named(new QPushButton(QStringLiteral("Cancel"), &window), "BCancel");
    a->setGeometry(0, 0, 100, 30);
    b->setGeometry(90, 0, 100, 30);
    auto* box = named(new QGroupBox(QStringLiteral("Run"), &window), "GBRun");
    box->setGeometry(0, 40, 150, 50);
    auto* inside = named(new QLineEdit(box), "EInside");
    inside->setGeometry(100, 20, 80, 24);  // beyond the box's right edge
    auto* under = named(new QLabel(QStringLiteral("x"), box), "LUnder");
    under->setGeometry(2, 0, 20, 10);  // on the title
    auto* outside = named(new QPushButton(QStringLiteral("Exit"), &window), "BExit");
    outside->setGeometry(140, 70, 100, 30);
    window.show();

    const std::vector<std::string> overlaps = overlapProblems(&window);
    EXPECT_TRUE(mentions(overlaps, "BOK (QPushButton) and BCancel (QPushButton) overlap by 10 x 30 px"));
    EXPECT_TRUE(mentions(overlaps, "LUnder (QLabel) reaches under the title"));
    EXPECT_TRUE(mentions(overlaps, "GBRun (QGroupBox) and BExit (QPushButton) overlap"));
    const std::vector<std::string> outsides = containmentProblems(&window);
    EXPECT_TRUE(mentions(outsides, "EInside (QLineEdit) at (100, 20) 80 x 24 leaves GBRun"));
    EXPECT_TRUE(mentions(outsides, "BExit (QPushButton) at (140, 70) 100 x 30 leaves <unnamed>"));
    EXPECT_FALSE(mentions(outsides, "BOK"));
}

}  // namespace
