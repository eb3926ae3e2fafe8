#include "mrs/modelling/model_form.h"

#include <charconv>

#include "mrs/edit_number.h"
#include "mrs/modelling/model_settings.h"
#include "mrs/text_format.h"

namespace mrs::modelling {
namespace {

// Grid units per stored unit of each column: m, m, % of a fraction, ms of s, Hz, ms of s.
constexpr std::array<double, 6> kGridScale{1, 1, 100, 1000, 1, 1000};

}  // namespace

std::optional<WaterModel> modelFromGrid(const std::vector<GridRow>& rows, std::string* error) {
    WaterModel model;
    for (const GridRow& row : rows) {
        std::array<double, 6> v{};
        for (std::size_t c = 0; c < 6; ++c) {
            const std::optional<double> x = editTextToFloat(row[c]);
            if (!x) {
                if (error) *error = notAValidFloatMessage(row[c]);
                return std::nullopt;
            }
            v[c] = *x / kGridScale[c];
        }
        model.layers.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    return model;
}

std::vector<GridRow> gridFromModel(const WaterModel& model, const char* pattern) {
    std::vector<GridRow> rows;
    for (const WaterLayer& l : model.layers) {
        const std::array<double, 6> v{l.topM, l.bottomM, l.water, l.t2StarS, l.dfHz, l.t1S};
        GridRow row;
        for (std::size_t c = 0; c < 6; ++c) row[c] = formatFloat(v[c] * kGridScale[c], pattern);
        rows.push_back(row);
    }
    return rows;
}

double gridStep(int column) {
    switch (column) {
        case 1: case 2: return 0.25;
        case 3: case 5: return 0.1;
        case 4: case 6: return 10;
        default: return 0;
    }
}

std::optional<double> steppedCell(const std::string& text, int column, int direction,
                                  std::string* error) {
    const std::optional<double> x = editTextToFloat(text);
    if (!x) {
        if (error) *error = notAValidFloatMessage(text);
        return std::nullopt;
    }
    return *x + (direction < 0 ? -1 : 1) * gridStep(column);
}

std::optional<int> editTextToInt(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (body.front() == '+') {
        body.remove_prefix(1);  // from_chars takes a minus sign only
        if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

std::string notAValidIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

const char* modelLoopText(int loopType) {
    switch (loopType) {
        case 1: return "circular, diameter = ";
        case 2: return "square, side = ";
        case 3: return "eight, diameter = ";
        case 4: return "square eight, side = ";
        default: return "non-standard, size = ";
    }
}

std::vector<std::string> modelMatrixSummaryLines(const KernelMatrix& matrix) {
    std::vector<std::string> lines = matrixSummaryLines(matrix);
    // Line 4 names the antenna.
    lines[3] = std::string(modelLoopText(matrix.loopType)) + formatFloat(matrix.loopSizeM, "0.0") + " m";
    return lines;
}

bool loopsDiffer(const KernelMatrix* matrix, const ModelData* data) {
    const int matrixType = matrix ? matrix->loopType : 0;
    const int dataType = data ? data->loopType : 0;
    const auto asWritten = [](double sizeM) { return formatC("%5.1f", sizeM); };
    return matrixType != dataType ||
           asWritten(matrix ? matrix->loopSizeM : 0.0) != asWritten(data ? data->loopSizeM : 0.0);
}

ModelPreview previewModel(const KernelMatrix& matrix, const ModelFile& settings,
                          const ModelData* data) {
    ModelPreview p;
    ModelFile file = settings;
    if (data && data->records() > 0) {
        file.pulseCount = data->records();
        file.qmaxAms = data->qmaxAms();
        file.timing = timingFromHeader(data->header, data->f0Hz);
    } else {
        data = nullptr;
        file.pulseCount = limitPulseCount(file.pulseCount);
        file.qmaxAms = limitQmax(file.qmaxAms, matrix.qmaxAms());
    }
    validateTiming(file.timing, &p.notices);
    p.timing = file.timing;
    p.pulseCount = file.pulseCount;
    p.qmaxAms = file.qmaxAms;
    p.model = file.model;
    validateModel(p.model, matrix.maxDepthM(), &p.notices);
    p.header = headerFromTiming(p.timing, matrix.larmorHz);
    const int layers = static_cast<int>(p.model.layers.size());
    if (std::string problem = layerKernelProblem(p.pulseCount, layers); !problem.empty()) {
        p.error = problem;
        return p;
    }
    p.q = data ? data->q1 : pulseMoments(p.pulseCount, p.qmaxAms);
    const LayerKernel kernel = layerKernel(matrix, p.model, p.q);
    p.amplitudes = forwardModel(p.model, kernel, p.header, matrix.larmorHz);
    if (data) {
        p.compared = true;
        p.comparison = compareWithData(p.amplitudes, *data);
    }
    return p;
}

}  // namespace mrs::modelling
