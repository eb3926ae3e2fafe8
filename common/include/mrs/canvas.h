// The 2-D drawing surface that the graph renderer and the charts draw on: a window, a
// printer page, a bitmap or a vector picture. The operations are those of a classic raster
// canvas, in integer device units with y growing downwards.
//
// Conventions every implementation follows:
// - rectangle(x1, y1, x2, y2) and ellipse(...) cover x1 .. x2 - 1 and y1 .. y2 - 1: the
//   interior is filled with the brush colour and the border drawn with the pen colour;
//   corners may be given in any order;
// - textOut(x, y, text) puts the top-left corner of the text cell at (x, y), in the font
//   colour and height;
// - font height is the character height without internal leading, in device units;
// - pixel() reads back what was drawn where the device can do so (a bitmap, a window); a
//   vector device answers white and ignores setPixel().
#pragma once

#include <cstdint>
#include <string>

namespace mrs {

// 24-bit colour 0xBBGGRR: red in the low byte.
using Colour = std::int32_t;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kGreen = 0x00FF00;
inline constexpr Colour kBlue = 0xFF0000;
inline constexpr Colour kAqua = 0xFFFF00;
inline constexpr Colour kDarkRed = 0x000080;

constexpr int redOf(Colour c) { return c & 0xFF; }
constexpr int greenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(Colour c) { return (c >> 16) & 0xFF; }
constexpr Colour rgbColour(int r, int g, int b) { return r + 256 * g + 65536 * b; }

enum class PenStyle { Solid, Dashed };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void moveTo(int x, int y) = 0;
    // A line from the current position to (x, y), which becomes the current position.
    virtual void lineTo(int x, int y) = 0;
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void textOut(int x, int y, const std::string& text) = 0;
    virtual int textWidth(const std::string& text) = 0;

    virtual int fontHeight() const = 0;
    virtual void setFontHeight(int height) = 0;
    virtual void setFontColour(Colour colour) = 0;
    virtual void setPenColour(Colour colour) = 0;
    virtual void setPenStyle(PenStyle style) = 0;
    virtual void setBrushColour(Colour colour) = 0;

    virtual Colour pixel(int x, int y) = 0;
    virtual void setPixel(int x, int y, Colour colour) = 0;
};

}  // namespace mrs
