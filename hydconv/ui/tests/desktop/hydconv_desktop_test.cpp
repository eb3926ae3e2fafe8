// hydconv on a real X server with a window manager: after Draw every window lies inside the
// screen, frames included, wherever the main window stands, and windows placed by hand stay
// where they are from one Draw to the next.
#include <QCheckBox>
#include <QRadioButton>

#include "converter_fixture.h"
#include "mrs/hydconvui/tf3deditor.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/hydconvui/time_depth_views.h"
#include "mrs/ui/testing/x11_desktop.h"
#include "mrs/ui/window_place.h"

namespace mrs::hyd::ui::test {
namespace {

using namespace mrs::ui::testing;
using mrs::hyd::view::ViewKind;

class HydconvDesktop : public ConverterTest {
protected:
    // The windows Draw opened: observation windows, the three views and the editor.
    std::vector<const QWidget*> drawn() const {
        std::vector<const QWidget*> w;
        for (const auto& o : window->observationWindows()) w.push_back(o.get());
        for (ViewKind k : {ViewKind::Hydrus, ViewKind::Brevant, ViewKind::Difference}) {
            if (window->view(k)) w.push_back(window->view(k));
        }
        if (window->editor()) w.push_back(window->editor());
        return w;
    }
    // Seven observation nodes, the 3-D editor on, the main window centred as window managers
    // place a new window.
    void loadCentred() {
        // As the fixture starts the window, with the time a busy desktop may take to show it.
        folder = std::make_unique<TestFolder>("desktop");
        ConverterWindowOptions options;
        options.seed = 5;
        options.threads = 2;
        window = std::make_unique<TFBrevantHydrus>(options);
        window->show();
        ASSERT_TRUE(waitForExposed(window.get()));
        const std::string project = copyProject("kwb", folder->path());
        mrs::ui::centreOnScreen(window.get());
        settledWindows({window.get()});
        window->CB3D->setChecked(true);
        loadHydrus(project + "/Obs_Node.out");  // and Draw
        ASSERT_EQ(window->observationWindows().size(), 7u);
        ASSERT_NE(window->editor(), nullptr);
    }
};

TEST_F(HydconvDesktop, AfterDrawEveryWindowIsInsideTheScreen) {
    ASSERT_NO_FATAL_FAILURE(loadCentred());
    const QRect screen(QPoint(0, 0), rootSize());
    for (QRadioButton* arrangement : {window->RBCascade, window->RBSideSide}) {
        arrangement->click();
        QTest::mouseClick(window->BDraw, Qt::LeftButton);
        const std::vector<const QWidget*> windows = drawn();
        ASSERT_EQ(windows.size(), 11u);
        const std::vector<XWindow> x = settledWindows(windows);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            EXPECT_FALSE(x[i].frame.isNull()) << windows[i]->windowTitle().toStdString() << " has no frame";
            EXPECT_TRUE(screen.contains(x[i].frameRect()))
                << arrangement->text().toStdString() << ": " << windows[i]->objectName().toStdString() << " at "
                << x[i].frameRect().x() << "," << x[i].frameRect().y() << " " << x[i].frameRect().width() << "x"
                << x[i].frameRect().height() << " leaves the screen";
        }
    }
}

// With "Position auto" off the time-depth windows and the editor come back at the places
// they had: no window creeps by a title bar per Draw.
TEST_F(HydconvDesktop, PlacesKeptWithPositionAutoOffDoNotCreep) {
    ASSERT_NO_FATAL_FAILURE(loadCentred());
    window->CBPos_3D->setChecked(false);
    std::vector<QRect> first;
    for (int draw = 0; draw < 3; ++draw) {
        QTest::mouseClick(window->BDraw, Qt::LeftButton);
        const std::vector<const QWidget*> all = drawn();
        const std::vector<const QWidget*> windows(all.end() - 4, all.end());  // views and editor
        std::vector<QRect> frames;
        for (const XWindow& x : settledWindows(windows)) frames.push_back(x.frameRect());
        if (draw == 0) {
            first = frames;
            continue;
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].topLeft(), first[i].topLeft()) << "Draw " << draw + 1 << ", window " << i;
        }
    }
}

// hydconv's message windows are small windows as in every program: "Draw" before any load
// says so in an "Error" window centred on the screen by its frame, with no maximise button.
TEST_F(HydconvDesktop, TheErrorWindowIsCentredByItsFrame) {
    folder = std::make_unique<TestFolder>("desktop");
    window = std::make_unique<TFBrevantHydrus>(ConverterWindowOptions{});
    window->show();
    ASSERT_TRUE(waitForExposed(window.get()));
    const QRect screen(QPoint(0, 0), rootSize());
    std::vector<std::string> shown;
    ModalScript s;
    s.then("TFHydError", [&](QWidget* w) {
        const XWindow x = settledWindows({w}).front();
        const QPoint offset = x.frameRect().center() - screen.center();
        EXPECT_LE(std::abs(offset.x()), 3) << offset.x() << "," << offset.y();
        EXPECT_LE(std::abs(offset.y()), 3) << offset.x() << "," << offset.y() << " (title bar " << x.frame.top() << " px)";
        const std::string actions = windowProperties(w, {"_NET_WM_ALLOWED_ACTIONS"});
        EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
        return answerError(&shown)(w);
    });
    QTest::mouseClick(window->BDraw, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.done(); }, 30000));
    EXPECT_EQ(shown, std::vector<std::string>{"Data must be loaded"});
}

}  // namespace
}  // namespace mrs::hyd::ui::test
