#include "mrs/hydconvui/tfbrevanthydrus.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/edit_number.h"
#include "mrs/file_io.h"
#include "mrs/hydconvui/message_windows.h"
#include "mrs/hydconvui/tf3deditor.h"
#include "mrs/hydconvui/tfonedepth.h"
#include "mrs/hydconvui/time_depth_views.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/ui/chart.h"
#include "mrs/ui/conversion_error.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/font_fit.h"
#include "mrs/ui/timed_window.h"
#include "mrs/ui/warning_window.h"
#include "mrs/ui/window_place.h"

namespace mrs::hyd::ui {
namespace {

using mrs::ui::Chart;
using mrs::ui::FileChoice;
using mrs::ui::FileDialog;
using view::ViewKind;

constexpr const char* kHydrusFilter = "HYDRUS data (*.out)|Obs_Node.out|All data (*.*)|*.*";
constexpr const char* kIndexFilter = "Brevant models (*.bhm)|*.bhm|All data (*.*)|*.*";
constexpr const char* kFitFilter = "HYDRUS inversion (*.in)|Fit.in|All data (*.*)|*.*";
constexpr const char* kMatrixFilter = "Brevant matrix (*.mrm)|*.mrm|All data (*.*)|*.*";
// The window was laid out 371 pixels wide and 550 high; the automatic layout scales with it.
constexpr int kDesignWidth = 371;
constexpr int kDesignHeight = 550;

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* countField(const char* name, QWidget* parent) {
    auto* e = named(new QLineEdit(QStringLiteral("0"), parent), name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    mrs::ui::fitWidth(e, {QStringLiteral("0000000")}, 60);
    return e;
}

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = named(new QPushButton(QString::fromLatin1(caption), parent), name);
    mrs::ui::fitWidth(b, {b->text()}, 60);
    return b;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The folder part of a path chosen in the open dialog.
std::string folderOf(const std::string& path) {
    std::string folder = splitPath(path).folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

TFBrevantHydrus::TFBrevantHydrus(ConverterWindowOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("TFBrevantHydrus"));
    setWindowTitle(QStringLiteral("Brevant-HYDRUS-convertor"));

    auto* layout = new QVBoxLayout(this);
    // Never smaller than the controls need, whatever the screen: the chart takes the rest.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto* top = new QGridLayout;
    top->addWidget(buildHydrusPanel(), 0, 0);
    top->addWidget(buildBrevantPanel(), 0, 1);
    top->addWidget(buildVolumePanel(), 1, 0);
    top->addWidget(buildExportPanel(), 1, 1, 2, 1);
    top->addWidget(buildGraphsPanel(), 2, 0);
    layout->addLayout(top);
    Chart1 = named(new Chart(this), "Chart1");
    Chart1->setAxisTitles(QStringLiteral("Time"), QStringLiteral("Water column (mm)"));
    Chart1->setToolTip(QStringLiteral("Double click for automatic scaling"));
    Chart1->addSeries(Chart::SeriesKind::Points, Qt::green, Chart::Marker::Dot, 6);  // V_MRS
    Chart1->addSeries(Chart::SeriesKind::Line, Qt::red);                             // V_HYDRUS
    connect(Chart1, &Chart::doubleClicked, Chart1, &Chart::setAutomaticAxes);
    layout->addWidget(Chart1, 1);
    auto* legend = new QLabel(
        QStringLiteral("<span style='color:#00a000'>\u25cf V_MRS</span>&nbsp;&nbsp;"
                       "<span style='color:#ff0000'>\u2014 V_HYDRUS</span>"),
        this);
    layout->addWidget(legend);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setVisible(false);
    layout->addWidget(ProgressBar1);
    // The window was drawn 371 x 550 pixels: that size grown with the font, or more when the
    // controls need it.
    resize(std::max(sizeHint().width(), mrs::ui::scaledPx(this, kDesignWidth)),
           std::max(sizeHint().height(), mrs::ui::scaledPx(this, kDesignHeight)));

    for (auto [timer, name, handler] :
         {std::tuple{&Timer1, "Timer1", &TFBrevantHydrus::Timer1Timer},
          std::tuple{&Timer2, "Timer2", &TFBrevantHydrus::Timer2Timer},
          std::tuple{&Timer3, "Timer3", &TFBrevantHydrus::Timer3Timer}}) {
        *timer = named(new QTimer(this), name);
        (*timer)->setSingleShot(true);
        (*timer)->setInterval(options_.timerMs);
        connect(*timer, &QTimer::timeout, this, handler);
    }

    // The random generator of the record noise is seeded from the clock at start.
    seed_ = options_.seed ? *options_.seed : static_cast<std::uint32_t>(std::time(nullptr));
    readConfiguration();
}

TFBrevantHydrus::~TFBrevantHydrus() = default;

QWidget* TFBrevantHydrus::buildHydrusPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("HYDRUS"), this), "GBHydrus");
    auto* grid = new QGridLayout(box);
    BHydLoad = button("Load", "BHydLoad", box);
    EObserv = countField("EObserv", box);
    ETime = countField("ETime", box);
    EDataPoints = countField("EDataPoints", box);
    grid->addWidget(BHydLoad, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Obs.depths"), box), 1, 0);
    grid->addWidget(EObserv, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Print times"), box), 2, 0);
    grid->addWidget(ETime, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data points"), box), 3, 0);
    grid->addWidget(EDataPoints, 3, 1);
    connect(BHydLoad, &QPushButton::clicked, this, &TFBrevantHydrus::BHydLoadClick);
    return box;
}

QWidget* TFBrevantHydrus::buildBrevantPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Brevant"), this), "GBBrevant");
    auto* layout = new QVBoxLayout(box);
    BZudLoad = button("Load", "BZudLoad", box);
    BZudLoad->setEnabled(false);
    RB6Mod = named(new QRadioButton(QStringLiteral("Brevant 6.6"), box), "RB6Mod");
    RB12Mod = named(new QRadioButton(QStringLiteral("Brevant 12.x"), box), "RB12Mod");
    RB6Mod->setChecked(true);
    layout->addWidget(BZudLoad, 0, Qt::AlignLeft);
    layout->addWidget(RB6Mod);
    layout->addWidget(RB12Mod);
    layout->addStretch();
    connect(BZudLoad, &QPushButton::clicked, this, &TFBrevantHydrus::BZudLoadClick);
    return box;
}

QWidget* TFBrevantHydrus::buildVolumePanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Compute volume"), this), "GBVolume");
    auto* grid = new QGridLayout(box);
    EZtop = named(new QLineEdit(QStringLiteral("0.00"), box), "EZtop");
    EZbot = named(new QLineEdit(QStringLiteral("0.00"), box), "EZbot");
    for (QLineEdit* e : {EZtop, EZbot}) {
        e->setAlignment(Qt::AlignRight);
        mrs::ui::fitWidth(e, {QStringLiteral("00000.00")}, 60);
    }
    grid->addWidget(new QLabel(QStringLiteral("Ztop"), box), 0, 0);
    grid->addWidget(EZtop, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Zbot"), box), 1, 0);
    grid->addWidget(EZbot, 1, 1);
    return box;
}

QWidget* TFBrevantHydrus::buildExportPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Export data"), this), "GBExport");
    auto* grid = new QGridLayout(box);
    BMakeDirInv = button("Save", "BMakeDirInv", box);
    RBInvBrv = named(new QRadioButton(QStringLiteral("Brv"), box), "RBInvBrv");
    RBInvHYD = named(new QRadioButton(QStringLiteral("HYD"), box), "RBInvHYD");
    RBInvHYD->setChecked(true);
    BMakeBrvInv = button("Save", "BMakeBrvInv", box);
    BMakeHydBrv = button("Save", "BMakeHydBrv", box);
    for (QPushButton* b : {BMakeDirInv, BMakeBrvInv, BMakeHydBrv}) b->setEnabled(false);
    auto* choice = new QHBoxLayout;
    choice->addWidget(RBInvBrv);
    choice->addWidget(RBInvHYD);
    grid->addWidget(new QLabel(QStringLiteral("HYD->HYD"), box), 0, 0);
    grid->addWidget(BMakeDirInv, 0, 1);
    grid->addLayout(choice, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Brv->HYD"), box), 2, 0);
    grid->addWidget(BMakeBrvInv, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("HYD->Brv"), box), 3, 0);
    grid->addWidget(BMakeHydBrv, 3, 1);
    connect(BMakeDirInv, &QPushButton::clicked, this, &TFBrevantHydrus::BMakeDirInvClick);
    connect(BMakeBrvInv, &QPushButton::clicked, this, &TFBrevantHydrus::BMakeBrvInvClick);
    connect(BMakeHydBrv, &QPushButton::clicked, this, &TFBrevantHydrus::BMakeHydBrvClick);
    return box;
}

QWidget* TFBrevantHydrus::buildGraphsPanel() {
    auto* box = named(new QGroupBox(QStringLiteral("Graphs"), this), "GBGraphs");
    auto* grid = new QGridLayout(box);
    RBCascade = named(new QRadioButton(QStringLiteral("Cascade"), box), "RBCascade");
    RBSideSide = named(new QRadioButton(QStringLiteral("Side by  side"), box), "RBSideSide");
    RBCascade->setChecked(true);
    BDraw = button("Draw", "BDraw", box);
    CB3D = named(new QCheckBox(QStringLiteral("3-D editor"), box), "CB3D");
    CBPos_3D = named(new QCheckBox(QStringLiteral("Position auto"), box), "CBPos_3D");
    grid->addWidget(RBCascade, 0, 0);
    grid->addWidget(RBSideSide, 1, 0);
    grid->addWidget(BDraw, 0, 1, 2, 1);
    grid->addWidget(CB3D, 2, 0);
    grid->addWidget(CBPos_3D, 2, 1);
    connect(BDraw, &QPushButton::clicked, this, &TFBrevantHydrus::BDrawClick);
    return box;
}

std::string TFBrevantHydrus::settingsPath() const { return parameterFilePath(kConverterSettingsName); }

void TFBrevantHydrus::readConfiguration() {
    settings_ = loadConverterSettings(settingsPath(), &settingsFound_);
    showSettings();
}

void TFBrevantHydrus::showSettings() {
    (settings_.fromModel ? RBInvBrv : RBInvHYD)->setChecked(true);
    (settings_.version12() ? RB12Mod : RB6Mod)->setChecked(true);
    (settings_.cascade ? RBCascade : RBSideSide)->setChecked(true);
    CB3D->setChecked(settings_.editor3d);
    CBPos_3D->setChecked(settings_.positionAuto());
    EZtop->setText(q(formatFloat(settings_.ztopM, "0.00")));
    EZbot->setText(q(formatFloat(settings_.zbotM, "0.00")));
}

void TFBrevantHydrus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    const QRect area = mrs::ui::availableArea();
    if (!area.isEmpty()) mrs::ui::placeByFrame(this, QRect(area.topLeft(), mrs::ui::placedFrame(this).size()));
    screenFactorHeight_ = static_cast<double>(height()) / kDesignHeight;
    screenFactorWidth_ = static_cast<double>(width()) / kDesignWidth;
    // A missing configuration, or one whose window places are all 0, gets the automatic layout.
    if (!settingsFound_ || settings_.positionsUnset()) {
        rebuildLayout();
        saveConverterSettings(settingsPath(), settings_);
    }
}

void TFBrevantHydrus::rebuildLayout() {
    const QRect main = mrs::ui::placedFrame(this);
    int screenHeight = 768;
    if (QScreen* screen = QGuiApplication::primaryScreen()) screenHeight = screen->geometry().height();
    settings_.positions = view::automaticLayout(main.left(), main.bottom() + 1, main.right() + 1,
                                                screenHeight, screenFactorHeight_, screenFactorWidth_);
}

bool TFBrevantHydrus::saveConfiguration() {
    double ztop = 0, zbot = 0;
    for (auto [edit, value] : {std::pair{EZtop, &ztop}, std::pair{EZbot, &zbot}}) {
        const std::string text = edit->text().toStdString();
        const std::optional<double> v = editTextToFloat(text);
        if (!v) {
            mrs::ui::ConversionError::show(this, notAValidFloatMessage(text));
            return false;
        }
        *value = *v;
    }
    if (editor_) {
        double step = 0;
        if (!editor_->timeStep(step)) return false;
        settings_.timeStep3d = step;
    }
    // A negative top is the surface, a bottom above the top is the top.
    ztop = std::max(ztop, 0.0);
    zbot = std::max(zbot, ztop);
    settings_.ztopM = ztop;
    settings_.zbotM = zbot;
    EZtop->setText(q(formatFloat(ztop, "0.00")));
    EZbot->setText(q(formatFloat(zbot, "0.00")));
    settings_.fromModel = RBInvBrv->isChecked();
    settings_.modelVersion = RB12Mod->isChecked() ? 12.0 : 6.6;
    settings_.cascade = RBCascade->isChecked();
    settings_.editor3d = CB3D->isChecked();
    settings_.positions[0] = CBPos_3D->isChecked() ? 0 : 1;
    storeWindowPlaces();
    saveConverterSettings(settingsPath(), settings_);
    return true;
}

std::string TFBrevantHydrus::sameFolderKey(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : canonical.string();
}

bool TFBrevantHydrus::resultsOfRun() const {
    return results_.count > 0 && !resultsProject_.empty() &&
           resultsProject_ == sameFolderKey(projectFolder_);
}

const ResultSeries& TFBrevantHydrus::shownResults() const {
    static const ResultSeries none;
    return resultsOfRun() ? results_ : none;
}

// The places of the time-depth windows are those of their frames, as the user sees them.
void TFBrevantHydrus::storeWindowPlaces() {
    for (const auto& v : views_) {
        if (!v) continue;
        const QRect frame = mrs::ui::placedFrame(v.get());
        view::storeViewPlace(settings_.positions, v->kind(), {frame.left(), frame.top(), frame.width(), frame.height()});
    }
    if (editor_) {
        const QRect frame = mrs::ui::placedFrame(editor_.get());
        view::storeEditorPlace(settings_.positions, frame.left(), frame.top());
    }
}

bool TFBrevantHydrus::hydrusLoaded() const {
    return run_.observationNodeCount() > 0 && run_.printTimeCount() > 0;
}

ModelVersion TFBrevantHydrus::version() const {
    return RB12Mod->isChecked() ? ModelVersion::V12 : ModelVersion::V66;
}

bool TFBrevantHydrus::busy() const {
    return writing_ || Timer1->isActive() || Timer2->isActive() || Timer3->isActive();
}

TimeDepthView* TFBrevantHydrus::view(ViewKind kind) const { return views_[static_cast<int>(kind)].get(); }

// ---- HYDRUS and results loads ----

void TFBrevantHydrus::BHydLoadClick() {
    const FileChoice choice = FileDialog::open(this, QStringLiteral("HYDRUS data"), kHydrusFilter,
                                               dialogFolder(settings_.hydrusPath));
    // Cancelling the dialog is the user's choice, not a file that could not be opened.
    if (!choice.accepted) return;
    settings_.hydrusPath = choice.path;
    // Loaded into a fresh run, so that a failed load cannot leave the previous one half
    // replaced.
    HydrusRun loaded;
    const std::string folder = folderOf(choice.path);
    const Outcome outcome = loadHydrusProject(folder, loaded);
    if (!outcome.ok()) {
        showOutcome(outcome);
        return;
    }
    run_ = std::move(loaded);
    projectFolder_ = folder;
    // Results loaded with this project before apply to it again, at the depths of this load;
    // those of another project wait until results of this one are loaded.
    if (resultsOfRun()) mapObservations(run_, results_);
    EObserv->setText(QString::number(run_.observationNodeCount()));
    ETime->setText(QString::number(run_.printTimeCount()));
    for (QPushButton* b : {BZudLoad, BMakeDirInv, BMakeBrvInv, BMakeHydBrv}) b->setEnabled(true);
    const Outcome surfer = writeHydrusToSurfer(run_, folder);
    if (!surfer.ok()) showOutcome(surfer);
    draw();
    // Values the readers replaced (numbers that are not finite), one window each.
    for (const std::string& warning : run_.warnings) TFHydWarning::ask(this, warning);
}

void TFBrevantHydrus::BZudLoadClick() {
    if (!hydrusLoaded()) {
        TFHydError::showMessage(this, "HYDRUS data have to be loaded");
        return;
    }
    const FileChoice choice = FileDialog::open(this, QStringLiteral("Brevant models (*.bhm)"),
                                               kIndexFilter, dialogFolder(settings_.resultsIndexPath));
    if (!choice.accepted) {
        TFHydOpenFile::showPath(this, settings_.resultsIndexPath);
        return;
    }
    settings_.resultsIndexPath = choice.path;
    const Outcome outcome = loadResults(choice.path, run_, version(), results_);
    if (!outcome.ok()) {
        showOutcome(outcome);
        return;
    }
    // The results belong to the project they were loaded with.
    resultsProject_ = sameFolderKey(projectFolder_);
    resultsIndex_ = choice.path;
    draw();
    for (const std::string& warning : results_.warnings) TFHydWarning::ask(this, warning);
    const Outcome written = writeComparisonExports(choice.path, run_, results_, comparison_);
    if (!written.ok()) showOutcome(written);
}

// ---- HYD->Brv ----

void TFBrevantHydrus::BMakeHydBrvClick() {
    if (!hydrusLoaded()) {
        TFHydError::showMessage(this, "HYDRUS data have to be loaded");
        return;
    }
    if (!TFHydWarning::ask(this, "All existing BREVANT data will be deleted")) return;
    const FileChoice matrixChoice = FileDialog::open(this, QStringLiteral("Brevant matrix"),
                                                     kMatrixFilter, dialogFolder(settings_.matrixPath));
    if (!matrixChoice.accepted) {
        TFHydOpenFile::showPath(this, settings_.matrixPath);
        return;
    }
    settings_.matrixPath = matrixChoice.path;
    std::string problem;
    exportMatrix_ = readKernelMatrix(matrixChoice.path, &problem);
    if (!exportMatrix_) {
        TFHydOpenFile::showPath(this, matrixChoice.path, problem);
        return;
    }
    TFAddNoise noise(this, noiseNv_);
    if (noise.exec() == QDialog::Accepted) noiseNv_ = noise.amplitudeNv();

    const FileChoice indexChoice =
        FileDialog::save(this, QStringLiteral("Brevant models (*.bhm)"), kIndexFilter,
                         dialogFolder(settings_.exportIndexPath), QStringLiteral("bhm"));
    if (!indexChoice.accepted) {
        TFHydOpenFile::showPath(this, dialogFolder(settings_.exportIndexPath));
        return;
    }
    if (fileExists(indexChoice.path) && !mrs::ui::TFWarning::askOverwrite(this, indexChoice.path)) return;
    settings_.exportIndexPath = indexChoice.path;
    saveConverterSettings(settingsPath(), settings_);
    exportIndex_ = indexChoice.path;
    Timer1->start();
}

void TFBrevantHydrus::startProgress(int maximum) {
    writing_ = true;
    ProgressBar1->setRange(0, std::max(1, maximum));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    repaint();
}

void TFBrevantHydrus::stopProgress() {
    ProgressBar1->setVisible(false);
    writing_ = false;
}

void TFBrevantHydrus::Timer1Timer() {
    Timer1->stop();
    if (!exportMatrix_) return;
    ExportRequest request;
    request.indexPath = exportIndex_;
    request.version = version();
    request.noiseNv = noiseNv_;
    request.seed = seed_;
    request.when = writingTimeNow();
    request.threads = options_.threads;
    request.confirm = [] { return true; };  // asked before the matrix was chosen

    // The export writes on worker threads; this thread only follows its progress, so that the
    // bar is painted while the window takes no input.
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    bool finished = false;
    request.progress = [&](int d, int) {
        std::lock_guard<std::mutex> guard(lock);
        done = d;
        changed.notify_one();
    };
    startProgress(run_.printTimeCount());
    ExportResult result;
    std::thread worker([&] {
        ExportResult r = exportToMrs(run_, *exportMatrix_, request);
        std::lock_guard<std::mutex> guard(lock);
        result = std::move(r);
        finished = true;
        changed.notify_one();
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        while (!finished) {
            changed.wait_for(guard, std::chrono::milliseconds(100));
            const int value = done;
            guard.unlock();
            ProgressBar1->setValue(value);
            ProgressBar1->repaint();
            guard.lock();
        }
    }
    worker.join();
    stopProgress();

    if (!result.outcome.ok()) {
        showOutcome(result.outcome);
    } else if (!result.skipped.empty()) {
        // Files that could not be created were skipped; say so rather than end as if all
        // had been written.
        TFHydWarning::ask(this, formatC("%d files could not be written: ",
                                        static_cast<int>(result.skipped.size())) +
                                    result.skipped.front());
    }
    for (const std::string& warning : result.warnings) TFHydWarning::ask(this, warning);
    draw();
}

// ---- HYD->HYD ----

void TFBrevantHydrus::BMakeDirInvClick() {
    if (!hydrusLoaded()) {
        TFHydError::showMessage(this, "HYDRUS data have to be loaded");
        return;
    }
    FitSeries series;
    const Outcome built = hydrusFitSeries(run_, RBInvBrv->isChecked(), series);
    if (!built.ok()) {
        showOutcome(built);
        return;
    }
    // The table is written into Fit.in only: the loaded MRS results stay what the graphs and
    // Brv->HYD read.
    draw();

    const FileChoice choice = FileDialog::save(this, QStringLiteral("HYDRUS inversion"), kFitFilter,
                                               dialogFolder(settings_.fitPath), QStringLiteral("in"));
    if (!choice.accepted) {
        TFHydOpenFile::showPath(this, settings_.fitPath);
        return;
    }
    // The overwrite question is the confirmation before Fit.in of the project is rewritten.
    if (fileExists(choice.path) && !mrs::ui::TFWarning::askOverwrite(this, choice.path)) return;
    settings_.fitPath = choice.path;
    saveConverterSettings(settingsPath(), settings_);
    // Read and checked whole before the timer writes it.
    const Outcome planned = planHydrusWriteBack(run_, RBInvBrv->isChecked(), choice.path, writeBack_);
    if (!planned.ok()) {
        showOutcome(planned);
        return;
    }
    Timer2->start();
}

void TFBrevantHydrus::Timer2Timer() {
    Timer2->stop();
    applyWriteBack();
}

// ---- Brv->HYD ----

void TFBrevantHydrus::BMakeBrvInvClick() {
    if (!hydrusLoaded()) {
        TFHydError::showMessage(this, "HYDRUS data have to be loaded");
        return;
    }
    if (results_.count < 1 || results_.initial.count < 1) {
        TFHydError::showMessage(this, "Brevant data have to be loaded");
        return;
    }
    if (!resultsOfRun()) {
        // Results of another project would replace this project's initial profile and data.
        TFHydError::showMessage(this, "Brevant data have to be loaded: the results loaded (" +
                                          resultsIndex_ + ") belong to the HYDRUS project " +
                                          resultsProject_ + ", not to " +
                                          sameFolderKey(projectFolder_));
        return;
    }
    if (!TFHydWarning::ask(this, "In HYDRUS model, the initial water content and data for inversion will be deleted")) {
        return;
    }
    // PROFILE.DAT and Fit.in are both read and checked before either is written, so that the
    // project is rewritten whole or not at all.
    const Outcome planned = planResultsWriteBack(run_, shownResults(), projectFolder_,
                                                 projectFile(projectFolder_, "Fit.in"), writeBack_);
    if (!planned.ok()) {
        showOutcome(planned);
        draw();
        return;
    }
    draw();
    Timer3->start();
}

void TFBrevantHydrus::Timer3Timer() {
    Timer3->stop();
    applyWriteBack();
}

void TFBrevantHydrus::applyWriteBack() {
    startProgress(1);
    // The previous version of every rewritten file stays beside it as NAME.bak.
    const Outcome written = mrs::hyd::applyWriteBack(writeBack_);
    stopProgress();
    if (!written.ok()) {
        showOutcome(written);
    } else {
        // A Fit.in not written, observations left out: the user hears of them.
        for (const std::string& note : writeBackNotes(writeBack_)) TFHydWarning::ask(this, note);
    }
    draw();
}

void TFBrevantHydrus::showOutcome(const Outcome& outcome) {
    if (outcome.code == 1) {
        TFHydOpenFile::showPath(this, outcome.message, outcome.detail);
    } else if (outcome.code == 2 && outcome.warning) {
        TFHydWarning::ask(this, outcome.message, outcome.detail);
    } else if (outcome.code == 2) {
        if (outcome.detail.empty()) {
            TFHydError::showMessage(this, outcome.message);
            return;
        }
        TFHydError window(this, q(outcome.message));
        window.LMessage->setToolTip(q(outcome.detail));
        window.exec();
    }
}

// ---- Draw ----

void TFBrevantHydrus::BDrawClick() { draw(); }

void TFBrevantHydrus::draw() {
    if (run_.observationNodeCount() == 0) {
        TFHydError::showMessage(this, "Data must be loaded");
        return;
    }
    if (!saveConfiguration()) return;
    closeWindows();
    if (CBPos_3D->isChecked()) {
        rebuildLayout();
        saveConverterSettings(settingsPath(), settings_);
    }
    if (CB3D->isChecked()) openTimeDepthWindows();

    const QRect main = mrs::ui::placedFrame(this);
    const int side = main.height() / 2;
    for (int k = 0; k < run_.observationNodeCount(); ++k) {
        auto w = std::make_unique<TFOneDepth>();
        int left = 0, top = 0;
        view::observationWindowPlace(k, RBCascade->isChecked(), main.top(), main.right() + 1,
                                     main.height(), left, top);
        placeInside(w.get(), QRect(left, top, side, side));
        w->show();
        obsWindows_.push_back(std::move(w));
    }
    fillGraphs();
}

// The window's frame at `frame`, moved back inside the screen's available area where it would
// leave it (its size kept where it fits).
QRect TFBrevantHydrus::placeInside(QWidget* window, const QRect& frame) {
    const QRect shown = mrs::ui::keptInside(mrs::ui::frameFor(window, frame), mrs::ui::availableArea());
    mrs::ui::placeByFrame(window, shown);
    return shown;
}

void TFBrevantHydrus::closeWindows() {
    obsWindows_.clear();
    for (auto& v : views_) v.reset();
    editor_.reset();
}

std::optional<view::ViewRanges> TFBrevantHydrus::fixedRanges(ViewKind kind) const {
    const view::ViewRanges r = view::storedRanges(settings_, kind);
    if (!view::checkRanges(r).empty()) return std::nullopt;
    return r;
}

void TFBrevantHydrus::openTimeDepthWindows() {
    views_[static_cast<int>(ViewKind::Hydrus)] = std::make_unique<TFHYDRUS_3D>();
    views_[static_cast<int>(ViewKind::Brevant)] = std::make_unique<TFBrevant_3D>();
    views_[static_cast<int>(ViewKind::Difference)] = std::make_unique<TFDif_w3D>();
    const QMargins frameMargins = mrs::ui::knownFrameMargins();
    for (auto& v : views_) {
        const view::Placement p = view::viewPlace(settings_.positions, v->kind());
        const QSize size = p.width > 0 && p.height > 0 ? QSize(p.width, p.height) : v->size().grownBy(frameMargins);
        const QRect shown = placeInside(v.get(), QRect(QPoint(p.left, p.top), size));
        // What the configuration keeps is what is on the screen.
        view::storeViewPlace(settings_.positions, v->kind(), {shown.left(), shown.top(), shown.width(), shown.height()});
        const std::optional<view::ViewRanges> r = fixedRanges(v->kind());
        v->setRanges(r);
        if (r) v->setScale(r->waterMin, r->waterMax);
        TimeDepthView* raw = v.get();
        connect(raw, &TimeDepthView::automaticRequested, this, [this, raw] { viewAutomatic(raw); });
        v->show();
    }
    editor_ = std::make_unique<TF3DEditor>(settings_);
    const view::Placement e = view::editorPlace(settings_.positions);
    editor_->adjustSize();
    const QRect shown = placeInside(editor_.get(), QRect(QPoint(e.left, e.top), editor_->size().grownBy(frameMargins)));
    view::storeEditorPlace(settings_.positions, shown.left(), shown.top());
    TimeDepthView* selected = view(editor_->selectedView());
    editor_->showScale(selected->scaleMin(), selected->scaleMax());
    connect(editor_.get(), &TF3DEditor::rangesSet, this, &TFBrevantHydrus::editorRangesSet);
    editor_->show();
    saveConverterSettings(settingsPath(), settings_);
}

void TFBrevantHydrus::fillView(TimeDepthView* v, bool) {
    const view::TimeColumns columns =
        view::timeColumns(run_.printTimes, run_.nodeCount, editor_ != nullptr, settings_.timeStep3d);
    v->setCells(view::viewCells(v->kind(), run_, shownResults(), comparison_, columns), run_.timeUnit);
    v->refill();
    if (editor_) editor_->showStepNote(view::raisedStepNote(columns));
}

void TFBrevantHydrus::viewAutomatic(TimeDepthView* v) {
    v->setRanges(std::nullopt);
    double lo = v->scaleMin(), hi = v->scaleMax();
    switch (v->kind()) {
        case ViewKind::Hydrus: view::automaticScale(view::hydrusValues(run_), 0, 1, lo, hi); break;
        case ViewKind::Brevant: view::automaticScale(view::brevantValues(shownResults()), 0, 1, lo, hi); break;
        case ViewKind::Difference:
            view::automaticScale(view::differenceValues(comparison_), -1, 1, lo, hi);
            break;
    }
    v->setScale(lo, hi);
    fillView(v, true);
    if (editor_ && editor_->selectedView() == v->kind()) editor_->showScale(lo, hi);
}

void TFBrevantHydrus::editorRangesSet(ViewKind kind) {
    saveConfiguration();
    TimeDepthView* v = view(kind);
    if (!v) return;
    const view::ViewRanges r = view::storedRanges(settings_, kind);
    v->setRanges(r);
    v->setScale(r.waterMin, r.waterMax);
    // The time step belongs to all three views.
    for (auto& each : views_) fillView(each.get(), false);
}

void TFBrevantHydrus::fillGraphs() {
    const ResultSeries& results = shownResults();
    comparison_ = compareWithHydrus(run_, results, settings_.ztopM, settings_.zbotM);
    if (results.count > 0) {
        EZtop->setText(q(formatFloat(comparison_.ztopUsedM, "0.00")));
        EZbot->setText(q(formatFloat(comparison_.zbotUsedM, "0.00")));
    }
    const int T = run_.printTimeCount();
    const int K = run_.observationNodeCount();
    EDataPoints->setText(QString::number(T * K));

    const std::string timeAxis = "Time (" + run_.timeUnit + ")";
    Chart1->setAxisTitles(q(timeAxis), QStringLiteral("Water column (mm)"));
    Chart1->clearSeries(0);
    Chart1->clearSeries(1);
    for (int i = 0; i < results.count && at(i) < comparison_.volumeMrsMm.size(); ++i) {
        Chart1->addPoint(0, results.times[at(i)], comparison_.volumeMrsMm[at(i)]);
        Chart1->addPoint(1, results.times[at(i)], comparison_.volumeHydrusMm[at(i)]);
    }

    for (int k = 0; k < K && at(k) < obsWindows_.size(); ++k) {
        ObservationSeries s;
        s.forwardTimes = run_.observationTimes;
        s.forwardTheta = run_.observationTheta[at(k)];
        // Only the values the models give: none where a model does not reach the node.
        const int n = std::min(T, results.count);
        for (int i = 0; i < n; ++i) {
            const double layer = comparison_.observationLayer[at(k)][at(i)];
            if (!covered(layer)) continue;
            s.layerTimes.push_back(results.times[at(i)]);
            s.layerTheta.push_back(layer);
        }
        if (at(k) < results.observationMrs.size()) {
            const std::vector<double>& mrs = results.observationMrs[at(k)];
            for (int i = 0; i < results.count && at(i) < mrs.size(); ++i) {
                if (!covered(mrs[at(i)])) continue;
                s.mrsTimes.push_back(results.times[at(i)]);
                s.mrsTheta.push_back(mrs[at(i)]);
            }
        }
        obsWindows_[at(k)]->fill(run_.observationDepth[at(k)], run_.lengthUnit,
                                 comparison_.observationRms[at(k)], run_.timeUnit, s);
    }

    for (auto& v : views_) {
        if (v) fillView(v.get(), false);
    }
    if (editor_) editor_->showMisfits(comparison_.rmsDifference, comparison_.rmsVolumeMm);
}

void TFBrevantHydrus::closeEvent(QCloseEvent* event) {
    saveConfiguration();
    closeWindows();
    if (options_.exitWindowMs > 0) {
        hide();
        mrs::ui::TimedWindow::showFor(nullptr, QStringLiteral("Quit Brevant"),
                                      {QStringLiteral("Thank you for using BREVANT")},
                                      options_.exitWindowMs);
    }
    event->accept();
}

}  // namespace mrs::hyd::ui
