// What the screenshot tools of the programs share (PROGRAM_screens OUTPUT_FOLDER, run by hand
// to make the pictures of docs/screenshots).
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace mrs::ui::testing {

// The output folder of the tool (argv[1], made absolute and created), or nothing after
// printing the usage. Also makes the offscreen platform the default, so call it before the
// application object is created.
inline std::optional<std::string> screenshotFolder(int argc, char** argv, const char* usage) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string out = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(out);
    return out;
}

// Writes the picture as PNG and says so.
inline bool saveScreenshot(const QImage& image, const std::string& path) {
    const bool ok = image.save(QString::fromStdString(path), "PNG");
    std::printf("%s %s (%d x %d)\n", ok ? "wrote" : "could not write", path.c_str(), image.width(),
                image.height());
    return ok;
}

// A picture of the window as it is drawn now (pending events processed first).
inline bool saveScreenshot(QWidget* window, const std::string& path) {
    QApplication::processEvents();
    return saveScreenshot(window->grab().toImage(), path);
}

}  // namespace mrs::ui::testing
