// Takes the pictures of the windows shown in the documentation: the main window, the loop
// dialog with a figure-eight, the frequency-shift dialog with a drawn table and the run
// window in the middle of a run, once at a 9 pt application font (NAME.png) and once at the
// 11 pt most desktops use (NAME_11pt.png). Usage: mrskernel_screens OUTPUT_FOLDER [small]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>

#include "../tests/main_window_fixture.h"
#include "mrs/ui/testing/screenshots.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/locale_guard.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/open_file_window.h"
#include "mrs/ui/testing/layout_checks.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/warning_window.h"
#include "mrs/kernelui/tffreaqshift.h"
#include "mrs/kernelui/tfruncomputing.h"
#include "mrs/ui/application_names.h"

using namespace mrs::kernel;
using namespace mrs::kernel::ui;
using namespace mrs::kernel::ui::test;

namespace {

// The four windows at one application font; suffix goes before ".png".
bool takeWindows(const std::string& out, double pointSize, const std::string& suffix) {
    mrs::ui::testing::ScopedApplicationFont font(pointSize);
    TestFolder folder("screens" + suffix);
    bool ok = true;

    // The main window with the example job and its loop drawn.
    KernelJob job = exampleJob();
    job.frequencyShift.v = {2, 100, 2000, 2000, 2004, 10000, 2010};
    WriteParameters(job, "", ParameterMode::Default);
    UniformField field;
    KernelWindowOptions options;
    options.field = field;
    TFMRSComput window(options);
    {
        ModalScript start;
        start.then("TFLoops", [](QWidget* w) {
            auto* d = static_cast<TFLoops*>(w);
            if (!d->initialised()) return false;
            QTest::mouseClick(d->BOK, Qt::LeftButton);
            return true;
        });
        window.show();
        ok = QTest::qWaitFor([&] { return start.done(); }, 10000) && ok;
    }
    ok = mrs::ui::testing::saveScreenshot(&window, out + "/mrskernel_main" + suffix + ".png") && ok;

    // The loop dialog with a figure-eight at azimuth 30.
    {
        KernelJob dialogJob = job;
        bool suspended = false;
        LoopSpec eight = job.transmitter;
        eight.v = {3, 50, 30, 2, 0, 0, 10};
        TFLoops loops(eight, LoopSpec{}, LoopOutline{}, dialogJob, suspended);
        loops.show();
        ok = QTest::qWaitFor([&] { return loops.initialised(); }, 10000) && ok;
        ok = mrs::ui::testing::saveScreenshot(&loops, out + "/mrskernel_loops" + suffix + ".png") && ok;
    }

    // The frequency-shift dialog with its table drawn.
    {
        FrequencyShiftTable table;
        table.v = {3, 100, 2000, 1000, 2002.5, 4000, 2006, 7000, 2008};
        TFFreaqShift shift(table, QStringLiteral("2000.0"), QStringLiteral("10000.0"));
        shift.show();
        ok = QTest::qWaitFor([&] { return shift.initialised(); }, 10000) && ok;
        QTest::mouseClick(shift.BDraw, Qt::LeftButton);
        ok = mrs::ui::testing::saveScreenshot(&shift, out + "/mrskernel_frequency_shift" + suffix + ".png") && ok;
    }

    // The run window in the middle of a full run (51 depths). The computation runs on a
    // thread of its own; the stand-in field is slowed down so that the window is seen half-way.
    {
        bool grabbed = false;
        field.state->onCall = [](long) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
        ModalScript run;
        run.then("FileDialog", chooseFile(folder.file("site.mrm"))).then("TFRunComputing", [&](QWidget* w) {
            auto* r = static_cast<TFRunComputing*>(w);
            if (r->fieldAdvances() < 30) return false;
            grabbed = true;
            ok = mrs::ui::testing::saveScreenshot(r, out + "/mrskernel_run" + suffix + ".png") && ok;
            return true;
        });
        QTest::mouseClick(window.BRun, Qt::LeftButton);
        field.state->onCall = nullptr;
        ok = grabbed && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> folderArg =
        mrs::ui::testing::screenshotFolder(argc, argv, "mrskernel_screens OUTPUT_FOLDER [small]");
    if (!folderArg) return 2;
    const std::string out = *folderArg;
    QApplication app(argc, argv);
    mrs::useCNumericLocale();
    mrs::ui::nameApplication(QStringLiteral("mrskernel"));
    bool ok = takeWindows(out, 9, "");
    ok = takeWindows(out, 11, "_11pt") && ok;

    // The small windows, when a second argument asks for them (not in the documentation).
    if (argc > 2) {
        TestFolder folder("screens_small");
        mrs::ui::TFErr1 err(nullptr, QStringLiteral(
            "Tx: separation between the parts of 8 is wrong (-1000m < separation < 1000m)"));
        mrs::ui::TFWarning warning(nullptr, QString::fromStdString(folder.file("site.mrm")));
        mrs::ui::TFOpFile1 openFile(nullptr, QStringLiteral("c:"));
        mrs::ui::TimedWindow start(nullptr, QStringLiteral("Computing linear filter"),
                                   {QStringLiteral("Computing linear filter for "),
                                    QStringLiteral("Magnetic Resonance Sounding ")}, 3000);
        mrs::ui::TimedWindow quit(nullptr, QStringLiteral("Quit "),
                                  {QStringLiteral("Thank you for using Brevant")}, 3000);
        QWidget* small[] = {&err, &warning, &openFile, &start, &quit};
        const char* names[] = {"err", "warning", "openfile", "start", "quit"};
        for (int i = 0; i < 5; ++i) {
            small[i]->show();
            ok = mrs::ui::testing::saveScreenshot(small[i], out + "/small_" + names[i] + ".png") && ok;
            small[i]->hide();
        }
    }
    return ok ? 0 : 1;
}
