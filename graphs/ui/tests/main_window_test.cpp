// The main window: start-up with the default configuration, the clock, the windows' commands
// (open, close and renumber, cascade), the configuration files through the menus, and the
// shortcuts.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "main_window_fixture.h"
#include "mrs/ui/window_place.h"
#include "mrs/file_io.h"
#include "mrs/graphs/layout_file.h"

namespace mrs::graphsui::test {
namespace {

using namespace mrs::graphs;

TEST(Clock, HoursAndMinutesOfTheElapsedTime) {
    struct Row {
        long long seconds;
        const char* text;
    } rows[] = {{0, "00:00"}, {59, "00:00"}, {60, "00:01"}, {3599, "00:59"}, {3600, "01:00"},
                {36000 + 125, "10:02"}};
    for (const Row& r : rows) EXPECT_EQ(TFKVMainW::elapsedText(r.seconds).toStdString(), r.text);
}

TEST_F(MainWindowTest, StartsWithTheDefaultConfigurationOnA1024By768Screen) {
    start("default_start");
    EXPECT_EQ(window->windowTitle(), "QUARN 1D inversion");
    EXPECT_EQ(window->Memo1->toPlainText(), "Welcome to QUARN virtual world. Stay with us.");
    // Bounds are frames. 280 wide at least, and as wide as every menu needs.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(20, 5));
    EXPECT_EQ(window->frameGeometry().height(), 210);
    EXPECT_GE(window->frameGeometry().width(), 280);
    EXPECT_TRUE(everyMenuShows());
    ASSERT_EQ(window->windowCount(), 6);
    // Width (1024 - 95) / 3 = 309, height (768 - 65) / 2 = 351, columns at 5, 314, 623 and
    // rows at 35, 386: windows 6 and 5 in the first column, 2 and 1 in the last.
    const QRect expected[] = {{623, 386, 309, 351}, {623, 35, 309, 351}, {314, 386, 309, 351},
                              {314, 35, 309, 351},  {5, 386, 309, 351},  {5, 35, 309, 351}};
    const int kinds[] = {5, 6, 24, 21, 3, 22};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(graph(i)->frameGeometry(), expected[i - 1]) << "window " << i;
        EXPECT_EQ(model().slot(i).kind, kinds[i - 1]);
        EXPECT_TRUE(model().slot(i).autoFlag);
        EXPECT_EQ(graph(i)->tag(), i);
        EXPECT_TRUE(window->GRF[static_cast<std::size_t>(i)]->isVisible());
    }
    EXPECT_FALSE(window->GRF[7]->isVisible());
    // Each window shows its kind's title once drawn; so does its focus-menu entry.
    EXPECT_EVENTUALLY(graph(4)->windowTitle() == QStringLiteral("QUARN inversion"));
    EXPECT_EQ(window->GRF[4]->text(), "QUARN inversion");
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(model().layout.controlBarState, kBarFromLayout);
    // 10 right of the main window, as at 280 wide.
    EXPECT_EQ(bar()->frameGeometry().topLeft(), QPoint(std::max(310, window->frameGeometry().right() + 11), 5));
    EXPECT_FALSE(window->OpenContrWindow->isEnabled());
    EXPECT_EQ(current(), 1);
    // The check marks of "Graphics" are the default roll.
    for (int k = 0; k < kKindCount; ++k) {
        EXPECT_EQ(window->graphicsItems[static_cast<std::size_t>(k)]->isChecked(),
                  kindMenuItem(k).defaultRoll) << k;
    }
    for (int k : {16, 17, 18}) EXPECT_FALSE(window->graphicsItems[static_cast<std::size_t>(k)]->isEnabled());
}

TEST_F(MainWindowTest, MenusHoldEveryItemWithItsShortcutAndSeparators) {
    start("menus");
    auto captions = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(captions(window->MFile),
              (QStringList{"load QUARN data", "-", "print selected GRAPH", "print all GRAPHs", "-",
                           "print options", "printer setup", "-", "save image of selected GRAPH",
                           "save image of all GRAPHs", "-", "close GRAPH", "close all GRAPHs", "-", "Exit"}));
    EXPECT_EQ(captions(window->MSetup),
              (QStringList{"load configuration", "load model", "-", "save current configuration",
                           "save as a model", "-", "default configuration"}));
    EXPECT_EQ(captions(window->Windows1),
              (QStringList{"open new window", "open control bar", "-", "see main window",
                           "see control bar", "cascade", "arrange", "set focus"}));
    EXPECT_EQ(window->MRun->title(), "Run ");
    // "Graphics": five groups in the order 0-5 | 6, 7, 25 | 9-12, 8 | 13-18 | 19-24, 26.
    QStringList names;
    for (QAction* a : window->MGraphics->actions()) names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, (QStringList{"GrXY1", "GrA1", "GrPh1", "GrEq1", "GrT2q1", "GrPhq1", "-", "GrFreq",
                                  "GrAmbNoise", "GrMeanS", "-", "GrXY2", "GrA2", "GrPh2", "GrT2q2",
                                  "GrEq2", "-", "GrXYse", "GrAse", "GrPhse", "GrEqse", "GrT2qse",
                                  "GrPhqse", "-", "GrInvA", "GrInvT2", "GrInvResults", "GrQuaALSgn",
                                  "GrT1z", "Grkz", "Grtrz"}));
    struct Row {
        const char* name;
        QKeySequence keys;
    } rows[] = {{"inversionresults1", QKeySequence("Ctrl+N")}, {"signals1", QKeySequence("Ctrl+Alt+N")},
                {"PrSelGR", QKeySequence("Ctrl+Alt+P")},       {"PrAllGR", QKeySequence("Ctrl+P")},
                {"configureimpression1", QKeySequence("Ctrl+O")}, {"saveselGR", QKeySequence("Ctrl+Alt+S")},
                {"saveallGR", QKeySequence("Ctrl+S")},         {"Exit1", QKeySequence("F10")},
                {"RunInversion", QKeySequence("F5")},          {"seemainwind", QKeySequence("F3")},
                {"seecontrbar", QKeySequence("F4")}};
    for (const Row& r : rows) EXPECT_EQ(action(r.name)->shortcut(), r.keys) << r.name;
}

TEST_F(MainWindowTest, ShortcutsReachTheirCommands) {
    start("shortcuts");
    window->activateWindow();
    EXPECT_EVENTUALLY(QApplication::activeWindow() == window.get());
    // Ctrl+O opens the print options; Ctrl+N and Ctrl+Alt+N the loaders' open dialogs;
    // Ctrl+S and Ctrl+Alt+S the picture dialog; Ctrl+P the print dialog, cancelled.
    struct Row {
        QKeySequence keys;
        const char* window;
    } rows[] = {{QKeySequence("Ctrl+O"), "TFConfImpr"}, {QKeySequence("Ctrl+N"), "FileDialog"},
                {QKeySequence("Ctrl+Alt+N"), "FileDialog"}, {QKeySequence("Ctrl+S"), "FileDialog"},
                {QKeySequence("Ctrl+Alt+S"), "FileDialog"}};
    auto activateMain = [this] {
        window->activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); });
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys.toString().toStdString());
        ASSERT_TRUE(activateMain());  // a closed dialog gives the focus back later
        ModalScript s;
        s.then(r.window, mrs::ui::testing::cancelDialog());
        QTest::keySequence(window.get(), r.keys);
        EXPECT_EVENTUALLY(s.done());
    }
    {
        ASSERT_TRUE(activateMain());
        ModalScript s;
        s.then("PrintDialog", mrs::ui::testing::cancelDialog()).click("TFNoPrint", "BOKpr");
        QTest::keySequence(window.get(), QKeySequence("Ctrl+P"));
        EXPECT_EVENTUALLY(s.done());
        EXPECT_EQ(s.seen(), (std::vector<std::string>{"PrintDialog", "TFNoPrint"}));
    }
    // F4 focuses the control bar, F3 the main window again, from the bar too.
    ASSERT_TRUE(activateMain());
    QTest::keyClick(window.get(), Qt::Key_F4);
    EXPECT_EVENTUALLY(QApplication::activeWindow() == bar());
    QTest::keyClick(bar(), Qt::Key_F3);
    EXPECT_EVENTUALLY(QApplication::activeWindow() == window.get());
    // F10 closes the main window.
    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_EVENTUALLY(!window->isVisible());
    EXPECT_EQ(graph(1), nullptr);
}

TEST_F(MainWindowTest, ClosingAWindowRenumbersTheLastOne) {
    start("renumber");
    trigger("KVGCloseAll");
    EXPECT_EQ(window->windowCount(), 0);
    EXPECT_EQ(bar(), nullptr);  // closing the last window closes the bar
    EXPECT_TRUE(window->OpenContrWindow->isEnabled());
    trigger("OpenContrWindow");  // nothing to control
    EXPECT_EQ(bar(), nullptr);
    for (int i = 0; i < 4; ++i) trigger("NewGraph");
    ASSERT_EQ(window->windowCount(), 4);
    // The bar opened from the menu (state 1) until it is closed (state 0).
    trigger("OpenContrWindow");
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(model().layout.controlBarState, kBarFromMenu);
    EXPECT_FALSE(window->OpenContrWindow->isEnabled());
    bar()->close();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(model().layout.controlBarState, kBarClosed);
    EXPECT_TRUE(window->OpenContrWindow->isEnabled());
    // Give the windows kinds 10, 11, 12, 13 through the "Graphics" menu.
    for (int i = 1; i <= 4; ++i) {
        window->GRFClick(i);
        ASSERT_EQ(current(), i);
        window->graphicsItems[static_cast<std::size_t>(9 + i)]->trigger();
    }
    TFKVGraphic* fourth = graph(4);
    window->GRFClick(2);
    trigger("KVGCloseGRAPH");
    ASSERT_EQ(window->windowCount(), 3);
    EXPECT_EQ(graph(2), fourth);
    EXPECT_EQ(fourth->tag(), 2);
    EXPECT_EQ(model().slot(2).kind, 13);
    EXPECT_FALSE(window->GRF[4]->isVisible());
    EXPECT_EQ(window->GRF[2]->text(), "SE: X,Y(t)");  // window 4's title after the redraw
    EXPECT_EQ(window->GRF[2]->data().toInt(), 2);
    EXPECT_EQ(model().slot(1).kind, 10);
    EXPECT_EQ(model().slot(3).kind, 12);

    // Twenty windows at most.
    while (window->windowCount() < 20) trigger("NewGraph");
    trigger("NewGraph");
    EXPECT_EQ(window->windowCount(), 20);
    EXPECT_EVENTUALLY(graph(20)->windowTitle() == QStringLiteral("FID1: X,Y(t)"));  // kind 0 in a new window

    trigger("CascadeGraph");  // windows n down to 1 at (v - 40, v, 450, 450), v from 60 by 25
    EXPECT_EQ(graph(20)->frameGeometry(), QRect(20, 60, 450, 450));
    EXPECT_EQ(graph(1)->frameGeometry(), QRect(20 + 19 * 25, 60 + 19 * 25, 450, 450));
}

TEST_F(MainWindowTest, ArrangeTilesTheWindowsOnTheScreen) {
    start("arrange");
    // Six windows on 1024 x 768: three columns of (939 / 3) by 683 / 2, from (5, 50), windows 6
    // and 5 in the first column.
    trigger("ArrangeGraph");
    EXPECT_EQ(graph(6)->frameGeometry(), QRect(5, 50, 313, 341));
    EXPECT_EQ(graph(5)->frameGeometry(), QRect(5, 391, 313, 341));
    EXPECT_EQ(graph(4)->frameGeometry(), QRect(318, 50, 313, 341));
    EXPECT_EQ(graph(1)->frameGeometry(), QRect(631, 391, 313, 341));
    // Two windows side by side, window 2 on the left; one window alone takes the whole width.
    for (int i = 6; i > 2; --i) graph(i)->close();
    trigger("ArrangeGraph");
    EXPECT_EQ(graph(2)->frameGeometry(), QRect(5, 50, 469, 683));
    EXPECT_EQ(graph(1)->frameGeometry(), QRect(474, 50, 469, 683));
    graph(2)->close();
    trigger("ArrangeGraph");
    EXPECT_EQ(graph(1)->frameGeometry(), QRect(5, 50, 939, 683));
}

TEST(StartAndExit, TheTimedWindowsComeAndGoByThemselves) {
    TestFolder folder("timed");
    MainWindowOptions options;
    options.startWindowMs = 50;
    options.exitWindowMs = 50;
    options.screenSize = QSize(1024, 768);
    std::vector<std::string> captions;
    auto note = [&](QWidget* w) {
        captions.push_back(w->windowTitle().toStdString());
        return true;  // it closes itself
    };
    std::unique_ptr<TFKVMainW> window;
    {
        ModalScript s;
        s.then("TFStart", note);
        window = std::make_unique<TFKVMainW>(options);
        EXPECT_TRUE(s.done());
    }
    window->show();
    {
        ModalScript s;
        s.then("TFExit", note);
        window->close();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"QUARN data processing and 1D inversion ", "Quit Brevant"}));
}

TEST_F(MainWindowTest, ConfigurationSavedAndLoadedThroughTheMenus) {
    start("configuration");
    // Window 2 shows kind 19 and window 1 is closed: five windows, renumbered.
    window->GRFClick(2);
    window->graphicsItems[19]->trigger();
    window->GRFClick(1);
    trigger("KVGCloseGRAPH");
    ASSERT_EQ(window->windowCount(), 5);
    mrs::ui::placeByFrame(graph(3), QRect(40, 50, 300, 200));  // as the user drags its frame
    trigger("SaveCurrentConf");
    const std::string saved = folder->read("qua_invg.kvg");
    GraphLayout layout;
    ASSERT_TRUE(readLayoutFile(layout, saved).has_value());
    EXPECT_EQ(layout.windowCount, 5);
    EXPECT_EQ(layout.windowSlots[3].rect, (WindowRect{40, 50, 300, 200}));
    const QRect main = window->frameGeometry();
    EXPECT_EQ(layout.mainWindowRect, (WindowRect{20, 5, main.width(), 210}));
    EXPECT_EQ(layout.windowSlots[1].kind, 22);  // the old window 6 took number 1
    EXPECT_EQ(layout.windowSlots[2].kind, 19);

    // "save as a model" through the save dialog; "load model" reads it back.
    {
        ModalScript s;
        s.then("FileDialog", mrs::ui::testing::chooseFile(folder->file("five.kvg")));
        trigger("SaveModelConf");
        ASSERT_TRUE(s.done());
    }
    EXPECT_EQ(folder->read("five.kvg"), saved);
    trigger("DefaultConf");
    ASSERT_EQ(window->windowCount(), 6);
    {
        ModalScript s;
        s.then("FileDialog", mrs::ui::testing::chooseFile(folder->file("five.kvg")));
        trigger("LoadModelConf");
        ASSERT_TRUE(s.done());
    }
    ASSERT_EQ(window->windowCount(), 5);
    EXPECT_EQ(graph(3)->frameGeometry(), QRect(40, 50, 300, 200));
    EXPECT_EQ(model().slot(2).kind, 19);
    EXPECT_EVENTUALLY(graph(2)->windowTitle() == QStringLiteral("FID1: w(z)"));
    EXPECT_NE(bar(), nullptr);  // the file says the bar was open

    // "load configuration" reads the default file; a new start reads it too.
    trigger("DefaultConf");
    trigger("ReadConf");
    EXPECT_EQ(window->windowCount(), 5);
    window.reset();
    start("", true);
    EXPECT_EQ(window->windowCount(), 5);
    EXPECT_EQ(model().slot(2).kind, 19);
    EXPECT_EQ(graph(3)->frameGeometry(), QRect(40, 50, 300, 200));
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(20, 5));  // fixed at start-up
    EXPECT_EQ(window->frameGeometry().height(), 210);
}

}  // namespace
}  // namespace mrs::graphsui::test
