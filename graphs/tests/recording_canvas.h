// A canvas that records every drawing call, for tests of the renderer. Text is measured as
// 10 units per character, so the font unit u (the width of "ml") is 20 and every length of
// the layout comes out exact.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mrs/canvas.h"

namespace mrs::graphs::test {

struct Op {
    enum Kind { Line, Rect, Ellipse, Text } kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Text: x1, y1
    std::string text;
    Colour pen = 0, brush = 0, font = 0;
    PenStyle style = PenStyle::Solid;
    int fontHeight = 0;
};

class RecordingCanvas : public Canvas {
public:
    static constexpr int kCharWidth = 10;

    void moveTo(int x, int y) override { pos_ = {x, y}; }
    void lineTo(int x, int y) override {
        push(Op::Line, pos_.first, pos_.second, x, y);
        pos_ = {x, y};
    }
    void rectangle(int x1, int y1, int x2, int y2) override { push(Op::Rect, x1, y1, x2, y2); }
    void ellipse(int x1, int y1, int x2, int y2) override { push(Op::Ellipse, x1, y1, x2, y2); }
    void textOut(int x, int y, const std::string& text) override {
        push(Op::Text, x, y, x, y);
        ops.back().text = text;
    }
    int textWidth(const std::string& text) override {
        return kCharWidth * static_cast<int>(text.size());
    }
    int fontHeight() const override { return fontHeight_; }
    void setFontHeight(int h) override { fontHeight_ = h; }
    void setFontColour(Colour c) override { font_ = c; }
    void setPenColour(Colour c) override { pen_ = c; }
    void setPenStyle(PenStyle s) override { style_ = s; }
    void setBrushColour(Colour c) override { brush_ = c; }
    Colour pixel(int x, int y) override {
        auto it = pixels.find({x, y});
        return it == pixels.end() ? kWhite : it->second;
    }
    void setPixel(int x, int y, Colour c) override { pixels[{x, y}] = c; }

    std::vector<Op> ops;
    std::map<std::pair<int, int>, Colour> pixels;

    std::vector<Op> texts() const { return filter(Op::Text); }
    std::vector<Op> filter(Op::Kind k) const {
        std::vector<Op> out;
        for (const Op& o : ops) if (o.kind == k) out.push_back(o);
        return out;
    }
    // Index of the first recorded text equal to s, or -1.
    int indexOfText(const std::string& s) const {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].kind == Op::Text && ops[i].text == s) return static_cast<int>(i);
        }
        return -1;
    }

private:
    void push(Op::Kind k, int x1, int y1, int x2, int y2) {
        Op o{k, x1, y1, x2, y2, {}, pen_, brush_, font_, style_, fontHeight_};
        ops.push_back(o);
    }
    std::pair<int, int> pos_{0, 0};
    Colour pen_ = kBlack, brush_ = kWhite, font_ = kBlack;
    PenStyle style_ = PenStyle::Solid;
    int fontHeight_ = 10;
};

}  // namespace mrs::graphs::test
