// The window of one observation node: the HYDRUS series at the node ("HYDRUS forward"), the
// value of the node's 8-layer model at each print time ("HYDRUS->Brevant") and the inverted
// MRS water content at the node ("Brevant") against time.
#pragma once

#include <vector>

#include <QWidget>

namespace mrs::ui {
class Chart;
}

namespace mrs::hyd::ui {

struct ObservationSeries {
    std::vector<double> forwardTimes, forwardTheta;  // "Obs_Node.out"
    std::vector<double> layerTimes, layerTheta;      // 8-layer model, drawn at the result times
    std::vector<double> mrsTimes, mrsTheta;          // MRS result at the node
};

class TFOneDepth : public QWidget {
    Q_OBJECT
public:
    explicit TFOneDepth(QWidget* parent = nullptr);
    // Caption "z=" + depth "%5.2f " + unit + "; RMSE=" + "%2.4f ", the bottom axis
    // "Time (" + time unit + ")" and the three series.
    void fill(double depth, const std::string& lengthUnit, double rms, const std::string& timeUnit,
              const ObservationSeries& series);

    mrs::ui::Chart* Chart1 = nullptr;
    static constexpr int kForward = 0, kLayer = 1, kBrevant = 2;  // series of Chart1
};

}  // namespace mrs::hyd::ui
