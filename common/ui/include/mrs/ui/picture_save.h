// Saving a picture of a window's drawing (a chart) as a file.
//
// The save-picture dialogs of the programs offer bitmaps and the two metafile formats of
// the original desktop. Here a bitmap is a BMP (or PNG when the name says so) and both
// metafile formats are written as SVG, a scalable vector picture that every drawing program
// reads; a name typed with ".emf" or ".wmf" therefore gets the extension ".svg". PDF is
// offered as a second vector format.
#pragma once

#include <functional>
#include <string>

#include <QRect>
#include <QSize>

class QPainter;

namespace mrs::ui {

enum class PictureFormat { Bitmap, Png, Svg, Pdf };

// Where a picture goes and in what format.
struct PictureTarget {
    std::string path;
    PictureFormat format = PictureFormat::Bitmap;
    bool operator==(const PictureTarget&) const = default;
};

class PictureSave {
public:
    // The filter of the save-picture dialogs, as the programs have always offered it.
    static constexpr const char* kPictureFilter =
        "Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
        "All graphic files (*.bmp, *.emf,*.wmf)|*.bmp;*.emf;*.wmf";

    // The format and final file name for a typed name and the chosen filter (1-based, as
    // the dialog counts them): the extension ".bmp", ".png", ".svg" or ".pdf" (any case) is
    // written as it says, ".emf" and ".wmf" as SVG; any other extension (or none) follows
    // the filter: 1 bitmap, 2 and 3 metafile (SVG), anything else bitmap. The extension of
    // the final name is the format's own: "loops.jpg" with filter 1 becomes "loops.bmp".
    static PictureTarget target(const std::string& typedPath, int filterIndex);

    // The extension, with its dot, a format is written with.
    static const char* extensionOf(PictureFormat format);

    using Render = std::function<void(QPainter& painter, const QRect& area)>;

    // Renders a picture of size (pixels; a PDF page of that size at 96 pixels per inch) and
    // writes it whole to target.path. False with *error (the path and the reason) when the
    // picture cannot be encoded or the file cannot be written; a file already there is then
    // left as it was.
    static bool write(const PictureTarget& target, QSize size, const Render& render,
                      std::string* error = nullptr);
};

}  // namespace mrs::ui
