// TFModel: the main window of mrsmodel ("MRS forward modeling  for QUARN system"). The user
// edits a layered water-content model in SGmod and the pulse sequence in SGTiming, picks a
// kernel matrix and a data set (a results file of the inversion), and sees the FID1 and
// FID2 amplitudes of the model against the data in ChMod; "Make" writes the synthetic data
// set. The window reads its controls and hands every rule and number to the modelling core.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "mrs/kernel_matrix.h"
#include "mrs/model_file.h"
#include "mrs/modelling/forward_model.h"
#include "mrs/modelling/model_form.h"
#include "mrs/modelling/model_paths.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/modelling/synthesis.h"
#include "mrs/synthetic_files.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace mrs::ui {
class Chart;
}

namespace mrs::modelling::ui {

struct ModelWindowOptions {
    int exitWindowMs = 0;                    // the exit window's time on close; 0 = none
    std::optional<std::uint32_t> seed;       // of the random noise; the clock when empty
    std::function<WritingTime()> clock;      // date and time written into B.inp; now when empty
};

class TFModel : public QWidget {
    Q_OBJECT
public:
    // Series of ChMod.
    enum Series { ModelGraph = 0, DataGraph = 1, ModelFid2 = 2, DataFid2 = 3 };
    // Auto-repeat of a mouse button held on a model cell: after 1 s, then every 100 ms.
    static constexpr int kRepeatDelayMs = 1000;
    static constexpr int kRepeatIntervalMs = 100;

    explicit TFModel(ModelWindowOptions options = {}, QWidget* parent = nullptr);

    // Handlers of the controls.
    void BflmatrClick();
    void BDataClick();
    void BViewMatrxClick();
    void BAddClick();
    void BDeleteClick();
    void BClearClick();
    void BPlusClick();
    void BMinusClick();
    void CbDataClick();
    void BLoadClick();
    void BSaveClick();
    void BQuitClick();
    void BAutoClick();
    void BZoomClick();
    void BSaveGraphClick();
    void BPrintClick();
    void SGmodDblClick();
    void RepeatTimerTimer();

    const KernelMatrix* matrix() const { return matrix_ ? &*matrix_ : nullptr; }
    const ModelData* data() const { return data_ ? &*data_ : nullptr; }
    const ModelPaths& paths() const { return paths_; }
    const NoiseSettings& noiseSettings() const { return noise_; }
    QTimer* repeatTimer() const { return repeatTimer_; }
    int repeatDirection() const { return repeatDirection_; }
    // The notices of the last "Make" (values brought to their limits, notch warnings).
    const std::vector<std::string>& makeNotices() const { return makeNotices_; }

    QTableWidget* SGmod = nullptr;
    QTableWidget* SGTiming = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BClear = nullptr;
    QPushButton* BPlus = nullptr;
    QPushButton* BMinus = nullptr;
    QLineEdit* EQ_values = nullptr;
    QLineEdit* EQ_max = nullptr;
    QLineEdit* EComm = nullptr;
    QPushButton* Bflmatr = nullptr;
    QLineEdit* Eflmatr = nullptr;
    QPushButton* BData = nullptr;
    QLineEdit* EData = nullptr;
    QCheckBox* CbData = nullptr;
    QPushButton* BViewMatrx = nullptr;
    QRadioButton* RBMatrix = nullptr;
    QRadioButton* RBData = nullptr;
    QPushButton* BLoad = nullptr;
    QPushButton* BSave = nullptr;
    QCheckBox* CBNoise = nullptr;
    QPushButton* BQuit = nullptr;
    mrs::ui::Chart* ChMod = nullptr;
    QPushButton* BAuto = nullptr;
    QPushButton* BZoom = nullptr;
    QPushButton* BSaveGraph = nullptr;
    QPushButton* BPrint = nullptr;
    QLineEdit* ERMS = nullptr;
    QLineEdit* ERMS2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildModelPanel();
    QWidget* buildFilePanel();
    QWidget* buildChartPanel();

    void startUp();
    void startUpChecks();
    void savePaths();
    bool loadMatrix();
    bool loadData();
    void loopCheck();
    void plotData();
    void clearModelCurves();
    void drawModel(const std::vector<double>& q, const Amplitudes& amplitudes);
    void showComparison(bool compared, const Comparison& comparison);

    // The grid and edits as model settings; false after showing the conversion error.
    bool readSettings(ModelFile& settings);
    void showModel(const WaterModel& model, const char* pattern);
    void showTiming(const SoundingTiming& timing);
    void showPulseSettings(int pulseCount, double qmaxAms);
    void renumberRows();
    void setDataMode(bool on);
    // Validates the grid and recomputes the curves; false when it could not.
    // Validates the grid and the edits and draws the curves of the model. With rewrite the
    // grid and edits then show the values as used and a refusal is shown; without it (the
    // curves of a model just loaded) they keep their texts and a refusal only draws nothing.
    bool recompute(bool rewrite = true);
    // True when the cell was stepped and the curves recomputed.
    bool stepSelectedCell(int direction);
    void showFileName(QLineEdit* edit, const std::string& path);

    ModelWindowOptions options_;
    ModelPaths paths_;
    std::optional<KernelMatrix> matrix_;
    std::optional<ModelData> data_;
    NoiseSettings noise_;
    int modelPulseCount_ = kDefaultPulseCount;  // of the last model file, or the defaults
    double modelQmaxAms_ = kDefaultQmaxAms;
    std::vector<std::string> makeNotices_;
    QTimer* repeatTimer_ = nullptr;
    int repeatDirection_ = 0;
    bool dataOpenedAtStart_ = false;
    bool shown_ = false;
};

}  // namespace mrs::modelling::ui
