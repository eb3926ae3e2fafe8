// The renderer on the Qt canvas, drawn into a QImage offscreen and checked at a few pixels;
// the picture files of the canvas layer.
#include <gtest/gtest.h>

#include "mrs/testing/scratch.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <filesystem>
#include <vector>

#include "mrs/file_io.h"
#include "mrs/graphs/graph_render.h"
#include "mrs/ui/picture_file.h"
#include "mrs/ui/qpainter_canvas.h"

namespace mrs::graphs {
namespace {

Colour at(const QImage& image, float x, float y) {
    return ui::fromQColor(QColor(image.pixel(static_cast<int>(x), static_cast<int>(y))));
}

struct ImageFixture {
    QImage image{600, 400, QImage::Format_RGB32};
    GraphModel m;
    ImageFixture() {
        image.fill(Qt::white);
        m.layout.windowCount = 1;
        m.layout.controlBarState = kBarFromMenu;  // limits stay as the test sets them
        m.target = {nullptr, 0, 0, 598, 398, DrawMode::Bitmap, false};
    }
    void draw(int kind) {
        QPainter painter(&image);
        ui::QPainterCanvas canvas(painter, ui::kScreenFontHeight, &image);
        m.target.canvas = &canvas;
        drawGraph(m, kind, 1);
        m.target.canvas = nullptr;
    }
    float px(int kind, float x) const {
        const GraphKind& g = m.kind(kind);
        return g.plotLeft + g.scaleX * (x - g.view.xmin);
    }
    float py(int kind, float y) const {
        const GraphKind& g = m.kind(kind);
        return g.plotTop + g.scaleY * (g.view.ymax - y);
    }
};

TEST(QtCanvas, AFontIsInstalledAndMeasures) {
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_FALSE(QFontInfo(ui::canvasFont(10)).family().isEmpty());
    QImage image(50, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    ui::QPainterCanvas canvas(painter, ui::kScreenFontHeight, &image);
    const int u = canvas.textWidth("ml");
    EXPECT_GE(u, 9);
    EXPECT_LE(u, 16);
    EXPECT_GT(canvas.textWidth("mmmm"), canvas.textWidth("m"));
}

TEST(QtCanvas, InversionBarsPlotBackgroundAndCurvePixels) {
    ImageFixture f;
    GraphKind& bars = f.m.kind(kInversionResults);
    bars.view = {0, 50, -100, 0};
    // Three bars: 0..-30 m 20 % (T2* 50, below the scale), -30..-60 m 40 % (350 ms), and a
    // closing sliver.
    const std::vector<float> x = {20, 40, 0, 0}, depth = {0, -30, -60, -60.1f},
                             colour = {50, 350, 600, 600};
    ASSERT_TRUE(setKindCurve(f.m, kInversionResults, 4, 0, x, depth, 0));
    ASSERT_TRUE(setKindCurve(f.m, kInversionResults, 4, 1, x, colour, 0));
    f.draw(kInversionResults);
    const int k = kInversionResults;
    EXPECT_EQ(at(f.image, f.px(k, 7), f.py(k, -13)), rampColour(bars, 100));
    EXPECT_EQ(at(f.image, f.px(k, 33), f.py(k, -47)), rampColour(bars, 350));
    EXPECT_NE(rampColour(bars, 350), rampColour(bars, 100));
    EXPECT_EQ(at(f.image, f.px(k, 47), f.py(k, -83)), kWhite);  // plot background
    EXPECT_EQ(at(f.image, f.px(k, 47), f.py(k, -90)), kAqua);   // a grid line
    EXPECT_EQ(at(f.image, 0, 200), kBlack);                     // frame of the drawing area
    // The colour legend's last box is blue, its first the minimum's red.
    EXPECT_EQ(blueOf(rampColour(bars, 600)), 255);

    ImageFixture c;
    GraphKind& t2 = c.m.kind(kFid1T2StarQ);
    t2.view = {0, 10000, 0, 1000};
    // In a bitmap a point on the plot's border is outside: keep both ends inside.
    const std::vector<float> q = {500, 9500}, v = {550, 550};
    ASSERT_TRUE(setKindCurve(c.m, kFid1T2StarQ, 2, 0, q, v, 0));
    c.draw(kFid1T2StarQ);
    EXPECT_EQ(at(c.image, c.px(kFid1T2StarQ, 3300), c.py(kFid1T2StarQ, 550)), kBlack);
    EXPECT_EQ(at(c.image, c.px(kFid1T2StarQ, 3300), c.py(kFid1T2StarQ, 650)), kWhite);
    // The marker of the first point is a filled square of half size 7.
    EXPECT_EQ(at(c.image, c.px(kFid1T2StarQ, 500) + 3, c.py(kFid1T2StarQ, 550) + 3), kBlack);
}

TEST(QtCanvas, ZoomFrameTogglesImagePixels) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(5, 3, qRgb(0, 255, 0));
    {
        QPainter painter(&image);
        ui::QPainterCanvas canvas(painter, ui::kScreenFontHeight, &image);
        toggleZoomFrame(canvas, 3, 3, 20, 30);
        EXPECT_EQ(canvas.pixel(7, 3), kDarkRed);
        EXPECT_EQ(canvas.pixel(8, 3), kWhite);
        EXPECT_EQ(canvas.pixel(5, 3), kGreen);
        toggleZoomFrame(canvas, 3, 3, 20, 30);
        EXPECT_EQ(canvas.pixel(7, 3), kWhite);
        EXPECT_EQ(canvas.pixel(-1, 3), kWhite);  // outside the image
    }
    EXPECT_EQ(ui::fromQColor(QColor(image.pixel(3, 29))), kWhite);
}

std::string scratch(const std::string& name) { return mrs::testing::scratchPath(name); }

TEST(PictureFile, WritesPngSvgAndPdfAndRefusesOtherNames) {
    auto draw = [](Canvas& canvas, const ui::PictureDevice& device) {
        canvas.setPenColour(kRed);
        canvas.setBrushColour(kRed);
        canvas.rectangle(10, 10, device.width / 2, device.height / 2);
    };
    std::string error;
    ASSERT_TRUE(ui::writePicture(scratch("picture.png"), 300, 200, draw, &error)) << error;
    QImage png;
    ASSERT_TRUE(png.load(QString::fromStdString(scratch("picture.png"))));
    EXPECT_EQ(png.size(), QSize(300, 200));
    EXPECT_EQ(ui::fromQColor(QColor(png.pixel(50, 50))), kRed);
    EXPECT_EQ(ui::fromQColor(QColor(png.pixel(250, 150))), kWhite);

    ASSERT_TRUE(ui::writePicture(scratch("picture.svg"), 300, 200, draw, &error)) << error;
    QSvgRenderer svg(QString::fromStdString(scratch("picture.svg")));
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 300, 200));

    ASSERT_TRUE(ui::writePicture(scratch("picture.pdf"), 300, 200, draw, &error)) << error;
    const auto pdf = readWholeFile(scratch("picture.pdf"));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->substr(0, 5), "%PDF-");

    EXPECT_FALSE(ui::writePicture(scratch("picture.gif"), 300, 200, draw, &error));
    EXPECT_EQ(error, scratch("picture.gif") + ": the picture must be a .png, .bmp, .svg or .pdf file");
    EXPECT_FALSE(ui::writePicture("no_such_folder/picture.png", 300, 200, draw, &error));
    EXPECT_FALSE(fileExists("no_such_folder/picture.png"));
}

}  // namespace
}  // namespace mrs::graphs

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
