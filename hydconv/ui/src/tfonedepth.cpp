#include "mrs/hydconvui/tfonedepth.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "mrs/text_format.h"
#include "mrs/ui/chart.h"

namespace mrs::hyd::ui {
namespace {

QLabel* legendEntry(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

}  // namespace

TFOneDepth::TFOneDepth(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFOneDepth"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    Chart1 = new mrs::ui::Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setToolTip(QStringLiteral("Double click for automatic scaling"));
    Chart1->setAxisTitles(QStringLiteral("Time"), QStringLiteral("Water content"));
    Chart1->addSeries(mrs::ui::Chart::SeriesKind::Line, Qt::red);
    Chart1->addSeries(mrs::ui::Chart::SeriesKind::Points, Qt::red, mrs::ui::Chart::Marker::Square, 6);
    Chart1->addSeries(mrs::ui::Chart::SeriesKind::Points, Qt::black, mrs::ui::Chart::Marker::Circle, 7);
    connect(Chart1, &mrs::ui::Chart::doubleClicked, Chart1, &mrs::ui::Chart::setAutomaticAxes);

    auto* legend = new QHBoxLayout;
    legend->addWidget(legendEntry(QStringLiteral("\u2014 HYDRUS forward"), Qt::red, this));
    legend->addWidget(legendEntry(QStringLiteral("\u25a0 HYDRUS->Brevant"), Qt::red, this));
    legend->addWidget(legendEntry(QStringLiteral("\u25cb Brevant"), Qt::black, this));
    legend->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Chart1, 1);
    layout->addLayout(legend);
}

void TFOneDepth::fill(double depth, const std::string& lengthUnit, double rms,
                      const std::string& timeUnit, const ObservationSeries& s) {
    setWindowTitle(QString::fromStdString(formatC("z=%5.2f ", depth) + lengthUnit + "; RMSE=" +
                                          formatC("%2.4f ", rms)));
    Chart1->setAxisTitles(QString::fromStdString("Time (" + timeUnit + ")"),
                          QStringLiteral("Water content"));
    auto add = [this](int series, const std::vector<double>& x, const std::vector<double>& y) {
        Chart1->clearSeries(series);
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) Chart1->addPoint(series, x[i], y[i]);
    };
    add(kForward, s.forwardTimes, s.forwardTheta);
    add(kLayer, s.layerTimes, s.layerTheta);
    add(kBrevant, s.mrsTimes, s.mrsTheta);
}

}  // namespace mrs::hyd::ui
