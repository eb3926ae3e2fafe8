// The time-depth views with their editor, and the configuration file read at start and
// written by Draw and at close.
#include <QCheckBox>
#include <QRadioButton>

#include "converter_fixture.h"
#include "mrs/hydconvui/tf3deditor.h"
#include "mrs/hydconvui/time_depth_views.h"
#include "mrs/text_format.h"
#include "mrs/ui/chart.h"

namespace mrs::hyd::ui::test {
namespace {

using view::ViewKind;

// Line n (from 0) of a text.
std::string line(const std::string& text, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return "<none>";
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// Types the six range fields of the editor and presses "Set".
void setRanges(TF3DEditor* e, const std::array<const char*, 6>& values) {
    QLineEdit* fields[] = {e->ETimeMin, e->ETimeMax, e->EDepthMin, e->EDepthMax, e->ETetaMin, e->ETetaMax};
    for (int i = 0; i < 6; ++i) typeInto(fields[i], QString::fromLatin1(values[static_cast<std::size_t>(i)]));
    QTest::mouseClick(e->BSet, Qt::LeftButton);
}

TEST_F(ConverterTest, TimeDepthViewsAndTheirEditor) {
    start("views");
    // 1INFILTR (three print times, 0 to 2 hours), no results loaded.
    const std::string project = copyProject("1infiltr", folder->path());
    loadHydrus(project + "/OBS_NODE.OUT");
    QTest::mouseClick(window->CB3D, Qt::LeftButton);
    QTest::mouseClick(window->BDraw, Qt::LeftButton);
    TF3DEditor* editor = window->editor();
    ASSERT_NE(editor, nullptr);
    TimeDepthView* hydrus = window->view(ViewKind::Hydrus);
    TimeDepthView* brevant = window->view(ViewKind::Brevant);
    TimeDepthView* difference = window->view(ViewKind::Difference);
    ASSERT_TRUE(hydrus && brevant && difference);
    EXPECT_EQ(brevant->windowTitle(), "Brevant data");
    EXPECT_EQ(hydrus->ChXY->bottomAxisTitle(), "Time (hours,)");
    // The automatic step: 2 h / 121 nodes, raised to 0.5 h: five columns of 121 nodes.
    ASSERT_EQ(hydrus->cells().size(), 5u * 121u);
    EXPECT_DOUBLE_EQ(hydrus->cells()[1].time, 0.5);
    EXPECT_EQ(hydrus->ChXY->cells().size(), 5u * 121u);
    EXPECT_TRUE(brevant->cells().empty());  // no results
    EXPECT_EQ(editor->ERMSE_3D->text().size(), 8);  // "0.000000" format
    // The default scales: 0 to 0.4, and the difference centred on 0.
    EXPECT_DOUBLE_EQ(hydrus->scaleMax(), 0.4);
    EXPECT_DOUBLE_EQ(difference->scaleMin(), -0.2);
    EXPECT_DOUBLE_EQ(difference->scaleMax(), 0.2);

    // The checks of "Set" in their order, each stopping at the first failure.
    std::vector<std::string> errors;
    const std::array<const char*, 6> steps[] = {
        {"-1", "-2", "1", "2", "-3", "5"},  {"0", "0", "1", "2", "-3", "5"},
        {"0", "2", "1", "2", "-3", "5"},    {"0", "2", "0", "2", "-3", "5"},
        {"0", "2", "0", "-1", "-3", "5"},   {"0", "2", "0", "-1", "1", "5"},
        {"0", "2", "0", "-1", "0.5", "0.5"}, {"0", "2", "0", "-1", "0.5", "5"}};
    editor->selectView(ViewKind::Brevant);
    for (const auto& values : steps) {
        ModalScript s;
        s.then("TFHydError", answerError(&errors));
        setRanges(editor, values);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Min. time must be >= 0", "Max. time must be > Min. time",
                          "Min. depth must be <= 0", "Max. depth must be < Min. depth",
                          "Min. water content must be >= -1", "Min. water content must be < 1.",
                          "Max. water content must be > Min. water content",
                          "Max. water content must be <= 1."}));

    // A scale from 0.5 to 0.9 colours every HYDRUS value (0.10 to 0.33) red; the axes are
    // fixed, the legend shows the scale and the configuration keeps the values.
    editor->selectView(ViewKind::Hydrus);
    typeInto(editor->ETimeStep, QStringLiteral("1"));
    setRanges(editor, {"0", "2", "0", "-1", "0.5", "0.9"});
    ASSERT_EQ(hydrus->cells().size(), 3u * 121u);  // step 1 h: columns at 0, 1 and 2 h
    for (const auto& cell : hydrus->ChXY->cells()) {
        ASSERT_EQ(cell.color, QColor(255, 0, 0)) << cell.x0 << " " << cell.y0;
    }
    EXPECT_EQ(hydrus->ChXY->bottomAxisRange(), (mrs::ui::Chart::Range{0, 2}));
    EXPECT_EQ(hydrus->ChXY->leftAxisRange(), (mrs::ui::Chart::Range{-1, 0}));
    EXPECT_EQ(editor->Lmin->text(), "0.50");
    EXPECT_EQ(editor->LHalf->text(), "0.70");
    EXPECT_EQ(editor->LMax->text(), "0.90");
    const std::string cnf = read(window->settingsPath());
    // Stored Brevant, HYDRUS, difference in turn: the HYDRUS block is the second.
    EXPECT_EQ(line(cnf, 6).substr(42, 42), "   0.00   2.00   0.00  -1.00   0.50   0.90") << cnf;
    EXPECT_EQ(line(cnf, 5).substr(0, 12), " 0   6.60  1") << cnf;
    EXPECT_NE(line(cnf, 5).find("   1.00 NULL NULL"), std::string::npos) << line(cnf, 5);
    // Choosing a view loads its stored values; the Brevant view has none yet.
    editor->RBBrv->click();
    EXPECT_EQ(editor->ETetaMax->text(), "0.00");
    editor->RBHYD->click();
    EXPECT_EQ(editor->ETetaMax->text(), "0.90");

    // A double click restores automatic axes; the automatic scale is taken over the result
    // layers, of which there are none, so the bounds stay.
    QTest::mouseDClick(brevant->ChXY, Qt::LeftButton, {}, brevant->ChXY->rect().center());
    EXPECT_TRUE(brevant->ChXY->bottomAxisAutomatic());
    EXPECT_TRUE(brevant->ChXY->leftAxisAutomatic());
    EXPECT_DOUBLE_EQ(brevant->scaleMin(), 0.0);
    EXPECT_DOUBLE_EQ(brevant->scaleMax(), 0.4);
    // On the HYDRUS view it takes the extremes of the profiles.
    QTest::mouseDClick(hydrus->ChXY, Qt::LeftButton, {}, hydrus->ChXY->rect().center());
    EXPECT_DOUBLE_EQ(hydrus->scaleMin(), 0.1);
    EXPECT_DOUBLE_EQ(hydrus->scaleMax(), 0.331);
}

TEST_F(ConverterTest, FewerThanThreePrintTimesLeaveTheViewsEmpty) {
    start("two_times");
    const std::string project = copyProject("evapor", folder->path());
    loadHydrus(project + "/OBS_NODE.OUT");
    QTest::mouseClick(window->CB3D, Qt::LeftButton);
    QTest::mouseClick(window->BDraw, Qt::LeftButton);
    ASSERT_NE(window->view(ViewKind::Hydrus), nullptr);
    EXPECT_TRUE(window->view(ViewKind::Hydrus)->cells().empty());
    EXPECT_EQ(window->view(ViewKind::Hydrus)->ChXY->seriesCount(), 0);
}

TEST_F(ConverterTest, SettingsRoundTrip) {
    start("settings");
    // No file at start: written at once with the automatic layout.
    std::string cnf = read(window->settingsPath());
    ASSERT_NE(cnf, "<missing>");
    EXPECT_EQ(line(cnf, 0), "c:");
    const QRect main = window->frameGeometry();
    const std::string positions = line(cnf, 7);
    EXPECT_EQ(positions.substr(0, 15), formatC("    0 %4i %4i", main.bottom() + 1, main.left()))
        << positions;
    EXPECT_TRUE(window->CBPos_3D->isChecked());

    // Options changed and the window closed: the file keeps them.
    const std::string project = copyProject("1infiltr", folder->path());
    loadHydrus(project + "/OBS_NODE.OUT");
    window->RB12Mod->click();
    window->RBSideSide->click();
    window->RBInvBrv->click();
    EXPECT_FALSE(window->RBInvHYD->isChecked());
    window->CBPos_3D->click();
    typeInto(window->EZtop, QStringLiteral("-2"));  // a negative top is the surface
    typeInto(window->EZbot, QStringLiteral("0.5"));
    window->close();
    cnf = read(window->settingsPath());
    EXPECT_EQ(line(cnf, 0), project + "/OBS_NODE.OUT");
    EXPECT_EQ(line(cnf, 5), " 1  12.00  0  0  0   0.00   0.50    0.00 NULL NULL");
    EXPECT_EQ(line(cnf, 7).substr(0, 5), "    1");
    EXPECT_EQ(line(cnf, 8), " NULL NULL NULL NULL NULL NULL NULL NULL NULL NULL NULL NULL");

    restart();
    EXPECT_TRUE(window->RB12Mod->isChecked());
    EXPECT_TRUE(window->RBSideSide->isChecked());
    EXPECT_TRUE(window->RBInvBrv->isChecked());
    EXPECT_FALSE(window->CBPos_3D->isChecked());
    EXPECT_EQ(window->EZtop->text(), "0.00");
    EXPECT_EQ(window->EZbot->text(), "0.50");
    // The HYDRUS dialog opens in the folder of the last load.
    std::string opened;
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(project + "/OBS_NODE.OUT", &opened));
        QTest::mouseClick(window->BHydLoad, Qt::LeftButton);
    }
    EXPECT_EQ(opened, project);

    // A file whose window places are all 0 gets the automatic layout at start.
    window.reset();
    std::string zeros = read(folder->file("Brv_HYD_conv.cnf"));
    const std::size_t at = zeros.find(line(zeros, 7));
    std::string allZero;
    for (int i = 0; i < 15; ++i) allZero += "    0";
    zeros.replace(at, line(zeros, 7).size(), allZero);
    ASSERT_TRUE(writeFileAtomic(folder->file("Brv_HYD_conv.cnf"), zeros));
    start("");
    cnf = read(window->settingsPath());
    EXPECT_EQ(line(cnf, 7).substr(0, 15),
              formatC("    0 %4i %4i", window->frameGeometry().bottom() + 1, window->frameGeometry().left()));
    EXPECT_TRUE(window->CBPos_3D->isChecked());
    EXPECT_TRUE(window->RB12Mod->isChecked());  // the rest of the file is kept
}

TEST(ConverterExit, ThanksAndSavesTheConfiguration) {
    TestFolder folder("exit");
    ConverterWindowOptions options;
    options.exitWindowMs = 50;
    TFBrevantHydrus window(options);
    window.show();
    std::string caption, text;
    {
        ModalScript s;
        s.then("TimedWindow", [&](QWidget* w) {
            caption = w->windowTitle().toStdString();
            auto* line = w->findChild<QLabel*>(QStringLiteral("LText1"));
            text = line ? line->text().toStdString() : "<none>";
            return true;  // it closes itself
        });
        typeInto(window.EZbot, QStringLiteral("7.5"));
        window.close();
    }
    EXPECT_EQ(caption, "Quit Brevant");
    EXPECT_EQ(text, "Thank you for using BREVANT");
    EXPECT_EQ(line(folder.read("Brv_HYD_conv.cnf"), 5).substr(0, 32), " 0   6.60  1  0  0   0.00   7.50");
}

}  // namespace
}  // namespace mrs::hyd::ui::test
