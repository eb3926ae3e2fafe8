// Takes the pictures of the inversion dialogs shown in the documentation: "Inversion
// configuration" with a parameter file of chosen values, and the blacklist editor.
// Usage: mrsinvui_screens OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QListWidget>
#include <QPixmap>

#include "mrs/file_io.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversionui/tf_view.h"
#include "mrs/inversionui/trun_inv.h"
#include "mrs/locale_guard.h"
#include "mrs/paths.h"
#include "mrs/ui/testing/modal_script.h"
#include "mrs/ui/testing/screenshots.h"
#include "mrs/ui/application_names.h"

using namespace mrs::inversionui;

namespace {

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> folderArg =
        mrs::ui::testing::screenshotFolder(argc, argv, "mrsinvui_screens OUTPUT_FOLDER");
    if (!folderArg) return 2;
    const std::string out = *folderArg;
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrsinv"));
    mrs::ui::testing::TestFolder folder("inversion-screens");
    bool ok = true;

    // A band-pass run of 300 ms with the notch on, 12 layers, automatic regularisation.
    mrs::inversion::RunParameters p;
    p.matrixPath = "/home/survey/kernels/loop100_2000Hz.mrm";
    p.dataPath = "/home/survey/2024/site7/site7.inp";
    p.windowMs = 300;
    p.filterMode = 1;
    p.bandHz = 12;
    p.layers = 12;
    p.notchOn = true;
    mrs::inversion::saveRunParameters(mrs::parameterFilePath(mrs::inversion::kRunParameterFileName), p);
    InversionSession session;
    {
        TRunInv dialog(session);
        dialog.show();
        ok = QTest::qWaitForWindowExposed(&dialog) && ok;
        ok = mrs::ui::testing::saveScreenshot(&dialog, out + "/mrsinv_dialog.png") && ok;
    }

    // The blacklist editor with record 3 turned bad.
    const std::string qbl = folder.file("site7.qbl");
    mrs::writeFileAtomic(
        qbl,
        "qualite  record    q(A-ms)   E(nV)   T2(ms)    freq(Hz)   phase(degr)\n"
        "good       1        120.00        18.42     141.10        2001.52        12.40 \n"
        "good       2        310.00        64.95     188.73        2001.48        10.96 \n"
        "good       3        650.00       131.07     201.92        2001.50         9.85 \n"
        "good       4       1200.00       187.66     206.31        2001.47        11.02 \n"
        "bad      5        2400.00       402.18      12.44        2003.90       -71.30 \n"
        "good       6       4100.00       158.03     199.80        2001.51        10.14 \n");
    {
        TFView view(nullptr, TFView::Mode::Blacklist, qbl);
        view.resize(view.width(), 260);
        view.show();
        ok = QTest::qWaitForWindowExposed(&view) && ok;
        view.ListBox1->setCurrentRow(5);
        ok = mrs::ui::testing::saveScreenshot(&view, out + "/mrsinv_blacklist.png") && ok;
    }
    return ok ? 0 : 1;
}
