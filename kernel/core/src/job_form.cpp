#include "mrs/kernel/job_form.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "mrs/edit_number.h"
#include "mrs/kernel/loop_outline.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::kernel {
namespace {

using CP = ComputingParameters;
using RS = ResistivitySection;

std::string shown(double value) { return formatFloat(value, "0.0"); }

// The text a value of the job shows in the window, noting in form.rounded when the display
// changes it. Depth and inclination show without sign and get it back when the job is
// gathered, so the note gives both values signed.
std::string shownNoting(JobForm& form, const std::string& caption, double value,
                        bool withoutSign = false) {
    const std::string text = shown(withoutSign ? std::fabs(value) : value);
    const std::string taken = withoutSign && value < 0 ? "-" + text : text;
    if (toDouble(taken) != value) {
        form.rounded.push_back(caption + " " + shortestText(value) + " is shown and computed as " +
                               taken);
    }
    return text;
}

// Differences of depths typed with a few decimals are not exact in binary (0.3 - 0.2 is
// 0.09999999999999998); the minimum thickness is inclusive, so a layer of exactly 0.1 m
// must pass. 1e-9 m is far below the 0.01 m that the files keep.
constexpr double ThicknessToleranceM = 1e-9;

// The messages of the checks, in check order.
namespace msg {
constexpr const char* Frequency = "Frequency is wrong (500Hz < frequency < 3000Hz)";
constexpr const char* Inclination = "GMF inclination is wrong (0\u00b0 < inclination < 90\u00b0)";
constexpr const char* SingleDepth = "Max. depth is wrong (0.05m < depth < 500m)";
constexpr const char* Depth = "Max. depth is wrong (5m < depth < 500m)";
constexpr const char* PulseDuration = "Pulse duration is wrong (5ms < duration < 80ms)";
constexpr const char* PulseMoment = "Max. pulse moment is wrong (50A-ms < duration < 1.e6A-ms)";
constexpr const char* FirstBottom = "Bottom of the first layer is wrong (depth > 0.04m)";
constexpr const char* Resistivity = "Resistivity is wrong (0.1ohm-m < R < 1.e4ohm-m)";
constexpr const char* Thickness = "Thickness of conductive layers is wrong (thickness > 0.1m)";
// The window's layer counter keeps 1 to 6 rows; this guards callers that fill the form
// themselves.
constexpr const char* LayerCount = "Number of layers is wrong (1 <= layers <= 6)";
}  // namespace msg

bool within(double value, double low, double high) { return value >= low && value <= high; }

// Reads edit texts in check order; the first text that is not a number becomes the
// failure, exactly where the check that needs it runs.
class EditValues {
public:
    bool read(const std::string& text, double& value) {
        std::optional<double> v = editTextToFloat(text);
        if (!v) {
            failure_ = notAValidFloatMessage(text);
            return false;
        }
        value = *v;
        return true;
    }
    const std::string& failure() const { return failure_; }

private:
    std::string failure_;
};

}  // namespace

JobForm ShowJob(const KernelJob& job, bool singleDepthMode) {
    JobForm form;
    const ComputingParameters& c = job.computing;

    form.ELarmFreq = shownNoting(form, "Larmor frequency (Hz)", c[CP::LarmorFrequency]);
    form.EPulsDur = shownNoting(form, "Pulse duration (ms)", c[CP::PulseDuration]);
    form.EMaxPulse = shownNoting(form, "Max. pulse mom. (A-ms)", c[CP::MaxPulseMoment]);

    // The single-depth mode reaches the files only as the sign of the maximum depth.
    const double depth = c[CP::MaxDepth];
    form.SingleDepthMode = singleDepthMode || depth < 0;
    form.EMaxDepth = shownNoting(form, "Max. depth (m)", depth, true);

    // Stored negative for the northern hemisphere, entered without sign.
    const double inclination = c[CP::Inclination];
    form.RBNorth = !(inclination >= 0);
    form.EInclin = shownNoting(form, "Inclination of GMF (degr)", inclination, true);

    form.CBElP = c[CP::EllipticalPolarization] != 0;

    const double zoneCount = job.frequencyShift[0];
    const int zones = truncToInt(zoneCount);
    if (zones < 0 || zones > FrequencyShiftTable::MaxZones) {
        form.notices.push_back("The frequency-shift table holds " + shortestText(zoneCount) +
                               " zones (0 to 9 are possible); the frequency shift is off");
        form.frequencyShift = FrequencyShiftTable{};
        form.CBFreqShift = false;
    } else {
        form.frequencyShift = job.frequencyShift;
        form.CBFreqShift = zoneCount != 0;
    }

    const double layerCount = job.section[0];
    int layers = truncToInt(layerCount);
    if (layers < 1 || layers > RS::MaxLayers) {
        form.notices.push_back("The cross-section holds " + shortestText(layerCount) +
                               " layers (1 to 6 are possible); one layer is shown");
        layers = 1;
    }
    for (int k = 0; k < layers; ++k) {
        LayerRow row;
        row.From = k == 0 ? "0.0" : form.SGData.back().To;
        const std::string layer = "layer " + std::to_string(k + 1);
        row.To = shownNoting(form, layer + " To (m)", job.section[RS::bottomIndex(k)]);
        row.Resistivity =
            shownNoting(form, layer + " Resistivity (ohm-m)", job.section[RS::resistivityIndex(k)]);
        form.SGData.push_back(row);
    }

    form.transmitter = job.transmitter;
    form.receiver = job.receiver;
    return form;
}

void setLayerCount(JobForm& form, int count) {
    const std::size_t rows = static_cast<std::size_t>(std::clamp(count, 1, RS::MaxLayers));
    while (form.SGData.size() > rows) form.SGData.pop_back();
    while (form.SGData.size() < rows) {
        std::string from = form.SGData.empty() ? "0.0" : form.SGData.back().To;
        form.SGData.push_back({from, "0.0", "0.0"});
    }
}

void followFromColumn(JobForm& form) {
    for (std::size_t k = 1; k < form.SGData.size(); ++k) {
        form.SGData[k].From = form.SGData[k - 1].To;
    }
}

JobCheck ValidateJob(JobForm& form, KernelJob& job) {
    const std::size_t rows = form.SGData.size();
    if (rows < 1 || rows > static_cast<std::size_t>(RS::MaxLayers)) return {msg::LayerCount};

    EditValues edit;
    auto conversionFailure = [&] { return JobCheck{edit.failure()}; };

    double frequency = 0;
    if (!edit.read(form.ELarmFreq, frequency)) return conversionFailure();
    if (!within(frequency, 500, 3000)) return {msg::Frequency};

    double inclination = 0;
    if (!edit.read(form.EInclin, inclination)) return conversionFailure();
    if (!within(inclination, 0, 90)) return {msg::Inclination};

    double depth = 0;
    if (!edit.read(form.EMaxDepth, depth)) return conversionFailure();
    if (form.SingleDepthMode) {
        if (!within(depth, 0.05, 500)) return {msg::SingleDepth};
    } else {
        if (!within(depth, 5, 500)) return {msg::Depth};
    }

    double pulseDuration = 0;
    if (!edit.read(form.EPulsDur, pulseDuration)) return conversionFailure();
    if (!within(pulseDuration, 5, 80)) return {msg::PulseDuration};

    double maxPulseMoment = 0;
    if (!edit.read(form.EMaxPulse, maxPulseMoment)) return conversionFailure();
    if (!within(maxPulseMoment, 50, 1e6)) return {msg::PulseMoment};

    if (rows >= 3) {
        double firstBottom = 0;
        if (!edit.read(form.SGData[0].To, firstBottom)) return conversionFailure();
        if (firstBottom < 0.04) return {msg::FirstBottom};
    }

    for (std::size_t k = 0; k < rows; ++k) {
        double resistivity = 0;
        if (!edit.read(form.SGData[k].Resistivity, resistivity)) return conversionFailure();
        if (!within(resistivity, 0.1, 1e4)) return {msg::Resistivity};
        if (k + 1 < rows) {
            double nextBottom = 0, bottom = 0;
            if (!edit.read(form.SGData[k + 1].To, nextBottom)) return conversionFailure();
            if (!edit.read(form.SGData[k].To, bottom)) return conversionFailure();
            if (nextBottom - bottom < 0.1 - ThicknessToleranceM) return {msg::Thickness};
        }
    }

    // Only the four loop shapes exist; any other type read from a file counts as no loop.
    const int txType = truncToInt(form.transmitter[LoopSpec::Type]);
    if (txType < 1 || txType > 4) return {kSelectTxLoopMessage};
    if (!within(form.transmitter[LoopSpec::Size], kMinLoopSizeM, kMaxLoopSizeM)) return {kTxSizeMessage};
    if (!within(form.transmitter[LoopSpec::Turns], kMinTurns, kMaxTurns)) return {kTxTurnsMessage};

    // Gathering works on copies and commits only at the end, so that the one conversion it
    // may still meet (the bottom of a single layer) leaves everything unchanged.
    JobForm f = form;
    KernelJob j = job;

    f.receiver[LoopSpec::Type] = 0;  // the receiver is always the transmitter loop
    j.transmitter = f.transmitter;
    j.receiver = f.receiver;

    if (!f.CBFreqShift) f.frequencyShift = FrequencyShiftTable{};
    j.frequencyShift = f.frequencyShift;

    j.reservedB = ReservedBlockB{};
    j.reservedA = ReservedBlockA{};

    j.computing = ComputingParameters{};
    j.computing[CP::LarmorFrequency] = frequency;
    j.computing[CP::Inclination] = f.RBNorth ? -inclination : inclination;
    j.computing[CP::MaxDepth] = f.SingleDepthMode ? -depth : depth;
    j.computing[CP::PulseDuration] = pulseDuration;
    j.computing[CP::MaxPulseMoment] = maxPulseMoment;
    j.computing[CP::PulseHarmonics] = 0;
    j.computing[CP::EllipticalPolarization] = f.CBElP ? 1 : 0;

    // The last layer is the half-space under the deepest depth of the kernel: it reaches
    // at least 1.5 times the maximum depth.
    j.section = ResistivitySection{};
    j.section[0] = static_cast<double>(rows);
    double lastBottom = 0;
    if (!edit.read(f.SGData.back().To, lastBottom)) return conversionFailure();
    const double halfSpaceTop = 1.5 * std::fabs(depth);
    if (lastBottom < halfSpaceTop) f.SGData.back().To = shown(halfSpaceTop);
    for (std::size_t k = 0; k < rows; ++k) {
        double bottom = 0, resistivity = 0;
        if (!edit.read(f.SGData[k].To, bottom)) return conversionFailure();
        if (!edit.read(f.SGData[k].Resistivity, resistivity)) return conversionFailure();
        j.section[RS::bottomIndex(static_cast<int>(k))] = bottom;
        j.section[RS::resistivityIndex(static_cast<int>(k))] = resistivity;
    }

    form = std::move(f);
    job = std::move(j);
    return {};
}

}  // namespace mrs::kernel
