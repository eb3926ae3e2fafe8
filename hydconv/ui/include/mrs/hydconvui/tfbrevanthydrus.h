// TFBrevantHydrus ("Brevant-HYDRUS-convertor"): the converter's main window. It loads a
// HYDRUS project and the inverted MRS series, runs the exports (HYD->Brv, HYD->HYD, Brv->HYD)
// through the converter's core, draws the water columns, opens one window per observation node
// and the time-depth views with their editor, and keeps its folders, options and window places
// in "Brv_HYD_conv.cnf" in the start folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "mrs/hydconv/converter_settings.h"
#include "mrs/hydconv/hydrus_export.h"
#include "mrs/hydconv/hydrus_rewrite.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/result_series.h"
#include "mrs/hydconvui/time_depth.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace mrs::ui {
class Chart;
}

namespace mrs::hyd::ui {

class TF3DEditor;
class TFOneDepth;
class TimeDepthView;

struct ConverterWindowOptions {
    std::optional<std::uint32_t> seed;  // of the record noise; without it, from the clock
    int exitWindowMs = 0;               // the exit window's time at close; 0 = none
    int timerMs = 600;                  // the one-shot timers of the long writes
    int threads = 0;                    // workers of HYD->Brv (0 = one per core)
};

class TFBrevantHydrus : public QWidget {
    Q_OBJECT
public:
    explicit TFBrevantHydrus(ConverterWindowOptions options = {}, QWidget* parent = nullptr);
    ~TFBrevantHydrus() override;

    // Handlers of the controls and timers.
    void BHydLoadClick();
    void BZudLoadClick();
    void BMakeHydBrvClick();
    void BMakeDirInvClick();
    void BMakeBrvInvClick();
    void BDrawClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    const HydrusRun& run() const { return run_; }
    // The results loaded last, and those the graphs and write-backs use: the same when they
    // were loaded with the project shown, none when another project has been loaded since.
    const ResultSeries& results() const { return results_; }
    const ResultSeries& shownResults() const;
    const Comparison& comparison() const { return comparison_; }
    const ConverterSettings& settings() const { return settings_; }
    double noiseNv() const { return noiseNv_; }
    bool busy() const;  // a timer is armed or its write runs
    std::string settingsPath() const;

    // The windows opened by the last Draw.
    const std::vector<std::unique_ptr<TFOneDepth>>& observationWindows() const { return obsWindows_; }
    TimeDepthView* view(view::ViewKind kind) const;
    TF3DEditor* editor() const { return editor_.get(); }

    QPushButton* BHydLoad = nullptr;
    QLineEdit* EObserv = nullptr;
    QLineEdit* ETime = nullptr;
    QLineEdit* EDataPoints = nullptr;
    QPushButton* BZudLoad = nullptr;
    QRadioButton* RB6Mod = nullptr;
    QRadioButton* RB12Mod = nullptr;
    QLineEdit* EZtop = nullptr;
    QLineEdit* EZbot = nullptr;
    QPushButton* BMakeDirInv = nullptr;
    QRadioButton* RBInvBrv = nullptr;
    QRadioButton* RBInvHYD = nullptr;
    QPushButton* BMakeBrvInv = nullptr;
    QPushButton* BMakeHydBrv = nullptr;
    QRadioButton* RBCascade = nullptr;
    QRadioButton* RBSideSide = nullptr;
    QPushButton* BDraw = nullptr;
    QCheckBox* CB3D = nullptr;
    QCheckBox* CBPos_3D = nullptr;
    mrs::ui::Chart* Chart1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHydrusPanel();
    QWidget* buildBrevantPanel();
    QWidget* buildVolumePanel();
    QWidget* buildExportPanel();
    QWidget* buildGraphsPanel();

    void readConfiguration();
    void showSettings();
    // Reads the options and fields into the configuration and writes it; false when a field
    // is not a number (the conversion error has been shown).
    bool saveConfiguration();
    void rebuildLayout();
    void storeWindowPlaces();
    QRect placeInside(QWidget* window, const QRect& frame);
    bool hydrusLoaded() const;
    bool resultsOfRun() const;  // the results were loaded with the project shown
    static std::string sameFolderKey(const std::string& folder);
    ModelVersion version() const;

    // Draw: the windows and all graphs.
    void draw();
    void closeWindows();
    void openTimeDepthWindows();
    void fillGraphs();
    void fillView(TimeDepthView* v, bool automaticScale);
    void viewAutomatic(TimeDepthView* v);
    void editorRangesSet(view::ViewKind kind);
    std::optional<view::ViewRanges> fixedRanges(view::ViewKind kind) const;

    // The window of a failed outcome: "Could not Open File", "Warning" or "Error".
    void showOutcome(const Outcome& outcome);
    void applyWriteBack();
    void startProgress(int maximum);
    void stopProgress();

    ConverterWindowOptions options_;
    ConverterSettings settings_;
    bool settingsFound_ = false;
    bool shown_ = false;
    std::uint32_t seed_ = 0;
    double screenFactorHeight_ = 1;  // main window height / 550 at the start
    double screenFactorWidth_ = 1;   // main window width / 371 at the start

    HydrusRun run_;
    std::string projectFolder_;  // of the last successful HYDRUS load
    ResultSeries results_;
    std::string resultsProject_;  // the project folder the results were loaded with
    std::string resultsIndex_;    // their index file
    Comparison comparison_;
    double noiseNv_ = 0;

    // Pending work of the timers.
    std::string exportIndex_;
    std::optional<KernelMatrix> exportMatrix_;
    WriteBackPlan writeBack_;
    bool writing_ = false;

    std::vector<std::unique_ptr<TFOneDepth>> obsWindows_;
    std::unique_ptr<TimeDepthView> views_[3];  // HYDRUS, Brevant, difference
    std::unique_ptr<TF3DEditor> editor_;
};

}  // namespace mrs::hyd::ui
