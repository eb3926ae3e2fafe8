// The loop dialog: the four loop types drawn on the map, its checks, the azimuth control,
// and the picture save and print of its chart.
#include <cmath>

#include <QComboBox>
#include <QImage>

#include "main_window_fixture.h"
#include "mrs/kernel/kernel_constants.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/picture_print.h"

namespace mrs::kernel::ui::test {
namespace {

class LoopDialogTest : public ::testing::Test {
protected:
    void open(const std::string& name) {
        folder = std::make_unique<TestFolder>(name);
        dialog = std::make_unique<TFLoops>(LoopSpec{}, LoopSpec{}, LoopOutline{}, job, suspended);
        dialog->show();
        // A loop of type 0 cannot be drawn: the opening shows why.
        ModalScript s;
        s.error("Select Tx loop");
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->initialised(); }, 10000));
        ASSERT_TRUE(s.done());
    }

    // Enters a loop and presses "Draw"; returns the messages shown.
    void enter(int typeIndex, const char* size, const char* azimuth, const char* separation,
               const char* turns = "1") {
        dialog->CBTx->setCurrentIndex(typeIndex);
        typeInto(dialog->ETxSize, size);
        typeInto(dialog->ETxDirect, azimuth);
        typeInto(dialog->ETxTurns, turns);
        typeInto(dialog->ETxLSepar, separation);
        QTest::mouseClick(dialog->BDraw, Qt::LeftButton);
    }

    std::vector<MapPoint> points(int type) const {
        std::vector<MapPoint> p;
        for (int i = 0; i < outlinePointCount(type); ++i) {
            p.push_back({dialog->outline().east[static_cast<std::size_t>(i)],
                         dialog->outline().north[static_cast<std::size_t>(i)]});
        }
        return p;
    }

    KernelJob job = initialJob();
    bool suspended = false;
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TFLoops> dialog;
};

TEST_F(LoopDialogTest, CircleIsTheSameAtEveryAzimuth) {
    open("circle");
    EXPECT_EQ(dialog->windowTitle(), "Set Tx/Rx loops");
    enter(0, "100", "0", "0");
    const std::vector<MapPoint> at0 = points(1);
    ASSERT_EQ(at0.size(), 31u);
    for (const MapPoint& p : at0) EXPECT_NEAR(std::hypot(p.east, p.north), 50.0, 1e-9);
    EXPECT_NEAR(at0[0].east, 50.0, 1e-12);
    EXPECT_NEAR(at0[0].north, 0.0, 1e-12);
    enter(0, "100", "77", "0");
    const std::vector<MapPoint> at77 = points(1);
    for (std::size_t i = 0; i < at0.size(); ++i) {
        EXPECT_EQ(at77[i].east, at0[i].east);
        EXPECT_EQ(at77[i].north, at0[i].north);
    }
    // Rows of dots, and the same range on both axes, 8 % beyond the outline.
    EXPECT_EQ(dialog->ChGraph->series(0).points.size(), 30u * 50u + 1u);
    EXPECT_EQ(dialog->ChGraph->bottomAxisRange(), dialog->ChGraph->leftAxisRange());
    EXPECT_NEAR(dialog->ChGraph->bottomAxisRange().maximum, 54.0, 1e-9);
    EXPECT_NEAR(dialog->ChGraph->bottomAxisRange().minimum, -54.0, 1e-9);
    EXPECT_EQ(dialog->UDTxDirect->position(), 77);
    // A double click on the chart brings the axes back to the outline.
    dialog->ChGraph->setBottomAxisRange(0, 1);
    QTest::mouseDClick(dialog->ChGraph, Qt::LeftButton);
    EXPECT_EQ(dialog->ChGraph->bottomAxisRange(), dialog->ChGraph->leftAxisRange());
    EXPECT_NEAR(dialog->ChGraph->bottomAxisRange().maximum, 54.0, 1e-9);
    // So does it after the user zoomed in with a dragged rectangle.
    const QPoint centre = dialog->ChGraph->plotRect().center();
    QTest::mousePress(dialog->ChGraph, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(dialog->ChGraph, Qt::LeftButton, Qt::NoModifier, centre + QPoint(40, 40));
    ASSERT_TRUE(dialog->ChGraph->zoomed());
    EXPECT_LT(dialog->ChGraph->bottomAxisRange().maximum, 54.0);
    QTest::mouseDClick(dialog->ChGraph, Qt::LeftButton);
    EXPECT_FALSE(dialog->ChGraph->zoomed());
    EXPECT_NEAR(dialog->ChGraph->bottomAxisRange().minimum, -54.0, 1e-9);
    EXPECT_NEAR(dialog->ChGraph->leftAxisRange().maximum, 54.0, 1e-9);
}

TEST_F(LoopDialogTest, SquareHasItsCornersOnTheAxes) {
    open("square");
    enter(1, "100", "0", "0");
    const double h = 100 * std::sqrt(2.0) / 2;
    const std::vector<MapPoint> p = points(2);
    const MapPoint corners[] = {{-h, 0}, {0, h}, {h, 0}, {0, -h}, {-h, 0}};
    ASSERT_EQ(p.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(p[i].east, corners[i].east, 1e-9) << i;
        EXPECT_NEAR(p[i].north, corners[i].north, 1e-9) << i;
    }
}

TEST_F(LoopDialogTest, EightsLieNorthSouthAtAzimuth0AndEastWestAt90) {
    open("eights");
    struct Row {
        int typeIndex;
        int type;
        double reach;  // farthest point from the centre along the lobes' line
        double width;  // half width across it
        double tolerance;
    } rows[] = {
        // Two circles of 50 m, gap 10 m; each lobe is a 15-gon, whose vertices fall short of
        // the circle by up to 25 (1 - cos(pi/15)) = 0.55 m.
        {2, 3, 5 + 50.0, 25.0, 0.55},
        {3, 4, 5 + 50 * std::sqrt(2.0), 50 * std::sqrt(2.0) / 2, 1e-9},  // two squares of 50 m
    };
    for (const Row& r : rows) {
        for (const char* azimuth : {"0", "90"}) {
            SCOPED_TRACE(std::to_string(r.type) + " at " + azimuth);
            enter(r.typeIndex, "50", azimuth, "10");
            double maxAlong = 0, maxAcross = 0, minAlong = 0;
            for (const MapPoint& p : points(r.type)) {
                const double along = azimuth[0] == '0' ? p.north : p.east;
                const double across = azimuth[0] == '0' ? p.east : p.north;
                maxAlong = std::max(maxAlong, along);
                minAlong = std::min(minAlong, along);
                maxAcross = std::max(maxAcross, std::fabs(across));
            }
            EXPECT_NEAR(maxAlong, r.reach, r.tolerance);
            EXPECT_NEAR(minAlong, -r.reach, r.tolerance);
            EXPECT_NEAR(maxAcross, r.width, r.tolerance);
        }
    }
}

TEST_F(LoopDialogTest, AzimuthOutsidePlusMinus360IsRefused) {
    open("azimuth");
    enter(0, "100", "0", "0");
    const LoopOutline drawn = dialog->outline();
    ModalScript s;
    s.error("Tx azimuth is wrong (-360\u00b0 < azimuth < 360\u00b0)");
    enter(1, "100", "400", "0");
    EXPECT_TRUE(s.done());
    EXPECT_EQ(dialog->outline().east, drawn.east) << "nothing drawn after a refused value";
    EXPECT_TRUE(suspended) << "the error suspends the automatic redraw";
    for (const char* ok : {"360", "-360"}) {
        enter(1, "100", ok, "0");
        EXPECT_FALSE(suspended) << ok;
        EXPECT_NEAR(dialog->outline().east[0], -100 * std::sqrt(2.0) / 2, 1e-9) << ok;
    }
}

TEST_F(LoopDialogTest, EachCheckOfTheDialog) {
    open("checks");
    struct Row {
        const char* size;
        const char* turns;
        const char* separation;
        std::string message;
    } rows[] = {
        {"0.05", "1", "0", "Tx size is wrong (0.1m < size < 500m)"},
        {"100", "0", "0", "Tx number of turns is wrong (1 < turns < 50000)"},
        {"100", "1", "1000.5",
         "Tx: separation between the parts of 8 is wrong (-1000m < separation < 1000m)"},
    };
    for (const Row& r : rows) {
        ModalScript s;
        s.error(r.message);
        enter(2, r.size, "0", r.separation, r.turns);
        EXPECT_TRUE(s.done());
        EXPECT_TRUE(s.failures().empty()) << s.failures().front();
    }
    // "OK" with a refused value keeps the dialog open.
    ModalScript s;
    s.error("Tx size is wrong (0.1m < size < 500m)");
    typeInto(dialog->ETxLSepar, "-1000");
    typeInto(dialog->ETxSize, "600");
    QTest::mouseClick(dialog->BOK, Qt::LeftButton);
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(dialog->isVisible());
    typeInto(dialog->ETxSize, "500");
    QTest::mouseClick(dialog->BOK, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->transmitter()[LoopSpec::Type], 3);
    EXPECT_EQ(dialog->transmitter()[LoopSpec::Size], 500);
    EXPECT_EQ(dialog->transmitter()[LoopSpec::Separation], -1000);
    EXPECT_EQ(dialog->receiver()[LoopSpec::Type], 0);
}

TEST_F(LoopDialogTest, AzimuthControlStepsAndWrapsAt360) {
    open("updown");
    enter(1, "100", "358", "0");
    EXPECT_EQ(dialog->UDTxDirect->position(), 358);
    QTest::mouseClick(dialog->UDTxDirect->upButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->ETxDirect->text(), "359");
    EXPECT_NEAR(dialog->outline().east[0], -std::cos(359 * kDegToRad) * 100 * std::sqrt(2.0) / 2, 1e-9);
    QTest::mouseClick(dialog->UDTxDirect->upButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->ETxDirect->text(), "0");
    EXPECT_EQ(dialog->UDTxDirect->position(), 0);
}

TEST_F(LoopDialogTest, PictureFollowsTheExtensionAndTheFilter) {
    open("pictures");
    enter(2, "50", "0", "10");
    std::string opened;
    ModalScript bmp;
    bmp.then("FileDialog", chooseFile(folder->file("loops.jpg"), &opened, "Bitmaps (*.bmp)"));
    QTest::mouseClick(dialog->BGrSave, Qt::LeftButton);
    ASSERT_TRUE(bmp.done());
    EXPECT_EQ(opened, folder->path());
    EXPECT_FALSE(fileExists(folder->file("loops.jpg")));
    EXPECT_EQ(folder->read("loops.bmp").rfind("BM", 0), 0u);
    EXPECT_EQ(QImage(QString::fromStdString(folder->file("loops.bmp"))).size(), dialog->ChGraph->size());
    EXPECT_EQ(job.loopPicturePath, folder->file("loops.bmp"));
    EXPECT_EQ(line(folder->read("MRS_comp_param.qcc"), 1), folder->file("loops.bmp"));

    // A metafile name is written as SVG; the dialog now opens in the last picture's folder.
    std::filesystem::create_directories(folder->file("sub"));
    ModalScript emf;
    emf.then("FileDialog", chooseFile(folder->file("sub/loops.emf"), &opened));
    QTest::mouseClick(dialog->BGrSave, Qt::LeftButton);
    ASSERT_TRUE(emf.done());
    EXPECT_EQ(opened, folder->path());
    EXPECT_NE(folder->read("sub/loops.svg").find("<svg"), std::string::npos);
    EXPECT_FALSE(fileExists(folder->file("sub/loops.emf")));

    // The question names the file that would be replaced.
    ASSERT_TRUE(writeFileAtomic(folder->file("keep.bmp"), "kept"));
    ModalScript keep;
    keep.then("FileDialog", chooseFile(folder->file("keep.jpg"), nullptr, "Bitmaps (*.bmp)"))
        .then("TFWarning", [this](QWidget* w) {
            EXPECT_EQ(w->findChild<QLineEdit*>("EFileName")->text().toStdString(), folder->file("keep.bmp"));
            QTest::mouseClick(w->findChild<QPushButton*>("BCancel"), Qt::LeftButton);
            return true;
        });
    QTest::mouseClick(dialog->BGrSave, Qt::LeftButton);
    ASSERT_TRUE(keep.done());
    EXPECT_EQ(folder->read("keep.bmp"), "kept");

    ModalScript cancel;
    cancel.then("FileDialog", cancelDialog()).error(folder->file("sub/loops.svg"), "TFOpFile1");
    QTest::mouseClick(dialog->BGrSave, Qt::LeftButton);
    EXPECT_TRUE(cancel.done());
    EXPECT_TRUE(cancel.failures().empty()) << cancel.failures().front();
}

TEST_F(LoopDialogTest, PrintGoesToAPdfFileWithoutAPrinter) {
    if (mrs::ui::PicturePrint::hasPrinter()) GTEST_SKIP() << "a printer is installed";
    open("print");
    enter(3, "50", "30", "10");
    ModalScript print;
    print.then("PrintDialog", [](QWidget* w) {
        static_cast<QDialog*>(w)->accept();
        return true;
    });
    QTest::mouseClick(dialog->BPrint, Qt::LeftButton);
    ASSERT_TRUE(print.done());
    EXPECT_EQ(folder->read("Loops_position.pdf").rfind("%PDF", 0), 0u);

    ModalScript cancel;
    cancel.then("PrintDialog", cancelDialog()).error("ERROR!   Could not print out", "MessageWindow");
    QTest::mouseClick(dialog->BPrint, Qt::LeftButton);
    EXPECT_TRUE(cancel.done());
    EXPECT_TRUE(cancel.failures().empty()) << cancel.failures().front();
}

}  // namespace
}  // namespace mrs::kernel::ui::test
