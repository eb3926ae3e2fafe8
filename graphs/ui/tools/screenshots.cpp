// Takes the pictures of mrsinv shown in the documentation: the screen with the main window,
// the six default graph windows and the control bar after an inversion of a synthetic
// sounding, the control bar, the axes dialog with a message, and a printed page of all graphs
// (the PDF rendered with pdftoppm), and the appraisal: the water-content and T2* graphs with
// their bands and the report pane with the table. Usage: mrsinv_screens OUTPUT_FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "commands.h"
#include "mrs/file_io.h"
#include "mrs/graphs/graph_kind.h"
#include "mrs/graphsui/tfkvgraphcontrol.h"
#include "mrs/graphsui/tfkvgraphic.h"
#include "mrs/graphsui/tfkvmainw.h"
#include "mrs/graphsui/tfuaxes.h"
#include "mrs/locale_guard.h"
#include "mrs/ui/testing/modal_script.h"
#include "mrs/ui/testing/screenshots.h"
#include "mrs/ui/application_names.h"

using namespace mrs::graphsui;
using mrs::ui::testing::ModalScript;
using mrs::ui::testing::TestFolder;

namespace {

bool tool(const mrs::cli::Args& args, std::string* output = nullptr) {
    std::ostringstream out, err;
    const int rc = mrs::cli::runTool(args, out, err);
    if (rc != 0) std::fprintf(stderr, "%s", err.str().c_str());
    if (output) *output = out.str();
    return rc == 0;
}

// A window as the desktop shows it: a title bar with its caption over its contents.
void paintWindow(QPainter& p, QWidget* w, int titleHeight) {
    const QRect g = w->geometry();
    const QRect bar(g.left(), g.top() - titleHeight, g.width(), titleHeight);
    p.fillRect(bar, QColor(0x3a, 0x5f, 0x8f));
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawPixmap(g.topLeft(), w->grab());
    p.setPen(QColor(0x20, 0x30, 0x40));
    p.drawRect(bar.united(g).adjusted(0, 0, -1, -1));
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> folderArg =
        mrs::ui::testing::screenshotFolder(argc, argv, "mrsinv_screens OUTPUT_FOLDER");
    if (!folderArg) return 2;
    const std::string out = *folderArg;
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrsinv"));
    TestFolder folder("screens");
    bool ok = true;

    // A synthetic sounding over the example model, inverted as the dialog's defaults do.
    ok = tool({"kernel", "--example", folder.file("job.qmc")}) && ok;
    ok = tool({"kernel", folder.file("job.qmc"), folder.file("site.mrm")}) && ok;
    ok = tool({"model", "--example", folder.file("model.mod")}) && ok;
    ok = tool({"model", folder.file("model.mod"), folder.file("site.mrm"), folder.file("syn.mod"), "--noise",
               "20", "--seed", "1"}) && ok;
    std::string inverted;
    ok = tool({"invert", folder.file("syn.inp"), folder.file("site.mrm"), "--appraise", "100"},
              &inverted) && ok;

    MainWindowOptions options;
    options.startWindowMs = 0;
    options.exitWindowMs = 0;
    options.screenSize = QSize(1024, 768);
    options.printPdfPath = folder.file("page.pdf");
    TFKVMainW window(options);
    window.show();
    ok = QTest::qWaitForWindowExposed(&window) && ok;
    window.showResults(folder.file("syn.qov"));
    window.Memo1->setPlainText(QString::fromStdString(mrs::readWholeFile(folder.file("syn.qvi")).value_or("")).trimmed());
    (void)QTest::qWaitFor([&] { return !window.graphWindow(1)->PBGraph1->needsDrawing(); }, 2000);
    QCoreApplication::processEvents();

    // The screen: the windows at their places under title bars of their captions.
    {
        constexpr int kTitle = 20;
        QImage screen(1024, 768 + kTitle, QImage::Format_RGB32);
        screen.fill(QColor(0xd8, 0xdc, 0xe0));
        QPainter p(&screen);
        p.translate(0, kTitle);
        for (int i = window.windowCount(); i >= 1; --i) paintWindow(p, window.graphWindow(i), kTitle);
        paintWindow(p, window.controlBar(), kTitle);
        paintWindow(p, &window, kTitle);
        p.end();
        ok = mrs::ui::testing::saveScreenshot(screen, out + "/mrsinv_main.png") && ok;
    }
    ok = mrs::ui::testing::saveScreenshot(window.controlBar()->grab().toImage(), out + "/mrsinv_control_bar.png") && ok;

    // The axes dialog after an "OK" with Xmax not above Xmin.
    {
        TFUAxes axes({0, 10000, 0, 4000}, &window);
        axes.show();
        axes.ENA_maxX->setText(QStringLiteral("0.0"));
        QTest::mouseClick(axes.BNA_ok, Qt::LeftButton);
        ok = mrs::ui::testing::saveScreenshot(axes.grab().toImage(), out + "/mrsinv_axes.png") && ok;
    }

    // A printed page of all graphs with the header, through the print dialog.
    {
        ModalScript s;
        s.then("PrintDialog", [](QWidget* w) {
            static_cast<QDialog*>(w)->accept();
            return true;
        });
        window.PrAllGRClick();
        ok = s.done() && ok;
        const std::string png = folder.file("page");
        const std::string command = "pdftoppm -r 72 -png -singlefile '" + folder.file("page.pdf") + "' '" + png + "'";
        if (std::system(command.c_str()) == 0) {
            ok = mrs::ui::testing::saveScreenshot(QImage(QString::fromStdString(png + ".png")), out + "/mrsinv_printed_page.png") && ok;
        } else {
            std::fprintf(stderr, "pdftoppm could not render the page (poppler-utils)\n");
            ok = false;
        }
    }
    // The appraisal: windows 1 and 2 turned to the water content and T2* over depth, the
    // report pane with the report and the table of the bands.
    {
        window.graphActivated(1);
        window.GraphicsItemClick(mrs::graphs::kWaterContentZ);
        window.graphActivated(2);
        window.GraphicsItemClick(mrs::graphs::kT2StarZ);
        window.Memo1->setPlainText(QString::fromStdString(inverted).trimmed());
        QCoreApplication::processEvents();
        constexpr int kTitle = 20;
        QImage screen(1024, 768 + kTitle, QImage::Format_RGB32);
        screen.fill(QColor(0xd8, 0xdc, 0xe0));
        QPainter p(&screen);
        p.translate(0, kTitle);
        for (int i = window.windowCount(); i >= 1; --i) paintWindow(p, window.graphWindow(i), kTitle);
        paintWindow(p, &window, kTitle);
        p.end();
        ok = mrs::ui::testing::saveScreenshot(screen, out + "/mrsinv_appraisal.png") && ok;
        // The report pane, large enough for the table, scrolled to its end.
        window.resize(760, 560);
        window.Memo1->moveCursor(QTextCursor::End);
        window.Memo1->ensureCursorVisible();
        QCoreApplication::processEvents();
        ok = mrs::ui::testing::saveScreenshot(window.grab().toImage(), out + "/mrsinv_appraisal_report.png") && ok;
    }

    return ok ? 0 : 1;
}
