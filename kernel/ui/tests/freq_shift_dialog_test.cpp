// The frequency-shift dialog: zones, sorting of the typed rows, its chart, and what "OK"
// stores.
#include <QMessageBox>

#include "main_window_fixture.h"
#include "mrs/ui/chart.h"
#include "mrs/kernelui/tffreaqshift.h"

namespace mrs::kernel::ui::test {
namespace {

class FreqShiftTest : public ::testing::Test {
protected:
    void open(const FrequencyShiftTable& table, const QString& larmor = "2000.0",
              const QString& qmax = "2000.0") {
        dialog = std::make_unique<TFFreaqShift>(table, larmor, qmax);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->initialised(); }, 10000));
    }
    QString cell(int r, int c) const { return dialog->SGData->item(r, c)->text(); }

    std::unique_ptr<TFFreaqShift> dialog;
};

TEST_F(FreqShiftTest, OpensWithTheTableOrOneEmptyRow) {
    open(FrequencyShiftTable{});
    EXPECT_EQ(dialog->windowTitle(), "Larmor frequency shift");
    ASSERT_EQ(dialog->SGData->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "0.0");
    EXPECT_EQ(cell(0, 1), "0.0");
    EXPECT_EQ(dialog->ELNumber->text(), "0");

    FrequencyShiftTable t;
    t.v = {2, 100, 2000, 500, 2004.25, 1000, 2010};
    open(t);
    ASSERT_EQ(dialog->SGData->rowCount(), 3);
    EXPECT_EQ(cell(1, 1), "2004.3");
    EXPECT_EQ(dialog->UDLNumber->position(), 2);
    QTest::mouseClick(dialog->UDLNumber->downButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->SGData->rowCount(), 2);
    EXPECT_EQ(dialog->ELNumber->text(), "1");
    QTest::mouseClick(dialog->UDLNumber->upButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->SGData->rowCount(), 3);
    EXPECT_EQ(cell(2, 0), "0.0") << "a new row starts empty";
}

TEST_F(FreqShiftTest, DrawSortsTheRowsAndPlotsThemAgainstTheLarmorFrequency) {
    open(FrequencyShiftTable{}, "2000", "2000");
    QTest::mouseClick(dialog->UDLNumber->upButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->UDLNumber->upButton(), Qt::LeftButton);
    const char* typed[3][2] = {{"1000", "2010"}, {"100", "2000"}, {"500", "2004"}};
    for (int r = 0; r < 3; ++r) {
        typeCell(dialog->SGData, r, 0, typed[r][0]);
        typeCell(dialog->SGData, r, 1, typed[r][1]);
    }
    QTest::mouseClick(dialog->BDraw, Qt::LeftButton);
    // Rows moved down are rewritten in "0.0"; the row that only moved up keeps its text.
    EXPECT_EQ(cell(0, 0), "100");
    EXPECT_EQ(cell(1, 0), "500");
    EXPECT_EQ(cell(2, 0), "1000.0");
    EXPECT_EQ(cell(2, 1), "2010.0");

    using mrs::ui::Chart;
    const Chart& chart = *dialog->ChGFreq;
    EXPECT_EQ(chart.title(), "Larmor frequency shift");
    EXPECT_EQ(chart.bottomAxisTitle(), "Pulse moment (A-ms)");
    EXPECT_EQ(chart.leftAxisTitle(), "Frequency (Hz)");
    ASSERT_EQ(chart.seriesCount(), 3);
    const Chart::Series& measured = chart.series(0);
    EXPECT_EQ(measured.color, QColor(Qt::black));
    EXPECT_EQ(measured.marker, Chart::Marker::Star);
    ASSERT_EQ(measured.points.size(), 3u);
    EXPECT_EQ(measured.points[0].x, 100);
    EXPECT_EQ(measured.points[2].y, 2010);
    // Carried on to Qmax along the last two rows: 2010 + (2000 - 1000) x 6 / 500.
    EXPECT_DOUBLE_EQ(chart.series(1).points.back().x, 2000);
    EXPECT_DOUBLE_EQ(chart.series(1).points.back().y, 2022);
    const Chart::Series& larmor = chart.series(2);
    EXPECT_EQ(larmor.color, QColor(Qt::red));
    ASSERT_EQ(larmor.points.size(), 4u);
    for (const Chart::Point& p : larmor.points) EXPECT_EQ(p.y, 2000);
    EXPECT_EQ(larmor.points.back().x, 2000);
    EXPECT_TRUE(chart.bottomAxisAutomatic());

    // A zoom to a dragged rectangle, then "Scale auto": the automatic limits again.
    const Chart::Range automatic = chart.bottomAxisRange();
    const QPoint centre = chart.plotRect().center();
    QTest::mousePress(dialog->ChGFreq, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(dialog->ChGFreq, Qt::LeftButton, Qt::NoModifier, centre + QPoint(50, 40));
    ASSERT_TRUE(chart.zoomed());
    QTest::mouseClick(dialog->BScale, Qt::LeftButton);
    EXPECT_FALSE(chart.zoomed());
    EXPECT_EQ(chart.bottomAxisRange(), automatic);

    QTest::mouseClick(dialog->BOK, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    FrequencyShiftTable expected;
    expected.v = {2, 100, 2000, 500, 2004, 1000, 2010};
    EXPECT_EQ(dialog->table(), expected);
}

TEST_F(FreqShiftTest, ZeroZonesClearTheTableAndCancelKeepsIt) {
    FrequencyShiftTable t;
    t.v = {1, 100, 2000, 1000, 2010};
    open(t);
    QTest::mouseClick(dialog->UDLNumber->downButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->BOK, Qt::LeftButton);
    EXPECT_EQ(dialog->table(), FrequencyShiftTable{});

    open(t);
    typeCell(dialog->SGData, 0, 0, "50");
    QTest::mouseClick(dialog->BCancel, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->table(), t);
}

TEST_F(FreqShiftTest, ACellThatIsNoNumberStopsDrawAndOk) {
    FrequencyShiftTable t;
    t.v = {1, 100, 2000, 1000, 2010};
    open(t);
    typeCell(dialog->SGData, 1, 1, "20l0");
    std::vector<std::string> shown;
    auto box = [&shown](QWidget* w) {
        shown.push_back(static_cast<QMessageBox*>(w)->text().toStdString());
        static_cast<QMessageBox*>(w)->accept();
        return true;
    };
    ModalScript s;
    s.then("ConversionError", box).then("ConversionError", box);
    QTest::mouseClick(dialog->BDraw, Qt::LeftButton);
    QTest::mouseClick(dialog->BOK, Qt::LeftButton);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(shown, std::vector<std::string>(2, "'20l0' is not a valid floating point value"));
    EXPECT_EQ(dialog->ChGFreq->seriesCount(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->table(), t);
}

}  // namespace
}  // namespace mrs::kernel::ui::test
