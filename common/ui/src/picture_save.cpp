#include "mrs/ui/picture_save.h"

#include <algorithm>
#include <cctype>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "mrs/file_io.h"
#include "mrs/paths.h"

namespace mrs::ui {
namespace {

constexpr int kScreenDpi = 96;
constexpr int kPdfDpi = 300;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

const char* PictureSave::extensionOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Bitmap: return ".bmp";
        case PictureFormat::Png: return ".png";
        case PictureFormat::Svg: return ".svg";
        case PictureFormat::Pdf: return ".pdf";
    }
    return ".bmp";
}

PictureTarget PictureSave::target(const std::string& typedPath, int filterIndex) {
    const PathParts parts = splitPath(typedPath);
    const std::string ext = lower(parts.extension);
    PictureFormat format = PictureFormat::Bitmap;
    if (ext == ".bmp") format = PictureFormat::Bitmap;
    else if (ext == ".png") format = PictureFormat::Png;
    else if (ext == ".svg" || ext == ".emf" || ext == ".wmf") format = PictureFormat::Svg;
    else if (ext == ".pdf") format = PictureFormat::Pdf;
    else if (filterIndex == 2 || filterIndex == 3) format = PictureFormat::Svg;
    else format = PictureFormat::Bitmap;
    // A name typed with its format's extension keeps it as typed (".BMP" stays).
    const bool keepsExtension = (ext == ".bmp" || ext == ".png" || ext == ".svg" || ext == ".pdf");
    std::string path = parts.drive + parts.folder + parts.name +
                       (keepsExtension ? parts.extension : std::string(extensionOf(format)));
    return {path, format};
}

bool PictureSave::write(const PictureTarget& target, QSize size, const Render& render,
                        std::string* error) {
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 20000 || size.height() > 20000) {
        return fail(error, target.path + ": picture size " + std::to_string(size.width()) + " x " +
                               std::to_string(size.height()) + " is outside 1 .. 20000 pixels");
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QRect area(QPoint(0, 0), size);
    switch (target.format) {
        case PictureFormat::Bitmap:
        case PictureFormat::Png: {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                render(painter, area);
            }
            const char* kind = target.format == PictureFormat::Png ? "PNG" : "BMP";
            if (!image.save(&buffer, kind)) {
                return fail(error, target.path + ": the picture could not be encoded");
            }
            break;
        }
        case PictureFormat::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(size);
            svg.setViewBox(area);
            svg.setResolution(kScreenDpi);
            QPainter painter(&svg);
            render(painter, area);
            painter.end();
            break;
        }
        case PictureFormat::Pdf: {
            QPdfWriter pdf(&buffer);
            pdf.setResolution(kPdfDpi);
            pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / kScreenDpi,
                                             size.height() * 72.0 / kScreenDpi),
                                      QPageSize::Point));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&pdf);
            // Draw in screen pixels so that fonts and line widths keep their proportions.
            const double scale = static_cast<double>(kPdfDpi) / kScreenDpi;
            painter.scale(scale, scale);
            render(painter, area);
            painter.end();
            break;
        }
    }
    buffer.close();
    if (bytes.isEmpty()) return fail(error, target.path + ": the picture could not be encoded");
    std::string writeError;
    if (!writeFileAtomic(target.path,
                         std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         &writeError)) {
        return fail(error, writeError);
    }
    return true;
}

}  // namespace mrs::ui
