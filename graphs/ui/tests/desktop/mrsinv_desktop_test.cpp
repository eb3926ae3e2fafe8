// mrsinv on a real X server with a window manager: what the user sees of the windows, taken
// from the window system (frames included, stacking order, the screen's pixels).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "mrs/graphsui/tfkvgraphcontrol.h"
#include "mrs/graphsui/tfkvgraphic.h"
#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/ui/testing/desktop_session.h"
#include "mrs/ui/testing/modal_script.h"
#include "mrs/ui/testing/x11_desktop.h"

namespace mrs::graphsui::test {
namespace {

using namespace mrs::ui::testing;

class MrsinvDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<TestFolder>("desktop");
        for (const char* ext : {".qov", ".qid"}) {
            std::filesystem::copy_file(std::string(MRS_GRAPHS_DATA_DIR) + "/site" + ext, folder->file(std::string("site") + ext));
        }
        MainWindowOptions options;
        options.startWindowMs = 0;
        options.exitWindowMs = 0;
        window = std::make_unique<TFKVMainW>(options);
        window->show();
        ASSERT_TRUE(waitForExposed(window.get()));  // a busy desktop may take long
        window->showResults(folder->file("site.qov"));
    }
    void TearDown() override {
        window.reset();
        folder.reset();
    }

    // Main window, control bar (when open) and graph windows 1 .. n, as the server has them.
    struct Desktop {
        XWindow main;
        std::optional<XWindow> bar;
        std::vector<XWindow> graphs;  // [0] is window 1
    };
    Desktop look() {
        std::vector<const QWidget*> widgets{window.get()};
        if (window->controlBar()) widgets.push_back(window->controlBar());
        for (int i = 1; i <= window->windowCount(); ++i) widgets.push_back(window->graphWindow(i));
        std::vector<XWindow> x = settledWindows(widgets);
        Desktop d;
        d.main = x[0];
        std::size_t next = 1;
        if (window->controlBar()) d.bar = x[next++];
        d.graphs.assign(x.begin() + static_cast<std::ptrdiff_t>(next), x.end());
        return d;
    }

    // Every window framed and inside the screen, no two graph windows overlapping, the main
    // window's title bar on the screen and the main window above all the others.
    void expectTiledUnderMain(const Desktop& d) {
        const QRect screen(QPoint(0, 0), rootSize());
        EXPECT_FALSE(d.main.frame.isNull()) << "the window manager framed no window";
        EXPECT_TRUE(screen.contains(d.main.frameRect())) << "main window frame off the screen";
        EXPECT_GE(d.main.frameRect().top(), 0);
        if (d.bar) {
            EXPECT_TRUE(screen.contains(d.bar->frameRect())) << "control bar frame off the screen";
        }
        for (std::size_t i = 0; i < d.graphs.size(); ++i) {
            EXPECT_TRUE(screen.contains(d.graphs[i].frameRect())) << "graph window " << i + 1;
            for (std::size_t j = i + 1; j < d.graphs.size(); ++j) {
                EXPECT_FALSE(d.graphs[i].frameRect().intersects(d.graphs[j].frameRect()))
                    << "graph windows " << i + 1 << " and " << j + 1 << " overlap";
            }
        }
        expectMainOnTop();
    }

    void expectMainOnTop() {
        const std::vector<unsigned long> stacking = stackingOrder();
        const auto at = [&](const QWidget* w) {
            return std::find(stacking.begin(), stacking.end(), xWindowOf(w)) - stacking.begin();
        };
        const auto mainAt = at(window.get());
        ASSERT_LT(static_cast<std::size_t>(mainAt), stacking.size()) << "main window not managed";
        if (window->controlBar()) {
            EXPECT_GT(mainAt, at(window->controlBar())) << "control bar above the main window";
        }
        for (int i = 1; i <= window->windowCount(); ++i) {
            EXPECT_GT(mainAt, at(window->graphWindow(i))) << "graph window " << i << " above the main window";
        }
    }

    // The lowest line of each graph (its legend, or the colour key of the inversion graph) is
    // on the screen pixel for pixel as the window drew it.
    void expectLegendsVisible(const Desktop& d) {
        const QImage screen = grabScreen().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(screen.isNull());
        for (int i = 1; i <= window->windowCount(); ++i) {
            const QImage picture = window->graphWindow(i)->PBGraph1->image().convertToFormat(QImage::Format_RGB32);
            const QRect legend = lowestTextLine(picture);
            ASSERT_FALSE(legend.isEmpty()) << "graph window " << i << " drew nothing";
            const QPoint origin = d.graphs[static_cast<std::size_t>(i - 1)].client.topLeft();
            EXPECT_EQ(differingPixels(screen, picture, legend, origin), 0)
                << "graph window " << i << ": its lowest line (" << legend.x() << "," << legend.y() << " "
                << legend.width() << "x" << legend.height() << ") is hidden";
        }
    }

    void trigger(const char* name) { window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TFKVMainW> window;
};

TEST_F(MrsinvDesktop, DefaultLayoutTilesByFramesUnderTheMainWindow) {
    ASSERT_EQ(window->windowCount(), 6);
    ASSERT_NE(window->controlBar(), nullptr);
    const Desktop d = look();
    expectTiledUnderMain(d);
    expectLegendsVisible(d);
    // At any font every menu shows, none behind the menu bar's overflow button.
    const auto* more = window->menuBar()->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    EXPECT_TRUE(more == nullptr || !more->isVisible());
    // The control bar and the main window do not hide each other.
    ASSERT_TRUE(d.bar);
    EXPECT_FALSE(d.main.frameRect().intersects(d.bar->frameRect()));
    // The layout keeps the frames the user sees (in logical pixels where the desktop scales),
    // as the rectangles are taken every second.
    const qreal ratio = window->devicePixelRatioF();
    auto kept = [&](int n) {
        return std::abs(window->model().slot(n).rect.top * ratio - d.graphs[static_cast<std::size_t>(n - 1)].frameRect().top()) <= ratio;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept(6) && kept(5); }, 5000))
        << window->model().slot(6).rect.top << " " << d.graphs[5].frameRect().top();
}

TEST_F(MrsinvDesktop, ArrangeAndCascadeKeepFramesOnScreenAndTheMainWindowOnTop) {
    trigger("ArrangeGraph");
    const Desktop arranged = look();
    expectTiledUnderMain(arranged);
    expectLegendsVisible(arranged);

    trigger("CascadeGraph");
    const Desktop cascaded = look();
    const QRect screen(QPoint(0, 0), rootSize());
    for (const XWindow& g : cascaded.graphs) {
        EXPECT_GE(g.frameRect().top(), 0);
        EXPECT_TRUE(screen.contains(g.frameRect().topLeft()));
    }
    expectMainOnTop();
}

// The five values of _MOTIF_WM_HINTS in xprop's text: flags, functions, decorations, ...
std::vector<unsigned long> motifHints(const std::string& text) {
    std::vector<unsigned long> values;
    const std::size_t at = text.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ");
    if (at == std::string::npos) return values;
    const char* p = text.c_str() + at + 35;
    for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        values.push_back(std::strtoul(p, &end, 0));
        if (end == p) return {};
        p = end;
        while (*p == ',' || *p == ' ') ++p;
    }
    return values;
}

// What the window manager lets the user do with a window, and what the window asks of it.
std::string managerView(const QWidget* w) {
    return windowProperties(w, {"_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE"});
}

// Blocks the program for a while right after a window of that name is shown (mapped), as a
// program busy with its work does: the manager frames and places the window meanwhile, and
// the program hears of it only afterwards, all at once.
class BusyAfterShow : public QObject {
public:
    BusyAfterShow(const char* name, int ms) : name_(QString::fromLatin1(name)), ms_(ms) { qApp->installEventFilter(this); }
    ~BusyAfterShow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == name_) {
            QTimer::singleShot(0, this, [this] { std::this_thread::sleep_for(std::chrono::milliseconds(ms_)); });
        }
        return false;
    }

private:
    QString name_;
    int ms_;
};

// The control bar has a title bar to move it by and no minimise or maximise button (the
// manager offers neither); managers that go by its Motif hints draw no button at all.
TEST_F(MrsinvDesktop, ControlBarIsMovedByItsTitleBarAndHasNoMinimiseOrMaximise) {
    ASSERT_NE(window->controlBar(), nullptr);
    const QWidget* bar = window->controlBar();
    const XWindow before = settledWindows({bar}).front();
    ASSERT_GT(before.frame.top(), 0) << "the control bar has no title bar";
    const std::string view = managerView(bar);
    EXPECT_NE(view.find("_NET_WM_WINDOW_TYPE_TOOLBAR"), std::string::npos) << view;
    EXPECT_NE(view.find("_NET_WM_ACTION_MOVE"), std::string::npos) << view;
    for (const char* no : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE"}) {
        EXPECT_EQ(view.find(no), std::string::npos) << no << ": " << view;
    }
    const std::vector<unsigned long> motif = motifHints(view);
    ASSERT_EQ(motif.size(), 5u) << view;
    EXPECT_TRUE(motif[0] & 1) << "no functions named";
    EXPECT_EQ(motif[1] & 0x39, 0x00u) << "minimise, maximise or close asked for";  // all, minimise, maximise, close

    // Dragged by its title bar, it follows the pointer.
    const QPoint grip(before.client.center().x(), before.client.top() - before.frame.top() / 2);
    const QPoint by(60, 40);
    ASSERT_TRUE(dragPointer(grip, grip + by));
    const XWindow after = settledWindows({bar}).front();
    EXPECT_EQ(after.frameRect().topLeft(), before.frameRect().topLeft() + by);
}

// The small windows open centred on the screen by their frames, also when the window manager
// or the program is held up while the window is framed; with a fixed border: no minimise or
// maximise button and no resizing.
TEST_F(MrsinvDesktop, SmallWindowsAreCentredByTheirFramesWithAFixedBorder) {
    const QRect screen(QPoint(0, 0), rootSize());
    enum class Load { None, ManagerStalled, ProgramBusy };
    struct Row {
        const char* name;
        Load load;
        std::function<void()> open;
    } rows[] = {
        {"TFConfImpr", Load::None, [&] { trigger("configureimpression1"); }},
        {"TFUAxes", Load::None, [&] { window->BUsersClick(); }},
        {"TFPageSetup", Load::None, [&] { trigger("PrinterSetup"); }},
        {"TFErrorMessage", Load::None, [&] { window->showResults(folder->file("missing.qov")); }},
        {"TFUAxes", Load::ManagerStalled, [&] { window->BUsersClick(); }},
        {"TFErrorMessage", Load::ProgramBusy, [&] { window->showResults(folder->file("missing.qov")); }},
    };
    X11Desktop* desktop = X11Desktop::current();
    ASSERT_NE(desktop, nullptr);
    for (const Row& r : rows) {
        const std::string what = std::string(r.name) + (r.load == Load::ManagerStalled ? " (manager held up)"
                                                        : r.load == Load::ProgramBusy  ? " (program busy)"
                                                                                       : "");
        std::optional<BusyAfterShow> busy;
        if (r.load == Load::ProgramBusy) busy.emplace(r.name, 1500);
        if (r.load == Load::ManagerStalled) desktop->stallManager(true);
        ModalScript s;
        s.then(r.name, [&](QWidget* w) {
            if (r.load == Load::ManagerStalled) {
                QTest::qWait(1500);  // the window waits to be framed while the program runs on
                desktop->stallManager(false);
            }
            const XWindow x = settledWindows({w}).front();
            const QPoint offset = x.frameRect().center() - screen.center();
            EXPECT_LE(std::abs(offset.x()), 3) << what << " is not centred: " << offset.x() << "," << offset.y();
            EXPECT_LE(std::abs(offset.y()), 3) << what << " is not centred: " << offset.x() << "," << offset.y()
                                               << " (title bar " << x.frame.top() << " px)";
            // The manager allows no maximising and no resizing; the window asks for a title bar
            // without minimise and maximise buttons (Motif decorations 0x20 and 0x40).
            const std::string view = managerView(w);
            EXPECT_NE(view.find("_NET_WM_ACTION_MOVE"), std::string::npos) << what << ": " << view;
            for (const char* no : {"MAXIMIZE", "RESIZE"}) {
                EXPECT_EQ(view.find(no), std::string::npos) << what << ": " << view;
            }
            const std::vector<unsigned long> motif = motifHints(view);
            EXPECT_EQ(motif.size(), 5u) << view;
            if (motif.size() == 5u) {
                EXPECT_TRUE(motif[0] & 2) << "no decorations asked for";
                EXPECT_EQ(motif[2] & 0x60, 0u) << what << ": minimise or maximise button";
            }
            static_cast<QDialog*>(w)->reject();
            return true;
        });
        r.open();
        desktop->stallManager(false);
        EXPECT_TRUE(s.done()) << what;
    }
}

// Lengths of the runs of `colour` along a line of the picture.
std::vector<int> runsOf(const QImage& picture, QPoint from, QPoint step, int count, QRgb colour) {
    std::vector<int> runs;
    int run = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        if (picture.valid(p) && (picture.pixel(p) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) runs.push_back(run);
    return runs;
}

// Where the desktop scales the windows, every graph is drawn in the screen's own pixels: its
// picture has the device size of its window, its grid lines are one pixel wide (not a line
// stretched to one or two blurred pixels), and the picture of all graphs has the screen's
// size in device pixels.
TEST_F(MrsinvDesktop, GraphsAreDrawnInTheScreensOwnPixels) {
    const qreal ratio = window->devicePixelRatioF();
    if (desktopSession().scale != 1.0) {
        EXPECT_DOUBLE_EQ(ratio, desktopSession().scale);
    }
    if (desktopSession().fontDpi == 117) {
        EXPECT_NEAR(ratio, 117.0 / 96.0, 0.01);
    }
    const QRgb grid = qRgb(0, 255, 255);
    for (int i = 1; i <= window->windowCount(); ++i) {
        PaintBox* box = window->graphWindow(i)->PBGraph1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->needsDrawing(); }, 5000));
        const QImage picture = box->image().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(picture.size(), QSize(qRound(box->width() * ratio), qRound(box->height() * ratio))) << "window " << i;
        const mrs::graphs::GraphKind& k = window->model().kind(window->model().slot(i).kind);
        const int left = static_cast<int>(k.plotLeft * ratio) + 2, right = static_cast<int>(k.plotRight * ratio) - 2;
        const int top = static_cast<int>(k.plotTop * ratio) + 2, bottom = static_cast<int>(k.plotBottom * ratio) - 2;
        // A row and a column between two grid lines cross the lines of the other direction.
        const std::vector<int> across =
            runsOf(picture, QPoint(left, (top * 55 + bottom * 45) / 100), QPoint(1, 0), right - left, grid);
        const std::vector<int> down =
            runsOf(picture, QPoint((left * 55 + right * 45) / 100, top), QPoint(0, 1), bottom - top, grid);
        EXPECT_GE(across.size(), 3u) << "window " << i;
        EXPECT_GE(down.size(), 3u) << "window " << i;
        for (int run : across) EXPECT_EQ(run, 1) << "window " << i << ": a vertical grid line " << run << " pixels wide";
        for (int run : down) EXPECT_EQ(run, 1) << "window " << i << ": a horizontal grid line " << run << " pixels wide";
    }
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(folder->file("all.png")));
        trigger("saveallGR");
        ASSERT_TRUE(s.done());
    }
    const QImage saved(QString::fromStdString(folder->file("all.png")));
    EXPECT_EQ(saved.size(), rootSize());
}

}  // namespace
}  // namespace mrs::graphsui::test
