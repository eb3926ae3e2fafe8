// The shared Qt layer: filter strings, picture names and formats, the chart's axes and
// pictures, printing, the message and timed windows.
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include "mrs/ui/button_row.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/message_window.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/picture_print.h"
#include "mrs/ui/picture_save.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/warning_window.h"
#include "mrs/ui/testing/layout_checks.h"
#include "mrs/ui/testing/modal_script.h"

namespace mrs::ui {
namespace {

using mrs::ui::testing::ModalScript;
using mrs::ui::testing::TestFolder;

TEST(SharedUi, AFontIsInstalled) {
    // Without any font every glyph is an empty box and nothing says so.
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_TRUE(QFontInfo(QApplication::font()).exactMatch() ||
                !QFontInfo(QApplication::font()).family().isEmpty());
}

TEST(SharedUi, SettingsLiveInTheSuitesFolderUnderTheProgramsName) {
    // The test main names the application as each program's main does.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(QSettings().fileName().toStdString(), (config + "/mrs-suite/mrskernel.conf").toStdString());
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "mrskernel");
}

TEST(FileDialogFilter, ConvertsThePipeFormat) {
    struct Row {
        const char* filter;
        const char* qt;
    } rows[] = {
        // "*.*" is every file on the other platform; here files without a dot count too.
        {"Parameters files (*.qmc)|*.qmc|All files (*.*)|*.*",
         "Parameters files (*.qmc);;All files (*)"},
        {"MRS matrix (*.mrm)|*.mrm|All files (*.*)|*.*", "MRS matrix (*.mrm);;All files (*)"},
        {"QUARN files (*.f*)|*.f*|All files (*.*)|*.*", "QUARN files (*.f*);;All files (*)"},
        // Qt reads the patterns from the parentheses, separated by blanks.
        {PictureSave::kPictureFilter,
         "Bitmaps (*.bmp);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;"
         "All graphic files (*.bmp *.emf *.wmf)"},
        {"Text|*.txt", "Text (*.txt)"},
        {"Models (*.mod)|*.mod|", "Models (*.mod)"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FileDialog::qtFilter(r.filter).toStdString(), r.qt) << r.filter;
    }
}

TEST(PictureTarget, FormatFollowsTheTypedExtensionThenTheFilter) {
    struct Row {
        const char* typed;
        int filter;
        const char* path;
        PictureFormat format;
    } rows[] = {
        {"/d/loops.jpg", 1, "/d/loops.bmp", PictureFormat::Bitmap},
        {"/d/loops.bmp", 2, "/d/loops.bmp", PictureFormat::Bitmap},
        {"/d/loops.emf", 1, "/d/loops.svg", PictureFormat::Svg},
        {"/d/loops.WMF", 1, "/d/loops.svg", PictureFormat::Svg},
        {"/d/loops", 2, "/d/loops.svg", PictureFormat::Svg},
        {"/d/loops", 3, "/d/loops.svg", PictureFormat::Svg},
        {"/d/loops.jpg", 4, "/d/loops.bmp", PictureFormat::Bitmap},
        {"/d/loops.png", 1, "/d/loops.png", PictureFormat::Png},
        {"/d/loops.PDF", 1, "/d/loops.PDF", PictureFormat::Pdf},
        {"/d.x/loops", 1, "/d.x/loops.bmp", PictureFormat::Bitmap},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(PictureSave::target(r.typed, r.filter), (PictureTarget{r.path, r.format}))
            << r.typed << " filter " << r.filter;
    }
}

class ChartFixture : public ::testing::Test {
protected:
    ChartFixture() {
        chart.resize(300, 240);
        const int line = chart.addSeries(Chart::SeriesKind::Line, Qt::black, Chart::Marker::Star);
        chart.addPoint(line, 100, 2000);
        chart.addPoint(line, 1000, 2010);
        const int dots = chart.addSeries(Chart::SeriesKind::Points, Qt::blue);
        chart.addPoint(dots, 500, 1990, Qt::red);
    }
    Chart chart;
};

TEST_F(ChartFixture, AutomaticAxesFollowTheDataAndFixedOnesStay) {
    // 4 % of the span beyond the data.
    EXPECT_EQ(chart.bottomAxisRange(), (Chart::Range{64, 1036}));
    EXPECT_EQ(chart.leftAxisRange(), (Chart::Range{1989.2, 2010.8}));
    chart.setBottomAxisRange(-5, 5);
    chart.setLeftAxisRange(3, 1);  // not a range: ignored, the axis stays automatic
    EXPECT_FALSE(chart.bottomAxisAutomatic());
    EXPECT_TRUE(chart.leftAxisAutomatic());
    EXPECT_EQ(chart.bottomAxisRange(), (Chart::Range{-5, 5}));
    chart.setAutomaticAxes();
    EXPECT_EQ(chart.bottomAxisRange(), (Chart::Range{64, 1036}));
    chart.removeAllSeries();
    EXPECT_EQ(chart.bottomAxisRange(), (Chart::Range{0, 1}));
}

TEST_F(ChartFixture, DrawsItsSeriesInTheirColours) {
    QImage image(chart.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    chart.render(painter, image.rect());
    painter.end();
    bool red = false, black = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            black = black || (c.red() < 40 && c.green() < 40 && c.blue() < 40);
        }
    }
    EXPECT_TRUE(red) << "the point with its own colour";
    EXPECT_TRUE(black);
}

TEST_F(ChartFixture, LegendNamesTheSeriesThatHavePointsInTheirColours) {
    // Pixels of a colour in the band between the bottom axis title and the chart's foot.
    const auto coloured = [](const Chart& c, QColor colour) {
        QImage image(c.size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.setFont(c.font());
        c.render(painter, image.rect());
        painter.end();
        int n = 0;
        for (int y = c.plotRect().bottom() + 2; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
                    std::abs(p.blue() - colour.blue()) < 40 && p != Qt::white) {
                    ++n;
                }
            }
        }
        return n;
    };
    Chart c;
    c.resize(400, 300);
    c.setAxisTitles("q (A-ms)", "amplitude (nV)");
    const QColor blue(0, 0, 200), red(200, 0, 0), green(0, 160, 0);
    const int a = c.addSeries(Chart::SeriesKind::Line, blue);
    const int b = c.addSeries(Chart::SeriesKind::Line, red);
    const int empty = c.addSeries(Chart::SeriesKind::Points, green);
    for (int i = 0; i < 5; ++i) {
        c.addPoint(a, i, i);
        c.addPoint(b, i, 2 * i);
    }
    EXPECT_EQ(coloured(c, blue), 0);
    const QRect without = c.plotRect();
    c.setSeriesLegend(a, "FID1");
    c.setSeriesLegend(b, "FID2");
    c.setSeriesLegend(empty, "data");
    EXPECT_LT(c.plotRect().bottom(), without.bottom()) << "a line is kept for the legend";
    EXPECT_GT(coloured(c, blue), 10);
    EXPECT_GT(coloured(c, red), 10);
    EXPECT_EQ(coloured(c, green), 0) << "a series without points is left out";
}

TEST_F(ChartFixture, SavesEachPictureFormat) {
    TestFolder folder("chart_pictures");
    struct Row {
        const char* name;
        PictureFormat format;
        const char* magic;
    } rows[] = {
        {"c.bmp", PictureFormat::Bitmap, "BM"},
        {"c.png", PictureFormat::Png, "\x89PNG"},
        {"c.svg", PictureFormat::Svg, "<?xml"},
        {"c.pdf", PictureFormat::Pdf, "%PDF"},
    };
    for (const Row& r : rows) {
        std::string error;
        ASSERT_TRUE(chart.savePicture({folder.file(r.name), r.format}, &error)) << error;
        EXPECT_EQ(folder.read(r.name).rfind(r.magic, 0), 0u) << r.name;
    }
    EXPECT_EQ(QImage(QString::fromStdString(folder.file("c.bmp"))).size(), chart.size());
    QSvgRenderer svg(QString::fromStdString(folder.file("c.svg")));
    EXPECT_TRUE(svg.isValid());
    std::string error;
    EXPECT_FALSE(chart.savePicture({folder.file("missing/c.bmp"), PictureFormat::Bitmap}, &error));
    EXPECT_NE(error.find("missing/c.bmp"), std::string::npos) << error;
}

TEST_F(ChartFixture, PrintsToAPdfFileWithoutAPrinter) {
    if (PicturePrint::hasPrinter()) GTEST_SKIP() << "a printer is installed";
    TestFolder folder("chart_print");
    ModalScript script;
    script.then("PrintDialog", [](QWidget* w) {
        static_cast<QDialog*>(w)->accept();
        return true;
    });
    const bool printed = PicturePrint::print(
        nullptr, [this](QPrinter& p) { chart.printOn(p); }, folder.file("printed.pdf"));
    EXPECT_TRUE(printed);
    EXPECT_EQ(folder.read("printed.pdf").rfind("%PDF", 0), 0u);
    EXPECT_FALSE(fileExists(folder.file("printed.pdf.part")));
    EXPECT_TRUE(script.failures().empty());

    ModalScript cancel;
    cancel.then("PrintDialog", [](QWidget* w) {
        static_cast<QDialog*>(w)->reject();
        return true;
    });
    EXPECT_FALSE(PicturePrint::print(nullptr, [](QPrinter&) { FAIL() << "printed"; },
                                     folder.file("cancelled.pdf")));
    EXPECT_FALSE(fileExists(folder.file("cancelled.pdf")));
}

TEST(MessageWindows, AnswerAsTheirButtonsSay) {
    ModalScript script;
    script.error("Select Tx loop")
        .click("TFWarning", "BOverwrite")
        .then("TFWarning", [](QWidget* w) {
            w->close();  // closing the window any other way answers no
            return true;
        })
        .click("TFWarning", "BCancel");
    TFErr1::showMessage(nullptr, "Select Tx loop");
    EXPECT_TRUE(TFWarning::askOverwrite(nullptr, "/d/a.qmc"));
    EXPECT_FALSE(TFWarning::askOverwrite(nullptr, "/d/a.qmc"));
    EXPECT_FALSE(TFWarning::askOverwrite(nullptr, "/d/a.qmc"));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
}

TEST(MessageWindows, TheWarningShowsTheFileAndTheQuestion) {
    TFWarning w(nullptr, "/d/site.mrm");
    EXPECT_EQ(w.windowTitle(), "WARNING");
    EXPECT_EQ(w.EFileName->text(), "/d/site.mrm");
    EXPECT_EQ(w.EMessage->text(), "File exists. Overwrite?");
    EXPECT_FALSE(w.overwrite());
}

// The buttons of a row stand in the middle of the window, whatever its width.
void expectCentred(QDialog& w, std::initializer_list<QPushButton*> row) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QRect span;
    for (QPushButton* b : row) span |= b->geometry();
    EXPECT_LE(std::abs(span.center().x() - w.rect().center().x()), 1)
        << w.objectName().toStdString() << " width " << w.width();
}

TEST(ButtonRow, OkIsTheDefaultThatAcceptsAndTheRowIsCentred) {
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QString(60, QLatin1Char('W')), &d));
    QPushButton* ok = okButton(&d);
    layout->addLayout(centredRow({ok}));
    EXPECT_EQ(ok->objectName(), "BOK");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    expectCentred(d, {ok});
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());

    // The message windows, short and long, and the two answers of the warning.
    MessageWindow shortText(nullptr, "Error", "No file");
    expectCentred(shortText, {shortText.BOK});
    MessageWindow longText(nullptr, "Error", QString(120, QLatin1Char('x')));
    expectCentred(longText, {longText.BOK});
    TFWarning warning(nullptr, "/a/rather/long/folder/name/of/a/survey/site.mrm");
    warning.resize(warning.width() + 200, warning.height());
    expectCentred(warning, {warning.BOverwrite, warning.BCancel});
    for (const QWidget* w : std::initializer_list<const QWidget*>{&shortText, &longText, &warning}) {
        EXPECT_TRUE(mrs::ui::testing::isSmallWindow(w));
    }
}

TEST(MessageWindows, ConversionMessagesAreRecognised) {
    EXPECT_TRUE(ConversionError::isConversionMessage("'12a' is not a valid floating point value"));
    EXPECT_TRUE(ConversionError::isConversionMessage("'' is not a valid floating point value"));
    EXPECT_TRUE(ConversionError::isConversionMessage("'x' is not a valid integer value"));
    EXPECT_FALSE(ConversionError::isConversionMessage("Select Tx loop"));
    EXPECT_FALSE(ConversionError::isConversionMessage("is not a valid floating point value"));
}

TEST(TimedWindow, ClosesItselfWhenItsTimeIsUp) {
    TimedWindow w(nullptr, "Quit ", {"Thank you for using Brevant"}, 200);
    EXPECT_EQ(w.windowTitle(), "Quit ");
    EXPECT_EQ(w.findChild<QLabel*>("LText1")->text(), "Thank you for using Brevant");
    EXPECT_EQ(w.exec(), QDialog::Accepted);  // returns by itself
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace mrs::ui
