#include "mrs/ui/picture_print.h"
#include "mrs/ui/page_setup.h"

#include <filesystem>
#include <system_error>

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace mrs::ui {

bool PicturePrint::hasPrinter() { return !QPrinterInfo::availablePrinters().isEmpty(); }

bool PicturePrint::print(QWidget* parent, const Print& print, const std::string& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sessionPageLayout());  // what "printer setup" chose
    if (!hasPrinter()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdfPath));
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString target = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty()) {
        print(printer);
        return true;
    }
    // A PDF file is written beside its target and renamed over it when complete, as every
    // file of the suite, so that an existing file is never left half overwritten.
    const QString partial = target + QStringLiteral(".part");
    printer.setOutputFileName(partial);
    print(printer);
    std::error_code ec;
    std::filesystem::rename(partial.toStdString(), target.toStdString(), ec);
    if (!ec) return true;
    std::filesystem::remove(partial.toStdString(), ec);
    return false;
}

}  // namespace mrs::ui
