// Pictures drawn on a canvas and saved as a file: PNG or BMP (a bitmap of the given size),
// SVG or PDF (vector pictures, drawn as on a printer page). The interface holds no Qt type,
// so that the command-line tool can use it; it starts a headless Qt (the offscreen
// platform, with the toolkit's warnings silenced) when no application object exists yet.
#pragma once

#include <functional>
#include <string>

#include "mrs/canvas.h"

namespace mrs::ui {

enum class PictureKind { Bitmap, Vector };

struct PictureDevice {
    PictureKind kind = PictureKind::Bitmap;
    int width = 0;       // device units
    int height = 0;
    double scale = 1.0;  // device units per pixel of the requested size
};

using PictureDrawing = std::function<void(Canvas& canvas, const PictureDevice& device)>;

// Font height of the canvases in screen pixels (the graphs' font unit "ml" is then about
// 12 pixels, as with the 8-point sans-serif font of a desktop).
inline constexpr int kScreenFontHeight = 10;

// The picture kind a file name asks for: ".png", ".bmp" bitmaps, ".svg", ".pdf" vectors
// (case-insensitive); false for any other extension.
bool pictureKindOf(const std::string& path, PictureKind& kind);

// Draws a picture of width x height pixels (a PDF page of that size at 96 pixels per inch,
// drawn at 300 dots per inch) and writes it to path whole. False with *error when the
// extension is not one of the four or the file cannot be written.
bool writePicture(const std::string& path, int width, int height, const PictureDrawing& draw,
                  std::string* error = nullptr);

// Makes sure a Qt GUI application object exists (fonts and painting need one).
void ensureGuiApplication();

}  // namespace mrs::ui
