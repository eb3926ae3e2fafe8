// "Inversion configuration": the controls as a parameter file (or none) fills them, the check
// boxes and arrows, the values "Run" takes and saves, and what it refuses.
#include <QApplication>

#include <sys/stat.h>

#include "inversion_ui_fixture.h"
#include "mrs/inversionui/tf_op_file1.h"
#include "mrs/paths.h"
#include "mrs/ui/testing/layout_checks.h"

namespace mrs::inversionui::test {
namespace {

class InversionDialogTest : public InversionUiTest {
protected:
    std::unique_ptr<TRunInv> open() {
        auto d = std::make_unique<TRunInv>(session);
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    // Presses "Run"; the dialog closes with the run flag.
    static void run(TRunInv& d) {
        QTest::mouseClick(d.BOK, Qt::LeftButton);
        EXPECT_TRUE(d.runFlag());
        EXPECT_FALSE(d.isVisible());
    }
    std::string savedLine3() const {
        const std::string text = folder->read("qua_ipar.qin");
        const std::size_t second = text.find('\n', text.find('\n') + 1);
        return second == std::string::npos ? text : text.substr(second + 1);
    }
    InversionSession session;
};

TEST_F(InversionDialogTest, FirstStartWithoutParameterFileShowsTheAutomaticDefaults) {
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "Inversion configuration");
    const std::pair<QLineEdit*, EditSeen> edits[] = {
        {d->EMatr, {"c:", false}},       {d->EData, {"c:", false}},
        {d->ERecord, {"200", true}},     {d->EBand, {"10", true}},
        {d->ETimeConst, {"15", true}},   {d->ERegular, {"auto", true}},
        {d->ET1reg, {"auto", true}},     {d->ELayers, {"auto", true}},
        {d->ECpx, {"auto", true}},       {d->ENBand, {"3.0", true}},
    };
    for (const auto& [edit, expected] : edits) EXPECT_EQ(seen(edit), expected) << edit->objectName().toStdString();
    for (QCheckBox* box : {d->CBRecord, d->CBBand, d->CBTimeConst, d->CBRegular, d->CBT1reg,
                           d->CBLayers, d->CBCperm}) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    }
    for (UpDown* arrows : {d->UpDownRecord, d->UpDownBand, d->UpDownTimeConst, d->UpDownLayers}) {
        EXPECT_FALSE(arrows->isEnabled()) << arrows->objectName().toStdString();
    }
    EXPECT_TRUE(d->RBMovW->isChecked());
    EXPECT_FALSE(d->CBNotch->isChecked());
    EXPECT_TRUE(d->RB50->isChecked());
    EXPECT_TRUE(d->RBWb->isChecked());
    for (QRadioButton* rb : {d->RB50, d->RB60, d->RBWb, d->RBNb}) EXPECT_FALSE(rb->isEnabled());
    EXPECT_TRUE(d->RBVblist->isChecked());
    EXPECT_EQ(d->BView->text(), "Edit");
    EXPECT_EQ(d->EMatr->toolTip(), "c:");
}

// A file of chosen values: each edit shows its value in its display format, editable.
TEST_F(InversionDialogTest, ParameterFileFillsEveryControl) {
    writeQin("/data/k/loop100.mrm", "/data/s/site.inp",
             //  window mode band   tau      w      layers res fit hdr notch fn  cpA  cp    passes T1
             "  300   1  12.00   20.00    50.00   12   1  1  1  1 60.0  0 1.50e-08  1     0.00\n");
    auto d = open();
    const std::pair<QLineEdit*, EditSeen> edits[] = {
        {d->EMatr, {"/data/k/loop100.mrm", false}}, {d->EData, {"/data/s/site.inp", false}},
        {d->ERecord, {"300", false}},    {d->EBand, {"12", false}},
        {d->ETimeConst, {"20", false}},  {d->ERegular, {"50.0", false}},
        {d->ET1reg, {"0.000", false}},   {d->ELayers, {"12", false}},
        {d->ECpx, {"1.50e-08", false}},  {d->ENBand, {"3.0", false}},
    };
    for (const auto& [edit, expected] : edits) EXPECT_EQ(seen(edit), expected) << edit->objectName().toStdString();
    for (QCheckBox* box : {d->CBRecord, d->CBBand, d->CBTimeConst, d->CBRegular, d->CBT1reg,
                           d->CBLayers, d->CBCperm}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    const std::pair<UpDown*, int> arrows[] = {
        {d->UpDownRecord, 300}, {d->UpDownBand, 12}, {d->UpDownTimeConst, 20}, {d->UpDownLayers, 12}};
    for (const auto& [a, position] : arrows) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(a->position(), position) << a->objectName().toStdString();
    }
    EXPECT_TRUE(d->RBBandF->isChecked());
    EXPECT_TRUE(d->CBNotch->isChecked());
    EXPECT_TRUE(d->RB60->isChecked());
    EXPECT_TRUE(d->RBNb->isChecked());
    for (QRadioButton* rb : {d->RB50, d->RB60, d->RBWb, d->RBNb}) EXPECT_TRUE(rb->isEnabled());
    EXPECT_EQ(d->EData->toolTip(), "/data/s/site.inp");

    // The hint follows an edited path.
    typeInto(d->EData, QStringLiteral("/elsewhere/b.inp"));
    EXPECT_EQ(d->EData->toolTip(), "/elsewhere/b.inp");
}

// Each check box switches its edit between the automatic text (grey, read-only, arrows off)
// and the editable one (white, arrows on at the edit's value).
TEST_F(InversionDialogTest, CheckBoxesSwitchTheirEdits) {
    auto d = open();
    struct Row {
        QCheckBox* box;
        QLineEdit* edit;
        UpDown* arrows;
        QString automatic, editable;
    };
    const Row rows[] = {
        {d->CBRecord, d->ERecord, d->UpDownRecord, "200", "200"},
        {d->CBBand, d->EBand, d->UpDownBand, "10", "10"},
        {d->CBTimeConst, d->ETimeConst, d->UpDownTimeConst, "15", "15"},
        {d->CBLayers, d->ELayers, d->UpDownLayers, "auto", "16"},
        {d->CBRegular, d->ERegular, nullptr, "auto", "500"},
        {d->CBT1reg, d->ET1reg, nullptr, "auto", "10"},
        {d->CBCperm, d->ECpx, nullptr, "auto", "7.00e-09"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.box->objectName().toStdString());
        toggle(r.box);
        ASSERT_FALSE(r.box->isChecked());
        EXPECT_EQ(seen(r.edit), (EditSeen{r.editable, false}));
        if (r.arrows) {
            EXPECT_TRUE(r.arrows->isEnabled());
            EXPECT_EQ(r.arrows->position(), r.editable.toInt());
        }
        toggle(r.box);
        EXPECT_EQ(seen(r.edit), (EditSeen{r.automatic, true}));
        if (r.arrows) {
            EXPECT_FALSE(r.arrows->isEnabled());
        }
    }

    // The notch box enables the notch controls and its band.
    toggle(d->CBNotch);
    for (QRadioButton* rb : {d->RB50, d->RB60, d->RBWb, d->RBNb}) EXPECT_TRUE(rb->isEnabled());
    EXPECT_EQ(seen(d->ENBand), (EditSeen{"3.0", false}));
    toggle(d->CBNotch);
    EXPECT_FALSE(d->RB60->isEnabled());
    EXPECT_EQ(seen(d->ENBand), (EditSeen{"3.0", true}));
}

// "auto" for Cp resets a typed Cp to 7e-9.
TEST_F(InversionDialogTest, AutomaticCpResetsTheValue) {
    writeQin("c:", "c:", "   -1   0  -1.00   -1.00    -1.00   -1   1  1  1  0 50.0  0 1.50e-08  3    -1.00\n");
    auto d = open();
    EXPECT_EQ(seen(d->ECpx), (EditSeen{"1.50e-08", false}));
    toggle(d->CBCperm);
    EXPECT_EQ(seen(d->ECpx), (EditSeen{"auto", true}));
    toggle(d->CBCperm);
    EXPECT_EQ(seen(d->ECpx), (EditSeen{"7.00e-09", false}));
}

TEST_F(InversionDialogTest, ArrowsWriteTheirPositionAndTypingMovesThem) {
    auto d = open();
    for (QCheckBox* box : {d->CBRecord, d->CBBand, d->CBTimeConst, d->CBLayers}) {
        toggle(box);
    }
    // Window in steps of 10 from 200.
    clickArrow(d->UpDownRecord, true);
    EXPECT_EQ(d->ERecord->text(), "210");
    clickArrow(d->UpDownRecord, false);
    clickArrow(d->UpDownRecord, false);
    EXPECT_EQ(d->ERecord->text(), "190");
    // The time constant is written with one decimal.
    clickArrow(d->UpDownTimeConst, true);
    EXPECT_EQ(d->ETimeConst->text(), "16.0");

    // Typing sets the arrow position: the band from its integer value, the time constant
    // from its real value truncated.
    typeInto(d->EBand, QStringLiteral("37"));
    clickArrow(d->UpDownBand, true);
    EXPECT_EQ(d->EBand->text(), "38");
    typeInto(d->ETimeConst, QStringLiteral("12.9"));
    clickArrow(d->UpDownTimeConst, true);
    EXPECT_EQ(d->ETimeConst->text(), "13.0");

    // The arrows stop at their limits.
    typeInto(d->ELayers, QStringLiteral("40"));
    clickArrow(d->UpDownLayers, true);
    EXPECT_EQ(d->ELayers->text(), "40");
    typeInto(d->ERecord, QStringLiteral("100"));
    clickArrow(d->UpDownRecord, false);
    EXPECT_EQ(d->ERecord->text(), "100");
    typeInto(d->ETimeConst, QStringLiteral("2"));
    clickArrow(d->UpDownTimeConst, false);
    EXPECT_EQ(d->ETimeConst->text(), "2");
}

// "Run" holds the typed window, band, time constant, layers and notch band within their
// limits (a whole number that is not a number reads as 0), and lists each change.
TEST_F(InversionDialogTest, RunHoldsTypedValuesWithinTheirLimits) {
    struct Row {
        const char* box;  // unchecked first (nullptr: always editable, the notch is switched on)
        const char* edit;
        QString typed;
        double expected;
        double (*field)(const inversion::RunParameters&);
        bool noted;
    };
    auto window = [](const inversion::RunParameters& p) { return double(p.windowMs); };
    auto band = [](const inversion::RunParameters& p) { return p.bandHz; };
    auto tau = [](const inversion::RunParameters& p) { return double(p.timeConstantMs); };
    auto layers = [](const inversion::RunParameters& p) { return double(p.layers); };
    auto notch = [](const inversion::RunParameters& p) { return p.notchBandHz; };
    const Row rows[] = {
        {"CBRecord", "ERecord", "5000", 1000, window, true},
        {"CBRecord", "ERecord", "50", 100, window, true},
        {"CBRecord", "ERecord", "abc", 100, window, true},
        {"CBRecord", "ERecord", "350", 350, window, false},
        {"CBLayers", "ELayers", "4294967295", 40, layers, true},  // not -1 (automatic) by wrapping
        {"CBBand", "EBand", "0.5", 1, band, true},
        {"CBBand", "EBand", "70", 50, band, true},
        {"CBBand", "EBand", "7.5", 7.5, band, false},
        {"CBTimeConst", "ETimeConst", "1", 2, tau, true},
        {"CBTimeConst", "ETimeConst", "60", 50, tau, true},
        {"CBLayers", "ELayers", "x", 1, layers, true},
        {"CBLayers", "ELayers", "99", 40, layers, true},
        {nullptr, "ENBand", "7", 3, notch, true},
        {nullptr, "ENBand", "2.5", 2.5, notch, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.edit) + " = " + r.typed.toStdString());
        std::filesystem::remove(qinPath());  // each row starts from the defaults
        auto d = open();
        if (r.box) {
            toggle(control<QCheckBox>(d.get(), r.box));
        } else {
            toggle(d->CBNotch);
        }
        typeInto(control<QLineEdit>(d.get(), r.edit), r.typed);
        run(*d);
        EXPECT_EQ(r.field(d->parameters()), r.expected);
        EXPECT_EQ(d->limitNotes().size(), r.noted ? 1u : 0u);
    }
    EXPECT_EQ(session.notchBandHz, 2.5);  // kept for the next opening, not in the file
}

// The saved file, byte for byte, after a user's edits.
TEST_F(InversionDialogTest, RunSavesTheParameterFile) {
    auto d = open();
    typeInto(d->EMatr, QStringLiteral("/k/loop.mrm"));
    typeInto(d->EData, QStringLiteral("/d/site.inp"));
    toggle(d->CBRecord);
    typeInto(d->ERecord, QStringLiteral("5000"));
    toggle(d->RBBandF);
    toggle(d->CBBand);
    typeInto(d->EBand, QStringLiteral("0.5"));
    toggle(d->CBRegular);  // "500"
    toggle(d->CBLayers);
    typeInto(d->ELayers, QStringLiteral("99"));
    toggle(d->CBNotch);
    toggle(d->RB60);
    typeInto(d->ENBand, QStringLiteral("7"));
    run(*d);
    const std::string line3 = std::string(" 1000") + "  " + " 1" + "  " + "1.00" + "  " +
                              " -1.00" + "  " + "  500.00" + "  " + " 40" + "  " + " 1 " +
                              " 1 " + " 1 " + " 1 " + "60.0 " + " 1 " + "7.00e-09 " + " 3 " +
                              "   -1.00\n";
    EXPECT_EQ(folder->read("qua_ipar.qin"), "/k/loop.mrm\n/d/site.inp\n" + line3);
    EXPECT_EQ(d->parameters().notchBandHz, 3.0);

    // A T1 parameter of 0 comes back unchecked with "0.000".
    d = open();
    toggle(d->CBT1reg);
    typeInto(d->ET1reg, QStringLiteral("0"));
    run(*d);
    EXPECT_EQ(savedLine3().substr(savedLine3().size() - 9), "    0.00\n");
    d = open();
    EXPECT_FALSE(d->CBT1reg->isChecked());
    EXPECT_EQ(seen(d->ET1reg), (EditSeen{"0.000", false}));
}

// A real value that is not a number stops "Run" with the conversion message; the dialog
// stays open and nothing is saved. "Cancel" saves nothing either.
TEST_F(InversionDialogTest, NonNumericRealValueStopsRun) {
    const std::pair<const char*, const char*> fields[] = {
        {"CBBand", "EBand"}, {"CBTimeConst", "ETimeConst"}, {"CBRegular", "ERegular"},
        {"CBT1reg", "ET1reg"}, {"CBCperm", "ECpx"}, {"CBNotch", "ENBand"}};
    for (const auto& [box, edit] : fields) {
        SCOPED_TRACE(edit);
        auto d = open();
        toggle(control<QCheckBox>(d.get(), box));
        typeInto(control<QLineEdit>(d.get(), edit), QStringLiteral("1o"));
        QString shown;
        {
            ModalScript s;
            s.then("ConversionError", [&shown](QWidget* w) {
                auto* message = qobject_cast<QMessageBox*>(w);
                shown = message ? message->text() : QString();
                w->close();
                return true;
            });
            QTest::mouseClick(d->BOK, Qt::LeftButton);
        }
        EXPECT_EQ(shown, "'1o' is not a valid floating point value");
        EXPECT_FALSE(d->runFlag());
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(fileExists(qinPath()));
    }
    auto d = open();
    QTest::mouseClick(d->BCancel, Qt::LeftButton);
    EXPECT_FALSE(d->runFlag());
    EXPECT_FALSE(fileExists(qinPath()));
}

// Browse opens in the home folder the first time, in the folder of the file's path when
// the parameter file names one, and then in the folder of the last choice.
TEST_F(InversionDialogTest, BrowseFoldersAndChoices) {
    std::filesystem::create_directories(folder->file("kern"));
    std::filesystem::create_directories(folder->file("data/site1"));
    std::filesystem::create_directories(folder->file("data/site2"));
    mrs::testing::writeText(folder->file("kern/loop.mrm"), "matrix\n");
    mrs::testing::writeText(folder->file("data/site1/a.inp"), "a\n");
    mrs::testing::writeText(folder->file("data/site2/b.inp"), "b\n");
    std::string opened;
    QStringList filters;
    {
        auto d = open();
        ModalScript s;
        s.then("FileDialog", [&filters](QWidget* w) {
                 filters = static_cast<QFileDialog*>(w)->nameFilters();
                 return true;
             })
            .then("FileDialog", chooseFile(folder->file("kern/loop.mrm"), &opened));
        QTest::mouseClick(d->BMatrBrowse, Qt::LeftButton);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(opened, folder->path());
        EXPECT_EQ(d->EMatr->text().toStdString(), folder->file("kern/loop.mrm"));
        EXPECT_EQ(d->EMatr->toolTip(), d->EMatr->text());
        EXPECT_EQ(filters, (QStringList{"QUARN matrix files (*.mrm *.mat)", "All files (*)"}));

        // A chosen file that does not open (a pipe here: it would wait for a writer) leaves
        // the path and says so.
        const std::string pipe = folder->file("kern/pipe.mrm");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        QString shown;
        ModalScript s2;
        s2.then("FileDialog", chooseFile(pipe))
            .then("TFOpFile1", [&shown](QWidget* w) {
                shown = static_cast<TFOpFile1*>(w)->EMessage->text();
                QTest::mouseClick(static_cast<TFOpFile1*>(w)->BOK, Qt::LeftButton);
                return true;
            });
        QTest::mouseClick(d->BMatrBrowse, Qt::LeftButton);
        EXPECT_TRUE(s2.done());
        EXPECT_EQ(shown.toStdString(), pipe);
        EXPECT_EQ(d->EMatr->text().toStdString(), folder->file("kern/loop.mrm"));
    }
    writeQin(folder->file("kern/loop.mrm"), folder->file("data/site1/a.inp"),
             "   -1   0  -1.00   -1.00    -1.00   -1   1  1  1  0 50.0  1 7.00e-09  3    -1.00\n");
    session = {};
    auto d = open();
    {
        ModalScript s;
        s.then("FileDialog", [&filters](QWidget* w) {
                 filters = static_cast<QFileDialog*>(w)->nameFilters();
                 return true;
             })
            .then("FileDialog", chooseFile(folder->file("data/site2/b.inp"), &opened));
        QTest::mouseClick(d->BDataBrowse, Qt::LeftButton);
    }
    EXPECT_EQ(opened, folder->file("data/site1"));
    EXPECT_EQ(filters, (QStringList{"QUARN data files (*.inp)", "All files (*)"}));
    EXPECT_EQ(d->EData->text().toStdString(), folder->file("data/site2/b.inp"));
    {
        ModalScript s;
        s.then("FileDialog", mrs::ui::testing::cancelDialog());
        QTest::mouseClick(d->BDataBrowse, Qt::LeftButton);
        EXPECT_TRUE(s.done());
    }
    // The last choice's folder; a cancelled dialog leaves the path alone.
    EXPECT_EQ(d->EData->text().toStdString(), folder->file("data/site2/b.inp"));
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(folder->file("data/site2/b.inp"), &opened));
        QTest::mouseClick(d->BDataBrowse, Qt::LeftButton);
    }
    EXPECT_EQ(opened, folder->file("data/site2"));
}

// The window fits its texts at small and large fonts.
TEST_F(InversionDialogTest, LayoutFitsAtSmallAndLargeFonts) {
    for (int points : {8, 14}) {
        SCOPED_TRACE(points);
        mrs::ui::testing::ScopedApplicationFont font(points);
        auto d = open();
        // The widest values the edits hold.
        d->ERecord->setText(QStringLiteral("1000"));
        d->ECpx->setText(QStringLiteral("7.00e-09"));
        d->ERegular->setText(QStringLiteral("10000.000"));
        EXPECT_TRUE(mrs::ui::testing::layoutFits(d.get()));
    }
}

}  // namespace
}  // namespace mrs::inversionui::test
