#include "mrs/ui/picture_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "mrs/file_io.h"
#include "mrs/locale_guard.h"
#include "mrs/ui/qpainter_canvas.h"

namespace mrs::ui {
namespace {

constexpr int kPdfDpi = 300;
constexpr int kScreenDpi = 96;

std::string lowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

int fontFor(double scale) { return std::max(1, static_cast<int>(kScreenFontHeight * scale + 0.5)); }

}  // namespace

bool pictureKindOf(const std::string& path, PictureKind& kind) {
    const std::string ext = lowerExtension(path);
    if (ext == ".png" || ext == ".bmp") {
        kind = PictureKind::Bitmap;
        return true;
    }
    if (ext == ".svg" || ext == ".pdf") {
        kind = PictureKind::Vector;
        return true;
    }
    return false;
}

void ensureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // A program without windows draws its pictures offscreen whatever the display (a
    // QT_QPA_PLATFORM meant for the desktop programs would make it need one), and prints
    // none of the toolkit's notices (a missing XDG_RUNTIME_DIR, fonts, plugins): it has no
    // window for them to be about. Only Qt's critical and fatal messages are shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "mrs: %s\n", message.toLocal8Bit().constData());
        }
    });
    static int argc = 1;
    static char name[] = "mrs";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    useCNumericLocale();  // Qt has just set the C library's locale from the environment
}

bool writePicture(const std::string& path, int width, int height, const PictureDrawing& draw,
                  std::string* error) {
    PictureKind kind{};
    if (!pictureKindOf(path, kind)) {
        return fail(error, path + ": the picture must be a .png, .bmp, .svg or .pdf file");
    }
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000) {
        return fail(error, "picture size " + std::to_string(width) + " x " +
                               std::to_string(height) + " is outside 1 .. 20000 pixels");
    }
    ensureGuiApplication();
    const std::string ext = lowerExtension(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);

    if (kind == PictureKind::Bitmap) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QPainterCanvas canvas(painter, kScreenFontHeight, &image);
            draw(canvas, PictureDevice{PictureKind::Bitmap, width, height, 1.0});
        }
        if (!image.save(&buffer, ext == ".png" ? "PNG" : "BMP")) {
            return fail(error, path + ": the image could not be encoded");
        }
    } else if (ext == ".svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setResolution(kScreenDpi);
        svg.setTitle(QStringLiteral("MRS graphs"));
        QPainter painter(&svg);
        {
            QPainterCanvas canvas(painter, kScreenFontHeight);
            draw(canvas, PictureDevice{PictureKind::Vector, width, height, 1.0});
        }
        painter.end();
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kPdfDpi);
        pdf.setPageSize(QPageSize(QSizeF(width * 72.0 / kScreenDpi, height * 72.0 / kScreenDpi),
                                  QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(QStringLiteral("mrs"));
        const double scale = static_cast<double>(kPdfDpi) / kScreenDpi;
        QPainter painter(&pdf);
        {
            QPainterCanvas canvas(painter, fontFor(scale));
            draw(canvas, PictureDevice{PictureKind::Vector, pdf.width(), pdf.height(), scale});
        }
        painter.end();
    }
    buffer.close();
    std::string writeError;
    if (!writeFileAtomic(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         &writeError)) {
        return fail(error, writeError);
    }
    return true;
}

}  // namespace mrs::ui
