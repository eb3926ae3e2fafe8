#include "mrs/inversionui/tf_comput.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWindow>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/ui/font_fit.h"

namespace mrs::inversionui {
namespace {

// The window's picture: the loop on the ground and a decaying precession signal.
QPixmap progressPicture(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double ground = height * 0.30;
    p.setPen(QPen(QColor(120, 90, 40), 2));
    p.drawLine(QPointF(0, ground), QPointF(width, ground));
    p.setPen(QPen(QColor(200, 40, 40), 3));
    p.drawEllipse(QRectF(width * 0.15, ground - height * 0.10, width * 0.70, height * 0.20));
    QPainterPath signal;
    const double axis = height * 0.68;
    for (int i = 0; i <= width; ++i) {
        const double t = static_cast<double>(i) / width;
        const double y = axis - height * 0.26 * std::exp(-3.0 * t) * std::sin(2 * 3.14159265 * 9 * t);
        if (i == 0) signal.moveTo(i, y); else signal.lineTo(i, y);
    }
    p.setPen(QPen(QColor(30, 60, 170), 2));
    p.drawPath(signal);
    return picture;
}

}  // namespace

TFComput::TFComput(inversion::RunParameters& parameters, QWidget* parent, int appraiseRuns)
    : QDialog(parent), parameters_(parameters), appraiseRuns_(appraiseRuns) {
    setObjectName(QStringLiteral("TFComput"));
    setWindowTitle(QStringLiteral("Inversion in progress"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(progressPicture(mrs::ui::scaledPx(this, 240), mrs::ui::scaledPx(this, 110)));
    Image1->setAlignment(Qt::AlignCenter);
    PrBarInv = new QProgressBar(this);
    PrBarInv->setObjectName(QStringLiteral("PrBarInv"));
    PrBarInv->setRange(0, 100);
    PrBarInv->setValue(0);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFComput::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(200);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, &TFComput::Timer2Timer);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(PrBarInv);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFComput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    Timer1->start();
}

void TFComput::Timer1Timer() {
    Timer1->stop();
    // The run holds the window's thread until it ends, so the bar can only be painted if the
    // window is on screen when it starts. A busy desktop may take longer than the timer to
    // map the window; wait for it, a second at most, so the bar is not blank for the run.
    if (windowHandle() && !windowHandle()->isExposed() && waitsForScreen_ < 100) {
        ++waitsForScreen_;
        Timer1->start();
        return;
    }
    // The appraisal runs before the files are switched and goes with them; a run without
    // one removes that of an earlier run.
    inversion::AppraisalOptions options;
    options.runs = appraiseRuns_;
    errorCode_ = inversion::runAppraisedInversion(
        parameters_, options, &report_, &appraisal_, [this](int percent) { showProgress(percent); },
        [this](int done, int total) {
            if (done == 0) setWindowTitle(QStringLiteral("Appraisal in progress"));
            showProgress(100 * done / std::max(1, total));
        });
    finished_ = true;
    Timer2->start();
}

void TFComput::Timer2Timer() { accept(); }

// There is no cancel: the window closes only when the run is over.
void TFComput::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TFComput::reject() {
    if (finished_) QDialog::reject();
}

void TFComput::showProgress(int percent) {
    PrBarInv->setValue(std::clamp(percent, 0, 100));
    PrBarInv->repaint();
}

}  // namespace mrs::inversionui
