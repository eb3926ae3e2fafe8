// Printing and pictures of the graph windows: the print options in the parameter file, the
// page of "print all GRAPHs" (rendered back from the PDF) with and without its header, the
// cancelled print, and "save image of all GRAPHs", which draws the pixels of mrs plot.
#include <cstdio>
#include <cstdlib>

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "commands.h"
#include "main_window_fixture.h"
#include "mrs/file_io.h"
#include "mrs/graphsui/small_windows.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/paths.h"
#include "mrs/ui/page_setup.h"

namespace mrs::graphsui::test {
namespace {

using mrs::ui::testing::chooseFile;

// The page of a PDF file as a picture, through pdftoppm (poppler-utils).
QImage renderPdf(const std::string& pdf, int dpi) {
    const std::string out = pdf + "-page";
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf + "' '" + out + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "pdftoppm did not render " << pdf << " (poppler-utils installed?)";
        return {};
    }
    return QImage(QString::fromStdString(out + ".png"));
}

// The smallest rectangle holding every pixel that is not white.
QRect inked(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class PrintTest : public MainWindowTest {
protected:
    void loadSite() {
        window->showResults(copyResults("site"));
        ASSERT_EQ(model().kind(mrs::graphs::kFid1AmplitudeQ).pointCount, 12);  // 12 pulse moments
    }
    // "print options" with the two choices made and "OK".
    void printOptions(bool header, bool fit) {
        ModalScript s;
        s.then("TFConfImpr", [&](QWidget* w) {
            auto* d = static_cast<TFConfImpr*>(w);
            if (d->CBPrHead->isChecked() != header) QTest::mouseClick(d->CBPrHead, Qt::LeftButton, {}, QPoint(8, d->CBPrHead->height() / 2));
            QRadioButton* choice = fit ? d->RBFit : d->RBKeep;
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
            QTest::mouseClick(d->BOK, Qt::LeftButton);
            return true;
        });
        trigger("configureimpression1");
        ASSERT_TRUE(s.done());
    }
    QImage printAll(const std::string& name) {
        window->GRFClick(1);
        ModalScript s;
        s.then("PrintDialog", [](QWidget* w) {
            static_cast<QDialog*>(w)->accept();
            return true;
        });
        trigger("PrAllGR");
        EXPECT_TRUE(s.done());
        const std::string pdf = folder->file(name);
        std::filesystem::rename(folder->file("printed.pdf"), pdf);
        return renderPdf(pdf, 50);
    }
};

// The size of the first page of a PDF file (points), from its media box.
QSizeF pdfPageSize(const std::string& pdf) {
    const std::string text = mrs::readWholeFile(pdf).value_or("");
    const std::size_t at = text.find("/MediaBox");
    if (at == std::string::npos) return {};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(text.c_str() + at, "/MediaBox [%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) return {};
    return {x1 - x0, y1 - y0};
}

// "printer setup" sets the page of the prints that follow: portrait chosen, the next print
// is portrait, and the one after it too; landscape brings landscape back.
TEST_F(PrintTest, ThePageOfPrinterSetupIsThePageOfTheNextPrints) {
    start("page_setup");
    loadSite();
    auto setUp = [&](bool portrait) {
        ModalScript s;
        s.then("TFPageSetup", [portrait](QWidget* w) {
            auto* d = static_cast<mrs::ui::TFPageSetup*>(w);
            QRadioButton* choice = portrait ? d->RBPortrait : d->RBLandscape;
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
            QTest::mouseClick(d->BOK, Qt::LeftButton);
            return true;
        });
        trigger("PrinterSetup");
        ASSERT_TRUE(s.done());
    };
    printAll("landscape.pdf");
    const QSizeF landscape = pdfPageSize(folder->file("landscape.pdf"));
    ASSERT_GT(landscape.width(), landscape.height());
    setUp(true);
    for (const char* name : {"portrait1.pdf", "portrait2.pdf"}) {
        printAll(name);
        const QSizeF page = pdfPageSize(folder->file(name));
        EXPECT_EQ(page, landscape.transposed()) << name;
    }
    // The dialog shows the page as set; landscape again.
    ModalScript check;
    check.then("TFPageSetup", [](QWidget* w) {
        auto* d = static_cast<mrs::ui::TFPageSetup*>(w);
        EXPECT_TRUE(d->RBPortrait->isChecked());
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
        return true;
    });
    trigger("PrinterSetup");
    ASSERT_TRUE(check.done());
    setUp(false);
    printAll("landscape2.pdf");
    EXPECT_EQ(pdfPageSize(folder->file("landscape2.pdf")), landscape);
}

TEST_F(PrintTest, PrintOptionsAreKeptInTheParameterFile) {
    start("print_options");
    EXPECT_FALSE(fileExists(folder->file("qua_ipar.qin")));
    printOptions(false, false);
    mrs::inversion::RunParameters p;
    ASSERT_TRUE(mrs::inversion::loadRunParameters(folder->file("qua_ipar.qin"), p));
    EXPECT_EQ(p.fitToPage, 0);
    EXPECT_FALSE(p.printHeader);
    // The dialog shows them again; "Cancel" keeps them.
    ModalScript s;
    s.then("TFConfImpr", [](QWidget* w) {
        auto* d = static_cast<TFConfImpr*>(w);
        EXPECT_EQ(d->windowTitle(), "Print options ");
        EXPECT_FALSE(d->CBPrHead->isChecked());
        EXPECT_TRUE(d->RBKeep->isChecked());
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
        return true;
    });
    trigger("configureimpression1");
    ASSERT_TRUE(s.done());
}

TEST_F(PrintTest, AllGraphsOnThePageWithinItsMarginsWithAndWithoutHeader) {
    start("print_all");
    loadSite();
    window->Memo1->setPlainText(QStringLiteral("report line 0\nreport line 1"));

    printOptions(false, true);
    const QImage bare = printAll("bare.pdf");
    ASSERT_FALSE(bare.isNull());
    // Fit to page without header: the windows' bounding box fills the page inside margins
    // of 7 % on every side (here about 41 and 29 pixels of the rendered landscape page).
    const QRect box = inked(bare);
    const double mx = 0.07 * bare.width(), my = 0.07 * bare.height();
    EXPECT_NEAR(box.left(), mx, 2.0);
    EXPECT_NEAR(box.top(), my, 2.0);
    EXPECT_NEAR(box.right(), bare.width() - mx, 2.0);
    EXPECT_NEAR(box.bottom(), bare.height() - my, 2.0);

    printOptions(true, true);
    const QImage headed = printAll("headed.pdf");
    ASSERT_FALSE(headed.isNull());
    const QRect hbox = inked(headed);
    EXPECT_NEAR(hbox.left(), mx, 2.0);
    EXPECT_NEAR(hbox.right(), headed.width() - mx, 2.0);
    EXPECT_GE(hbox.top(), my - 1);  // the title starts at the top margin
    // The title is blue and centred; the graphs start lower than without the header.
    QRect blue;
    for (int y = 0; y < my + 15; ++y) {  // above the graphs, whose curves have blue too
        for (int x = 0; x < headed.width(); ++x) {
            const QColor c(headed.pixel(x, y));
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100) blue |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(blue.isNull());
    EXPECT_LT(blue.top(), my + 8);
    EXPECT_NEAR(blue.center().x(), headed.width() / 2.0, 4.0);
    auto firstGraphRow = [](const QImage& page, int x) {  // the top edge of the leftmost graph
        for (int y = 0; y < page.height(); ++y) {
            if (qGray(page.pixel(x, y)) < 80) return y;
        }
        return -1;
    };
    const int probe = static_cast<int>(mx) + 6;
    EXPECT_GT(firstGraphRow(headed, probe), firstGraphRow(bare, probe) + 10);
}

TEST_F(PrintTest, CancelledPrintSaysSoAndPrintsNothing) {
    start("print_cancel");
    ModalScript s;
    s.then("PrintDialog", mrs::ui::testing::cancelDialog()).then("TFNoPrint", [](QWidget* w) {
        auto* m = static_cast<TFNoPrint*>(w);
        EXPECT_EQ(m->windowTitle(), "Error message");
        EXPECT_EQ(m->text(), "ERROR:   Could not write to printer");
        QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("BOKpr")), Qt::LeftButton);
        return true;
    });
    trigger("PrSelGR");
    ASSERT_TRUE(s.done());
    EXPECT_FALSE(fileExists(folder->file("printed.pdf")));
}

TEST_F(PrintTest, ImageOfAllGraphsHasTheScreensSizeAndThePixelsOfMrsPlot) {
    start("image_all");
    loadSite();
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(folder->file("all.png")));
        trigger("saveallGR");
        ASSERT_TRUE(s.done());
    }
    QImage saved(QString::fromStdString(folder->file("all.png")));
    ASSERT_EQ(saved.size(), QSize(1024, 768));
    // mrs plot draws the same layout on the same screen with the same function.
    std::ostringstream err;
    ASSERT_EQ(mrs::cli::plotResultsPicture(folder->file("site.qov"), folder->file("plot.png"), 1024, 768,
                                           {5, 6, 24, 21, 3, 22}, err),
              0)
        << err.str();
    const QImage plotted(QString::fromStdString(folder->file("plot.png")));
    ASSERT_EQ(plotted.size(), saved.size());
    EXPECT_EQ(plotted.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(saved.pixel(1000, 760), qRgb(255, 255, 255));  // no window there

    // A name without ".png" is written as a Windows bitmap; the selected graph alone too.
    {
        ModalScript s;
        s.then("FileDialog", chooseFile(folder->file("one.bmp")));
        trigger("saveselGR");
        ASSERT_TRUE(s.done());
    }
    EXPECT_EQ(folder->read("one.bmp").substr(0, 2), "BM");
    // Without a window, "save image of selected GRAPH" shows no dialog.
    trigger("KVGCloseAll");
    trigger("saveselGR");
}

}  // namespace
}  // namespace mrs::graphsui::test
