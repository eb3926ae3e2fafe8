// The drawing canvas over a QPainter: a widget, a QImage, a PDF page or an SVG picture.
// Pixels can be read back only when the image painted on is given.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

#include "mrs/canvas.h"

class QImage;
class QPainter;

namespace mrs::ui {

QColor toQColor(Colour c);
Colour fromQColor(const QColor& c);

// The font of the graphs and charts; its pixel size is the canvas font height.
QFont canvasFont(int pixelHeight);

class QPainterCanvas : public Canvas {
public:
    // painter must be active on its device for the canvas's lifetime. image, when given, is
    // the QImage the painter draws on (for pixel()); its device pixel ratio may be above 1,
    // the canvas still counting in logical pixels.
    QPainterCanvas(QPainter& painter, int fontHeight, QImage* image = nullptr);

    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void ellipse(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, const std::string& text) override;
    int textWidth(const std::string& text) override;

    int fontHeight() const override { return fontHeight_; }
    void setFontHeight(int height) override;
    void setFontColour(Colour colour) override { fontColour_ = colour; }
    void setPenColour(Colour colour) override { penColour_ = colour; }
    void setPenStyle(PenStyle style) override { penStyle_ = style; }
    void setBrushColour(Colour colour) override { brushColour_ = colour; }

    Colour pixel(int x, int y) override;
    void setPixel(int x, int y, Colour colour) override;

private:
    void usePen();
    QRect devicePixels(int x, int y) const;
    QPainter& painter_;
    QImage* image_;
    QFont font_;
    int fontHeight_;
    Colour fontColour_ = kBlack;
    Colour penColour_ = kBlack;
    Colour brushColour_ = kWhite;
    PenStyle penStyle_ = PenStyle::Solid;
    QPoint position_;
};

}  // namespace mrs::ui
