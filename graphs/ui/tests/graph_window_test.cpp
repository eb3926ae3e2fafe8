// The graph windows, the control bar and the axes dialog, driven with the mouse and the
// buttons: zoom frame, edge scrolling, the limit buttons and their memory, Roll mode, and the
// dialog's messages.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mrs/graphsui/small_windows.h"
#include "mrs/graphsui/tfuaxes.h"
#include "mrs/ui/testing/layout_checks.h"
#include "mrs/ui/up_down.h"

namespace mrs::graphsui::test {
namespace {

using namespace mrs::graphs;
using mrs::ui::testing::typeInto;

class GraphWindowTest : public MainWindowTest {
protected:
    // Makes window w current and takes it off automatic limits, as a user does: "Auto"
    // unchecked in the bar, then the focus back to the window.
    void autoOff(int w) {
        window->GRFClick(w);
        bar()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == bar(); }));
        QTest::mouseClick(bar()->CBAuto, Qt::LeftButton, {}, QPoint(8, bar()->CBAuto->height() / 2));
        ASSERT_FALSE(bar()->CBAuto->isChecked());
        EXPECT_TRUE(bar()->BXplus->isEnabled());
        graph(w)->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this, w] { return QApplication::activeWindow() == graph(w); }));
        ASSERT_FALSE(model().slot(w).autoFlag);
        ASSERT_EQ(current(), w);
    }

    // "users" with the four limits typed and "OK".
    void typeLimits(const QString& xmin, const QString& xmax, const QString& ymin, const QString& ymax) {
        ModalScript s;
        s.then("TFUAxes", [&](QWidget* w) {
            auto* d = static_cast<TFUAxes*>(w);
            typeInto(d->ENA_minX, xmin);
            typeInto(d->ENA_maxX, xmax);
            typeInto(d->ENA_minY, ymin);
            typeInto(d->ENA_maxY, ymax);
            QTest::mouseClick(d->BNA_ok, Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(bar()->BUsers, Qt::LeftButton);
        ASSERT_TRUE(s.done());
    }

    AxisLimits view() const { return model().kind(model().layout.currentKind).view; }
};

void expectLimits(const AxisLimits& v, float xmin, float xmax, float ymin, float ymax) {
    EXPECT_FLOAT_EQ(v.xmin, xmin);
    EXPECT_FLOAT_EQ(v.xmax, xmax);
    EXPECT_FLOAT_EQ(v.ymin, ymin);
    EXPECT_FLOAT_EQ(v.ymax, ymax);
}

// "Auto" unchecked acts on the current window at once: "x+" right after it, the focus still
// in the bar, keeps its wider range (the redraw does not take the data's limits again).
TEST_F(GraphWindowTest, UncheckingAutoActsBeforeTheFocusLeavesTheBar) {
    start("auto_at_once");
    window->GRFClick(2);
    bar()->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == bar(); }));
    ASSERT_TRUE(model().slot(2).autoFlag);
    QTest::mouseClick(bar()->CBAuto, Qt::LeftButton, {}, QPoint(8, bar()->CBAuto->height() / 2));
    ASSERT_FALSE(bar()->CBAuto->isChecked());
    EXPECT_FALSE(model().slot(2).autoFlag);
    EXPECT_TRUE(model().slot(1).autoFlag);  // the other windows keep theirs
    const AxisLimits before = view();  // an empty kind: -1e5 .. 1e5
    ASSERT_NE(before.xmin, 0.0f);
    const float r = before.xmax - before.xmin;
    QTest::mouseClick(bar()->BXplus, Qt::LeftButton);
    EXPECT_EQ(QApplication::activeWindow(), bar());
    EXPECT_FLOAT_EQ(view().xmin, before.xmin - 0.1f * r);  // 10 % wider on each side
    EXPECT_FLOAT_EQ(view().xmax, before.xmax + 0.1f * r);
}

TEST_F(GraphWindowTest, ControlBarButtonsAndMemoryActOnTheCurrentWindowOnly) {
    start("control_bar");
    // With "Auto" checked the twelve limit buttons are disabled.
    for (QPushButton* b : {bar()->BData, bar()->BUsers, bar()->BMemPlus, bar()->BMemMinus, bar()->BXplus,
                           bar()->BXminus, bar()->BYPlus, bar()->BYMinus, bar()->BShiftTop,
                           bar()->BShiftBottom, bar()->BShiftLeft, bar()->BShiftRight}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    autoOff(1);
    typeLimits("0", "200", "0", "1000");
    expectLimits(view(), 0, 200, 0, 1000);
    QTest::mouseClick(bar()->BXplus, Qt::LeftButton);  // xmin 0: xmax x 1.2
    expectLimits(view(), 0, 240, 0, 1000);
    QTest::mouseClick(bar()->BMemPlus, Qt::LeftButton);
    QTest::mouseClick(bar()->BXminus, Qt::LeftButton);  // x 0.8
    expectLimits(view(), 0, 192, 0, 1000);
    QTest::mouseClick(bar()->BShiftRight, Qt::LeftButton);  // a tenth of 192
    expectLimits(view(), 19.2f, 211.2f, 0, 1000);
    QTest::mouseClick(bar()->BYPlus, Qt::LeftButton);  // ymin 0: ymax x 1.2
    QTest::mouseClick(bar()->BShiftTop, Qt::LeftButton);
    expectLimits(view(), 19.2f, 211.2f, 120, 1320);
    // The slot keeps what the window shows.
    const StoredLimits& s = model().slot(1).limits[5];
    EXPECT_FLOAT_EQ(s.xmin, 19.2f);
    EXPECT_FLOAT_EQ(s.ymax, 1320);
    EXPECT_FLOAT_EQ(s.memXmax, 240);
    // "data" takes the data's limits (the reset kind's 41 points at 0: 0 -+ 100000), "m-"
    // brings the memory back.
    QTest::mouseClick(bar()->BData, Qt::LeftButton);
    expectLimits(view(), -100000, 100000, -100000, 100000);
    QTest::mouseClick(bar()->BMemMinus, Qt::LeftButton);
    expectLimits(view(), 0, 240, 0, 1000);
    // Another window keeps its own limits of the same kind.
    window->GRFClick(2);
    window->graphicsItems[5]->trigger();  // window 2 now shows kind 5 too, on automatic limits
    expectLimits(view(), -100000, 100000, -100000, 100000);
    window->GRFClick(1);
    expectLimits(view(), 0, 240, 0, 1000);
}

TEST_F(GraphWindowTest, ZoomFrameAndEdgeScrolling) {
    start("zoom");
    autoOff(1);
    typeLimits("0", "200", "0", "1000");
    PaintBox* box = graph(1)->PBGraph1;
    EXPECT_EVENTUALLY(!box->needsDrawing());
    const GraphKind& k = model().kind(5);
    const int left = static_cast<int>(k.plotLeft) + 1, top = static_cast<int>(k.plotTop) + 1;
    ASSERT_GT(k.plotRight - k.plotLeft, 150);
    ASSERT_GT(k.plotBottom - k.plotTop, 150);

    // A drag of 9 pixels in y changes nothing.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(left + 20, top + 20));
    QTest::mouseMove(box, QPoint(left + 120, top + 29));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(left + 120, top + 29));
    expectLimits(view(), 0, 200, 0, 1000);

    // A frame from (20, 20) to (120, 80) inside the plot: drawn in dark red while dragging,
    // then its corners become the limits.
    const float sx = (k.plotRight - k.plotLeft) / 200.0f, sy = (k.plotBottom - k.plotTop) / 1000.0f;
    const float x0 = static_cast<float>(left + 20) - k.plotLeft, x1 = static_cast<float>(left + 120) - k.plotLeft;
    const float y0 = static_cast<float>(top + 20) - k.plotTop, y1 = static_cast<float>(top + 80) - k.plotTop;
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(left + 20, top + 20));
    QTest::mouseMove(box, QPoint(left + 120, top + 80));
    int darkRed = 0;
    for (int x = left + 20; x <= left + 120; ++x) darkRed += box->image().pixel(x, top + 20) == qRgb(0x80, 0, 0);
    EXPECT_GE(darkRed, 40);  // every odd pixel that was white
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(left + 120, top + 80));
    const AxisLimits v = model().kind(5).view;
    EXPECT_NEAR(v.xmin, x0 / sx, 1e-3);
    EXPECT_NEAR(v.xmax, x1 / sx, 1e-3);
    EXPECT_NEAR(v.ymin, 1000 - y1 / sy, 1e-2);
    EXPECT_NEAR(v.ymax, 1000 - y0 / sy, 1e-2);
    EXPECT_FLOAT_EQ(model().slot(1).limits[5].xmax, v.xmax);

    // Dragged out to the left of the plot and held there: after half a second the view
    // scrolls left by 1 % of its width every 20 ms, until the pointer is back inside.
    typeLimits("0", "200", "0", "1000");
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(left + 50, top + 50));
    QTest::mouseMove(box, QPoint(left - 5, top + 50));
    EXPECT_EQ(box->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_TRUE(graph(1)->Timer2->isActive());
    EXPECT_EVENTUALLY(view().xmin < -6);  // at least three steps of 2
    const float xmin = view().xmin;
    EXPECT_FLOAT_EQ(view().xmax - view().xmin, 200);
    QTest::mouseMove(box, QPoint(left + 50, top + 50));
    EXPECT_FALSE(graph(1)->Timer1->isActive());
    EXPECT_FALSE(graph(1)->Timer2->isActive());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(left + 50, top + 50));
    EXPECT_LE(view().xmin, xmin);

    // Released outside, the scrolling goes on until the pointer next moves over the box.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(left + 50, top + 50));
    QTest::mouseMove(box, QPoint(left - 5, top + 50));
    EXPECT_EVENTUALLY(graph(1)->Timer1->isActive());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(left - 5, top + 50));
    const float released = view().xmin;
    EXPECT_EVENTUALLY(view().xmin < released - 4);
    QTest::mouseMove(box, QPoint(left + 50, top + 50));
    const float stopped = view().xmin;
    // Three more ticks of the 20 ms timer, which now find the pointer inside.
    QSignalSpy ticks(graph(1)->Timer1, &QTimer::timeout);
    EXPECT_EVENTUALLY(ticks.count() >= 3);
    EXPECT_FLOAT_EQ(view().xmin, stopped);

    // The right button shows the readout under the plot.
    QTest::mousePress(box, Qt::RightButton, {}, QPoint(left + 10, top + 10));
    EXPECT_EQ(box->cursor().shape(), Qt::CrossCursor);
    QTest::mouseRelease(box, Qt::RightButton, {}, QPoint(left + 10, top + 10));
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GraphWindowTest, RollModeTogglesMembersAndStepsThroughThem) {
    start("roll");
    window->GRFClick(1);  // kind 5
    // In List mode a "Graphics" item shows its kind and keeps its check mark.
    window->graphicsItems[1]->trigger();
    EXPECT_EQ(model().slot(1).kind, 1);
    EXPECT_FALSE(window->graphicsItems[1]->isChecked());
    EXPECT_FALSE(bar()->BRollLeft->isEnabled());
    window->graphicsItems[5]->trigger();

    QTest::mouseClick(bar()->RBRoll, Qt::LeftButton, {}, QPoint(8, bar()->RBRoll->height() / 2));
    EXPECT_TRUE(bar()->BRollLeft->isEnabled());
    EXPECT_TRUE(bar()->BRollRight->isEnabled());
    // In Roll mode the item toggles the kind's membership and draws nothing.
    window->graphicsItems[1]->trigger();
    EXPECT_TRUE(window->graphicsItems[1]->isChecked());
    EXPECT_EQ(model().layout.rollFlags[1], 1);
    EXPECT_EQ(model().slot(1).kind, 5);
    // Default roll 3, 4, 5, 6, 7, 8, 12, 21 .. 26, and now 1.
    QTest::mouseClick(bar()->BRollLeft, Qt::LeftButton);  // ">>"
    EXPECT_EQ(model().slot(1).kind, 6);
    EXPECT_EVENTUALLY(graph(1)->windowTitle() == QStringLiteral("FID1: freq(q)"));
    QTest::mouseClick(bar()->BRollRight, Qt::LeftButton);  // "<<"
    QTest::mouseClick(bar()->BRollRight, Qt::LeftButton);
    QTest::mouseClick(bar()->BRollRight, Qt::LeftButton);
    QTest::mouseClick(bar()->BRollRight, Qt::LeftButton);
    EXPECT_EQ(model().slot(1).kind, 1);
    QTest::mouseClick(bar()->BRollRight, Qt::LeftButton);  // round: 26 follows 0
    EXPECT_EQ(model().slot(1).kind, 26);
    // Nobody in the roll: "<<" shows kind 0.
    for (QAction* a : window->graphicsItems) {
        if (a->isChecked()) a->trigger();
    }
    QTest::mouseClick(bar()->BRollRight, Qt::LeftButton);
    EXPECT_EQ(model().slot(1).kind, 0);
    // The roll is what "save current configuration" writes.
    trigger("SaveCurrentConf");
    std::string noRoll;
    for (int i = 0; i < kKindCount; ++i) noRoll += "   0";
    EXPECT_EQ(folder->read("qua_invg.kvg").substr(0, noRoll.size() + 1), noRoll + "\n");
}

TEST_F(GraphWindowTest, AxesDialogShowsItsMessagesInOrderAndSteps) {
    start("axes");
    autoOff(1);  // the reset kind's points are all 0: limits -100000 .. 100000
    std::vector<std::string> memo;
    ModalScript s;
    s.then("TFUAxes", [&](QWidget* w) {
        auto* d = static_cast<TFUAxes*>(w);
        EXPECT_EQ(d->windowTitle(), "Users Axes");
        EXPECT_EQ(d->ENA_maxX->text(), "100000.0");
        EXPECT_EQ(d->ENA_minX->text(), "-100000.0");
        QTest::mouseClick(d->UpDownX_max->upButton(), Qt::LeftButton);  // + 1 x a tenth
        EXPECT_EQ(d->ENA_maxX->text(), "110000.0");
        auto ok = [&] {
            QTest::mouseClick(d->BNA_ok, Qt::LeftButton);
            memo.push_back(d->MNA_Memo->toPlainText().toStdString());
        };
        typeInto(d->ENA_minX, "5");
        typeInto(d->ENA_maxX, "5");
        ok();
        typeInto(d->ENA_minY, "3");
        typeInto(d->ENA_maxY, "2");
        ok();
        typeInto(d->ENA_maxX, "10");
        ok();
        typeInto(d->ENA_minX, "-2000000");
        typeInto(d->ENA_maxY, "20");
        ok();
        EXPECT_TRUE(d->isVisible());
        // After a refusal the steps are 10 (the exchange value is 50 or more in magnitude).
        QTest::mouseClick(d->UpDownX_max->upButton(), Qt::LeftButton);
        EXPECT_EQ(d->ENA_maxX->text(), "100020.0");  // position 2
        typeInto(d->ENA_minX, "0");
        typeInto(d->ENA_maxX, "10");
        QTest::mouseClick(d->BNA_ok, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(bar()->BUsers, Qt::LeftButton);
    ASSERT_TRUE(s.done());
    EXPECT_EQ(memo, (std::vector<std::string>{kAxesXOrder, kAxesBothOrder, kAxesYOrder, kAxesTooLarge}));
    expectLimits(view(), 0, 10, 3, 20);

    // Text that is no number: the conversion error, the dialog stays; "Cancel" keeps the limits.
    ModalScript c;
    c.then("TFUAxes", [&](QWidget* w) {
         typeInto(static_cast<TFUAxes*>(w)->ENA_minY, "abc");
         QTimer::singleShot(0, [w] { QTest::mouseClick(static_cast<TFUAxes*>(w)->BNA_ok, Qt::LeftButton); });
         return true;
     })
        .then("ConversionError", [](QWidget* w) {
            EXPECT_EQ(static_cast<QMessageBox*>(w)->text(), "'abc' is not a valid floating point value");
            static_cast<QMessageBox*>(w)->accept();
            return true;
        })
        .then("TFUAxes", [](QWidget* w) {
            QTest::mouseClick(static_cast<TFUAxes*>(w)->BNA_Cancel, Qt::LeftButton);
            return true;
        });
    QTest::mouseClick(bar()->BUsers, Qt::LeftButton);
    ASSERT_TRUE(c.done());
    expectLimits(view(), 0, 10, 3, 20);
}

}  // namespace
}  // namespace mrs::graphsui::test

namespace mrs::graphsui::test {
namespace {

// Every button, label and box of the small windows shows its whole caption, and every edit of
// the axes dialog a limit such as "-999999.0", at small and large fonts.
TEST(SmallWindows, ShowTheirTextsWholeAtEightAndFourteenPoints) {
    const QFont original = QApplication::font();
    for (int points : {8, 14}) {
        SCOPED_TRACE(points);
        QFont f = original;
        f.setPointSize(points);
        QApplication::setFont(f);
        TFUAxes axes({-999999, 999999, -0.05, 4000});
        TFConfImpr options(nullptr);
        TFKVMainW owner(MainWindowOptions{0, 0, QSize(1024, 768), {}});
        owner.KVGCloseAllClick();
        owner.NewGraphClick();
        owner.OpenContrWindowClick();
        ASSERT_NE(owner.controlBar(), nullptr);
        for (QWidget* w : std::initializer_list<QWidget*>{&axes, &options, owner.controlBar()}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            if (w != owner.controlBar()) {
                EXPECT_TRUE(mrs::ui::testing::isSmallWindow(w));
            }
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                if (qobject_cast<QToolButton*>(b)) continue;  // the arrows have no caption
                if (qobject_cast<QPushButton*>(b)) {
                    // The caption and the frame around it (not the style's wish of a minimum).
                    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8)
                        << b->objectName().toStdString();
                } else {
                    EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->objectName().toStdString();
                }
            }
            for (QLabel* l : w->findChildren<QLabel*>()) {
                EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
            }
            for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
                EXPECT_GE(e->contentsRect().width() - 4, e->fontMetrics().horizontalAdvance(QStringLiteral("-999999.0")))
                    << e->objectName().toStdString();
            }
        }
    }
    QApplication::setFont(original);
}

}  // namespace
}  // namespace mrs::graphsui::test
