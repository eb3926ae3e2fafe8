// mrs plot: the graphs of an inversion result as one picture of the screen's size, laid out
// as the default configuration tiles its six windows on that screen, drawn as the image
// export of the windows draws them (bitmap mode for PNG and BMP, printer mode for SVG and
// PDF).
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "mrs/graphs/graph_model.h"
#include "mrs/graphs/graph_pictures.h"
#include "mrs/graphs/graph_render.h"
#include "mrs/graphs/loaders.h"
#include "mrs/text_reader.h"

#ifdef MRS_HAVE_QT_CANVAS
#include "mrs/ui/picture_file.h"
#endif

namespace mrs::cli {
namespace {

using namespace mrs::graphs;

bool parseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!isNumber(w) || !isNumber(h)) return false;
    width = truncToInt(toDouble(w));
    height = truncToInt(toDouble(h));
    return width >= 200 && height >= 150 && width <= 8000 && height <= 8000;
}

bool parseKinds(const std::string& text, std::vector<int>& kinds) {
    kinds.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!isNumber(item)) return false;
        const double v = toDouble(item);
        const int k = truncToInt(v);
        if (static_cast<double>(k) != v || !isValidKind(k)) return false;
        kinds.push_back(k);
    }
    return !kinds.empty() && kinds.size() <= 6;
}

}  // namespace

int plotResultsPicture(const std::string& resultsPath, const std::string& picturePath,
                       int screenWidth, int screenHeight, const std::vector<int>& kinds,
                       std::ostream& err) {
#ifdef MRS_HAVE_QT_CANVAS
    ui::PictureKind pictureKind{};
    if (!ui::pictureKindOf(picturePath, pictureKind)) {
        err << "mrs plot: " << picturePath << ": the picture must be a .png, .bmp, .svg or .pdf file\n";
        return 2;
    }
    GraphModel m;
    applyDefaultConfiguration(m, screenWidth, screenHeight);
    const int n = static_cast<int>(kinds.size());
    m.layout.windowCount = n;
    for (int i = 1; i <= n; ++i) m.slot(i).kind = kinds[static_cast<std::size_t>(i - 1)];

    const LoadOutcome loaded = loadResults(m, resultsPath);
    switch (loaded.status) {
        case LoadOutcome::Status::Loaded:
            break;
        case LoadOutcome::Status::CouldNotOpen:
            err << "mrs plot: " << resultsPath << ": " << loaded.message << "\n";
            return 2;
        case LoadOutcome::Status::SignalTableMissing:
            err << "mrs plot: " << resultsPath
                << ": its stacked-signal file (.qid) is missing, nothing to show\n";
            return 2;
        case LoadOutcome::Status::Refused:
            err << "mrs plot: " << loaded.message << "\n";
            return 2;
    }
    if (!loaded.note.empty()) err << "mrs plot: " << loaded.note << "\n";

    // The picture is the screen the windows were tiled on, each window at its place, drawn
    // by the same function as the image export of the graph windows; what no window covers
    // stays white.
    auto draw = [&](Canvas& canvas, const ui::PictureDevice& device) {
        drawAllGraphsImage(m, canvas, device.width, device.height, screenWidth, screenHeight,
                           device.kind == ui::PictureKind::Bitmap ? DrawMode::Bitmap
                                                                  : DrawMode::Printer);
    };
    std::string error;
    if (!ui::writePicture(picturePath, screenWidth, screenHeight, draw, &error)) {
        err << "mrs plot: " << error << "\n";
        return 1;
    }
    return 0;
#else
    (void)resultsPath;
    (void)picturePath;
    (void)screenWidth;
    (void)screenHeight;
    (void)kinds;
    err << "mrs plot: this build of mrs has no picture output (built without Qt)\n";
    return 1;
#endif
}

int cmdPlot(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("plot");
    std::vector<std::string> files;
    int width = 1024, height = 768;
    std::vector<int> kinds(kDefaultWindowKinds.begin(), kDefaultWindowKinds.end());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size" || a == "--kinds") {
            if (i + 1 >= args.size()) return usageError(self, err, a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--size" && !parseSize(v, width, height)) {
                return usageError(self, err, "--size takes WxH, from 200x150 to 8000x8000");
            }
            if (a == "--kinds" && !parseKinds(v, kinds)) {
                return usageError(self, err, "--kinds takes one to six graph kinds 0 .. 26, comma-separated");
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError(self, err, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return usageError(self, err, "give the results file and the picture file");
    const int rc = plotResultsPicture(files[0], files[1], width, height, kinds, err);
    if (rc == 0) out << "wrote " << files[1] << "\n";
    return rc;
}

}  // namespace mrs::cli
