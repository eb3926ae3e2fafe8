// The noise dialog: what each check box makes editable, the rules of "OK", "Cancel", the
// conversion error of a non-numeric edit, the hidden noise-from-file group and "Browse".
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "mrs/file_io.h"
#include "mrs/modellingui/tfnoise.h"
#include "mrs/ui/testing/modal_script.h"

namespace mrs::modelling::ui {
namespace {

using mrs::ui::testing::ModalScript;
using mrs::ui::testing::typeInto;

// Clicks a check box on its box, as the user does.
void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

NoiseSettings fromModelFile() {
    NoiseSettings s;
    s.options.v = {1, 5, 50, 30, 1.5, 0, 0, 60};
    s.randomAmplitudeNv = 4;
    s.fileNoise = true;
    s.noisePath = "/data/noise/N.inp";
    s.attenuation = 0.5;
    s.fileCount = 3;
    return s;
}

TEST(NoiseDialog, ShowsTheSettingsAndEachCheckBoxMakesItsEditsEditable) {
    TFNoise d(fromModelFile(), 2000);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Add Noise");
    EXPECT_EQ(d.toolTip(), "Number of noise files (same record length) must be equal to (stacks*Nq)");
    EXPECT_TRUE(d.CBSignal->isChecked());
    EXPECT_EQ(d.EAmpl->text(), "5");
    EXPECT_EQ(d.EPh->text(), "30");
    EXPECT_TRUE(d.RB60->isChecked());
    EXPECT_FALSE(d.RB60->isEnabled());  // no notch
    EXPECT_FALSE(d.CBRand->isChecked());
    EXPECT_TRUE(d.ERand->isReadOnly());
    EXPECT_FALSE(d.EAmpl->isReadOnly());
    // Noise from files comes from the model file only: the group is hidden and disabled.
    EXPECT_FALSE(d.GBFile->isVisible());
    EXPECT_FALSE(d.GBFile->isEnabled());
    EXPECT_EQ(d.EName->text(), "/data/noise/N.inp");

    tick(d.CBRand);
    EXPECT_FALSE(d.ERand->isReadOnly());
    tick(d.CBSignal);
    for (QLineEdit* e : {d.EAmpl, d.ET, d.EPh, d.EFr}) EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    tick(d.CBNotch);
    EXPECT_TRUE(d.RB50->isEnabled());
    EXPECT_TRUE(d.RB60->isEnabled());
}

TEST(NoiseDialog, OkStoresTheSettingsWithItsRulesAndCancelKeepsThem) {
    {
        TFNoise d(fromModelFile(), 2000);
        d.show();
        tick(d.CBRand);
        typeInto(d.ERand, "10");
        typeInto(d.EAmpl, "0.05");  // below 0.1 nV -> 1.0
        typeInto(d.ET, "5");        // below 10 ms -> 10
        tick(d.CBNotch);
        QTest::mouseClick(d.RB50, Qt::LeftButton);
        QTest::mouseClick(d.BOK, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const NoiseSettings& s = d.settings();
        EXPECT_TRUE(s.randomNoise);
        EXPECT_EQ(s.randomAmplitudeNv, 10);
        // Manual flag, E, T2*, phase, DF, the matrix's frequency, notch flag, 50 Hz.
        EXPECT_EQ(s.options.v, (std::array<double, 8>{1, 1.0, 10, 30, 1.5, 2000, 1, 50}));
        EXPECT_TRUE(s.fileNoise);
        EXPECT_EQ(s.attenuation, 0.5);
        EXPECT_EQ(s.fileCount, 3);
    }
    {
        TFNoise d(fromModelFile(), 300);  // the frequency stored is at least 500 Hz
        d.show();
        QTest::mouseClick(d.BOK, Qt::LeftButton);
        EXPECT_EQ(d.settings().options[NoiseOptions::FrequencyHz], 500);
    }
    TFNoise d(fromModelFile(), 2000);
    d.show();
    typeInto(d.ERand, "99");
    QTest::mouseClick(d.BCancel, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.settings().randomAmplitudeNv, 4);
}

TEST(NoiseDialog, AnEditThatIsNotANumberStopsOkAndTheDialogStays) {
    TFNoise d(fromModelFile(), 2000);
    d.show();
    typeInto(d.EPh, "1,5");
    std::string shown;
    ModalScript script;
    script.then("ConversionError", [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        shown = box->text().toStdString();
        box->accept();
        return true;
    });
    QTest::mouseClick(d.BOK, Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(shown, "'1,5' is not a valid floating point value");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.settings().options[NoiseOptions::ManualPhaseDeg], 30);
}

TEST(NoiseDialog, BrowseTakesTheChosenRecordSetAndACancelShowsTheCurrentPath) {
    mrs::ui::testing::TestFolder folder("noise-browse");
    const std::string records = folder.file("M.inp");
    ASSERT_TRUE(writeFileAtomic(records, "Model: noise\n"));
    TFNoise d(fromModelFile(), 2000);
    d.show();
    ModalScript script;
    script.then("FileDialog", mrs::ui::testing::cancelDialog())
        .error("/data/noise/N.inp", "TFOpFile")
        .then("FileDialog", mrs::ui::testing::chooseFile(records));
    d.BBrowseClick();
    d.BBrowseClick();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(d.EName->text().toStdString(), records);
    EXPECT_EQ(d.EName->toolTip().toStdString(), records);
}

}  // namespace
}  // namespace mrs::modelling::ui
