#include "mrs/kernelui/tfruncomputing.h"

#include "widget_names.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/kernel/kernel_inputs.h"
#include "mrs/kernel/parameter_file.h"
#include "mrs/ui/font_fit.h"

namespace mrs::kernel::ui {
TFRunComputing::TFRunComputing(std::string matrixName, ComputeOptions options, std::string jobText,
                               QWidget* mainWindow, KernelRunFiles* files)
    : OpeningDialog(mainWindow), matrixName_(std::move(matrixName)), jobText_(std::move(jobText)),
      files_(files ? files : &ownFiles_), options_(std::move(options)), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TFRunComputing"));
    setWindowTitle(QStringLiteral("Computing running"));
    setModal(true);
    options_.progress = this;

    auto* info = named(new QGroupBox(QStringLiteral("Computing info"), this), "GBInfo");
    auto* grid = new QGridLayout(info);
    auto bar = [&](const char* name) {
        auto* b = named(new QProgressBar(info), name);
        b->setRange(0, 100);
        b->setValue(0);
        b->setMinimumWidth(220);
        return b;
    };
    PBField = bar("PBField");
    PBLayer = bar("PBLayer");
    PBModel = bar("PBModel");
    LModel = named(new QLabel(info), "LModel");
    LModel->setMinimumWidth(mrs::ui::fittedWidth(LModel, {QStringLiteral("0/0")}, 0));
    grid->addWidget(new QLabel(QStringLiteral("EM field"), info), 0, 0);
    grid->addWidget(PBField, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Integration"), info), 1, 0);
    grid->addWidget(PBLayer, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Model:"), info), 2, 0);
    grid->addWidget(LModel, 2, 1);
    grid->addWidget(PBModel, 2, 2);
    grid->setColumnStretch(2, 1);

    auto* listLabel = new QLabel(QStringLiteral("Run list"), this);
    SGData = named(new QTableWidget(0, 2, this), "SGData");
    SGData->verticalHeader()->hide();
    SGData->setHorizontalHeaderLabels({QStringLiteral("N"), QStringLiteral("File")});
    mrs::ui::fitRows(SGData, 0);
    mrs::ui::fitColumn(SGData, 0, {QStringLiteral("00")}, 40);
    SGData->setFixedHeight(mrs::ui::scaledPx(SGData, 110));
    SGData->setEditTriggers(QAbstractItemView::NoEditTriggers);

    BBreak = named(new QPushButton(QStringLiteral("Break"), this), "BBreak");
    connect(BBreak, &QPushButton::clicked, this, &TFRunComputing::BBreakClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(listLabel);
    layout->addWidget(SGData);
    layout->addWidget(BBreak, 0, Qt::AlignHCenter);
    // 360 px wide, or as wide as the bars and labels need at the font in use.
    setFixedSize(std::max(mrs::ui::scaledPx(this, 360), sizeHint().width()), sizeHint().height());
}

void TFRunComputing::FormCreateTimer() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const int top = mainWindow_ ? mainWindow_->frameGeometry().top() : y();
        move(screen->geometry().width() - frameGeometry().width() - 10, top);
    }
    outcome_ = RunOutcome::Normal;
    SGData->setColumnWidth(1, SGData->viewport()->width() - SGData->columnWidth(0) - 8);
    SGData->setHorizontalHeaderLabels({QStringLiteral("N"), QStringLiteral("File")});
    LModel->setText(QStringLiteral("0/0"));
    showBar(PBModel, 0, 0);
    PBField->setValue(0);
    PBLayer->setValue(0);
    QTimer::singleShot(100, this, &TFRunComputing::RunStepTimer);
}

TFRunComputing::~TFRunComputing() {
    if (worker_.joinable()) {
        stop_ = true;
        worker_.join();
    }
}

// The run step: the job as the default file keeps it (the text this run wrote there),
// computed on a thread of its own; computationEnded follows on the window's thread.
void TFRunComputing::RunStepTimer() {
    KernelJob job = initialJob();
    ParameterFileResult read = ParseParameters(job, jobText_, ParameterMode::Default, defaultParameterFilePath());
    if (!read.ok()) {
        outcome_ = RunOutcome::Failed;
        message_ = read.message;
        ended_ = true;
        accept();
        return;
    }
    inputs_ = kernelInputsFromJob(job);
    ComputeOptions options = options_;
    options.stop = &stop_;
    computing_ = true;
    worker_ = std::thread([this, options] {
        computed_ = computeKernelMatrix(inputs_, options, matrix_, &singleDepth_);
        QMetaObject::invokeMethod(this, &TFRunComputing::computationEnded, Qt::QueuedConnection);
    });
}

void TFRunComputing::computationEnded() {
    worker_.join();
    computing_ = false;
    if (stop_) {
        // Stopped, or a Break came as the computation ended: nothing is written either way.
        outcome_ = RunOutcome::StopRequested;
    } else {
        if (computed_.ok) commitRunFiles(matrixName_, inputs_, matrix_, singleDepth_, *files_, computed_);
        if (!computed_.ok) {
            outcome_ = RunOutcome::Failed;
            message_ = computed_.message;
            detail_ = computed_.detail;
        }
    }
    ended_ = true;
    accept();
}

void TFRunComputing::BBreakClick() {
    outcome_ = RunOutcome::StopRequested;
    stop_ = true;
}

// Escape and the close box stop the run as "Break" does (also before the computation has
// begun); the window closes when it has ended.
void TFRunComputing::reject() {
    if (!ended_) {
        BBreakClick();
        return;
    }
    QDialog::reject();
}

void TFRunComputing::closeEvent(QCloseEvent* event) {
    if (!ended_) {
        BBreakClick();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// A bar of maximum 0 (one depth only) shows empty before and full after its one advance;
// advances beyond the maximum leave it full.
void TFRunComputing::showBar(QProgressBar* bar, int maximum, int advances) {
    const int shownMaximum = std::max(1, maximum);
    bar->setRange(0, shownMaximum);
    bar->setValue(maximum == 0 ? std::min(advances, 1) : std::min(advances, maximum));
}

void TFRunComputing::setFieldMaximum(int maximum) {
    QMetaObject::invokeMethod(this, [this, maximum] {
        fieldMaximum_ = std::max(0, maximum);
        fieldAdvances_ = 0;
        showBar(PBField, fieldMaximum_, fieldAdvances_);
    }, Qt::QueuedConnection);
}

void TFRunComputing::advanceField() {
    QMetaObject::invokeMethod(this, [this] {
        ++fieldAdvances_;
        showBar(PBField, fieldMaximum_, fieldAdvances_);
    }, Qt::QueuedConnection);
}

void TFRunComputing::setLayerMaximum(int maximum) {
    QMetaObject::invokeMethod(this, [this, maximum] {
        layerMaximum_ = std::max(0, maximum);
        layerAdvances_ = 0;
        showBar(PBLayer, layerMaximum_, layerAdvances_);
    }, Qt::QueuedConnection);
}

void TFRunComputing::advanceLayer() {
    QMetaObject::invokeMethod(this, [this] {
        ++layerAdvances_;
        showBar(PBLayer, layerMaximum_, layerAdvances_);
    }, Qt::QueuedConnection);
}

}  // namespace mrs::kernel::ui
