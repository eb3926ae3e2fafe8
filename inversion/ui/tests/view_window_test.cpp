// "View" from the inversion dialog: the matrix summary, the data file, the blacklist editor,
// and "Could not open file" for an input that does not open.
#include <QListWidget>

#include "inversion_ui_fixture.h"
#include "mrs/inversionui/tf_op_file1.h"
#include "mrs/inversionui/tf_view.h"

namespace mrs::inversionui::test {
namespace {

class InversionViewTest : public InversionUiTest {
protected:
    std::unique_ptr<TRunInv> open() {
        auto d = std::make_unique<TRunInv>(session, nullptr, [this] { ++helpCalls; });
        d->show();
        return d;
    }
    // Opens View for the chosen radio button and returns what the window showed.
    struct Shown {
        QString caption;
        QStringList lines;
    };
    static Shown view(TRunInv& d, QRadioButton* which, std::function<void(QWidget*)> extra = {}) {
        toggle(which);
        Shown shown;
        ModalScript s;
        s.then("TFView", [&shown, extra](QWidget* w) {
            auto* v = static_cast<TFView*>(w);
            shown.caption = v->windowTitle();
            for (int i = 0; i < v->ListBox1->count(); ++i) shown.lines << v->ListBox1->item(i)->text();
            if (extra) extra(w);
            QTest::mouseClick(v->BOK, Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(d.BView, Qt::LeftButton);
        EXPECT_TRUE(s.done());
        return shown;
    }
    InversionSession session;
    int helpCalls = 0;
};

TEST_F(InversionViewTest, MatrixSummaryAndDataFile) {
    writeDataSet(folder->file("site"), 4);
    writeQin(matrixPath, folder->file("site.inp"),
             "   -1   0  -1.00   -1.00    -1.00   -1   1  1  1  0 50.0  1 7.00e-09  3    -1.00\n");
    auto d = open();
    EXPECT_EQ(d->BView->text(), "Edit");

    // The test kernel: a 100 m circular loop, inclination -60, 2000 Hz, 100 ohm-m down to the
    // maximum depth of 150 m.
    const Shown matrix = view(*d, d->RBVmatrix);
    EXPECT_EQ(d->BView->text(), "View");
    EXPECT_EQ(matrix.caption, "Matrix ");
    ASSERT_GE(matrix.lines.size(), 12);
    EXPECT_EQ(matrix.lines[0], "This matrix has been calculated using following model :");
    EXPECT_EQ(matrix.lines[6], "inclination = -60 degr.;   Larmor frequency = 2000.0 Hz");
    EXPECT_TRUE(matrix.lines.contains("depth from 0.0  to 150.0 m;  resistivity 100.0 ohm-m"));
    EXPECT_TRUE(matrix.lines.back().startsWith("max. depth = 150.0 m;   Qmax = 10000.0 A-ms"));

    // The data file line by line, a Windows line end dropped.
    mrs::testing::writeText(folder->file("site.inp"), "QUARN sounding\r\nsecond line\n\nlast");
    const Shown data = view(*d, d->RBVdata);
    EXPECT_EQ(data.caption, "Data Set ");
    EXPECT_EQ(data.lines, (QStringList{"QUARN sounding", "second line", "", "last"}));
}

// An input that does not open shows "Could not open file" with its path, and "Help" asks the
// main window for its help.
TEST_F(InversionViewTest, InputThatDoesNotOpenShowsCouldNotOpenFile) {
    auto d = open();
    typeInto(d->EMatr, QString::fromStdString(folder->file("missing.mrm")));
    typeInto(d->EData, QString::fromStdString(folder->file("missing.inp")));
    for (QRadioButton* which : {d->RBVmatrix, d->RBVdata}) {
        toggle(which);
        QString shown, hint;
        ModalScript s;
        s.then("TFOpFile1", [&](QWidget* w) {
            auto* window = static_cast<TFOpFile1*>(w);
            shown = window->EMessage->text();
            hint = window->EMessage->toolTip();
            EXPECT_EQ(window->windowTitle(), "Could not open file");
            EXPECT_EQ(window->EMessage->objectName(), "Edit1");
            QTest::mouseClick(window->BHelp, Qt::LeftButton);
            QTest::mouseClick(window->BOK, Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(d->BView, Qt::LeftButton);
        EXPECT_TRUE(s.done());
        const QString expected = (which == d->RBVmatrix ? d->EMatr : d->EData)->text();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(hint, expected);
    }
    EXPECT_EQ(helpCalls, 2);
}

// The blacklist editor: a double click turns "good" into "bad " and back, and "OK" writes the
// list to B.qbl (the data path's last four characters replaced).
TEST_F(InversionViewTest, BlacklistEditorTogglesRecordsAndWritesTheFile) {
    const std::string qbl = folder->file("site.qbl");
    mrs::testing::writeText(qbl,
                            "qualite  record    q(A-ms)   E(nV)   T2(ms)    freq(Hz)   phase(degr)\n"
                            "good       1        850.00        37.65     130.57        2023.61        -3.19 \n"
                            "bad      2        1900.00        89.37     210.30        2023.54        14.09 \n"
                            "good       3        520.00       118.33     236.10        2023.56        24.01 \n");
    writeQin("c:", folder->file("site.inp"),
             "   -1   0  -1.00   -1.00    -1.00   -1   1  1  1  0 50.0  1 7.00e-09  3    -1.00\n");
    auto d = open();
    auto doubleClick = [](QListWidget* list, int row) {
        const QRect r = list->visualItemRect(list->item(row));
        // A double click as the platform delivers it: a click, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, r.center());
    };
    const Shown shown = view(*d, d->RBVblist, [&](QWidget* w) {
        auto* v = static_cast<TFView*>(w);
        doubleClick(v->ListBox1, 1);  // good -> bad
        doubleClick(v->ListBox1, 2);  // bad -> good
        doubleClick(v->ListBox1, 3);  // good -> bad -> good
        doubleClick(v->ListBox1, 3);
    });
    EXPECT_EQ(shown.caption, "Blacklist of measurements ");
    EXPECT_EQ(shown.lines.size(), 4);
    EXPECT_EQ(folder->read("site.qbl"),
              "qualite  record    q(A-ms)   E(nV)   T2(ms)    freq(Hz)   phase(degr)\n"
              "bad        1        850.00        37.65     130.57        2023.61        -3.19 \n"
              "good     2        1900.00        89.37     210.30        2023.54        14.09 \n"
              "good       3        520.00       118.33     236.10        2023.56        24.01 \n");

    // Without a blacklist the list is empty and "OK" writes none.
    std::filesystem::remove(qbl);
    const Shown empty = view(*d, d->RBVblist);
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_FALSE(fileExists(qbl));
}

}  // namespace
}  // namespace mrs::inversionui::test
