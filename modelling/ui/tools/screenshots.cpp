// Takes the pictures of the windows shown in the documentation: the main window with a model
// and the demonstration's data and their curves, and the noise dialog.
// Usage: mrsmodel_screens OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>

#include "../tests/model_fixture.h"
#include "mrs/file_io.h"
#include "mrs/locale_guard.h"
#include "mrs/modelling/model_paths.h"
#include "mrs/modellingui/tfmodel.h"
#include "mrs/modellingui/tfnoise.h"
#include "mrs/paths.h"
#include "mrs/ui/testing/modal_script.h"
#include "mrs/ui/testing/screenshots.h"
#include "mrs/ui/application_names.h"

using namespace mrs::modelling;
using namespace mrs::modelling::ui;

namespace {

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> folderArg =
        mrs::ui::testing::screenshotFolder(argc, argv, "mrsmodel_screens OUTPUT_FOLDER");
    if (!folderArg) return 2;
    const std::string out = *folderArg;
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrsmodel"));
    mrs::ui::testing::TestFolder folder("screens");
    bool ok = true;

    // The example kernel and the demonstration's results as the session's matrix and data.
    ModelPaths paths;
    paths.matrixPath = folder.file("example.mrm");
    paths.dataPath = folder.file("sounding.qov");
    ok = test::writeExampleKernel(paths.matrixPath) && ok;
    ok = mrs::writeFileAtomic(paths.dataPath, mrs::readWholeFile(test::fixture("demo.qov")).value_or("")) && ok;
    ok = saveModelPaths(folder.file("qua_ipar.qim"), paths, nullptr) && ok;

    TFModel window;
    window.show();
    ok = QTest::qWaitForWindowExposed(&window) && ok;
    // The example model: two aquifers in a dry host, made to the data's pulse moments.
    const char* layers[2][6] = {{"5", "12", "15", "150", "0", "400"}, {"25", "45", "30", "300", "0", "700"}};
    window.BAddClick();
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 6; ++c) window.SGmod->item(r, c + 1)->setText(QString::fromLatin1(layers[r][c]));
    }
    window.EComm->setText(QStringLiteral(" two aquifers"));
    window.CbData->click();
    window.SGmod->setCurrentCell(1, 3);
    QApplication::processEvents();
    ok = mrs::ui::testing::saveScreenshot(&window, out + "/mrsmodel_main.png") && ok;

    NoiseSettings noise;
    noise.randomNoise = true;
    noise.randomAmplitudeNv = 20;
    noise.options.v = {0, 1, 10, 0, 0, 2000, 1, 50};
    TFNoise dialog(noise, 2000);
    dialog.show();
    ok = QTest::qWaitForWindowExposed(&dialog) && ok;
    ok = mrs::ui::testing::saveScreenshot(&dialog, out + "/mrsmodel_noise.png") && ok;
    return ok ? 0 : 1;
}
