#include "mrs/kernel/frequency_shift.h"

#include <algorithm>
#include <cmath>

#include "mrs/edit_number.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::kernel {

std::array<double, kGridNodes> OffResonance(const std::array<double, kShiftTableSize>& table,
                                            double larmorHz,
                                            const std::array<double, kGridNodes>& q) {
    std::array<double, kGridNodes> dw{};
    int n = std::clamp(truncToInt(table[0]), 0, kMaxShiftZones);
    if (n == 0) return dw;
    std::array<double, kMaxShiftZones + 1> Q{}, W{};
    for (int k = 0; k <= n; ++k) {
        Q[static_cast<std::size_t>(k)] = table[static_cast<std::size_t>(1 + 2 * k)];
        W[static_cast<std::size_t>(k)] =
            2.0 * kPi * (table[static_cast<std::size_t>(2 + 2 * k)] - larmorHz);
    }
    const double qmax = q[kGridNodes - 1];
    if (qmax < Q[static_cast<std::size_t>(n)]) Q[static_cast<std::size_t>(n)] = qmax;
    for (int j = 0; j < kGridNodes; ++j) {
        double qj = q[static_cast<std::size_t>(j)];
        int c = n - 1;
        for (int k = 0; k < n; ++k) {
            if (qj <= Q[static_cast<std::size_t>(k + 1)]) {
                c = k;
                break;
            }
        }
        std::size_t uc = static_cast<std::size_t>(c);
        double span = Q[uc + 1] - Q[uc];
        dw[static_cast<std::size_t>(j)] =
            span != 0.0 ? W[uc] + (qj - Q[uc]) * (W[uc + 1] - W[uc]) / span : W[uc];
    }
    return dw;
}

std::optional<std::string> sortShiftRows(std::vector<ShiftRow>& rows) {
    std::vector<double> key(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const std::string* cell : {&rows[i].pulseMoment, &rows[i].frequency}) {
            if (!editTextToFloat(*cell)) return notAValidFloatMessage(*cell);
        }
        key[i] = *editTextToFloat(rows[i].pulseMoment);
    }
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            if (key[i] <= key[i + 1]) continue;
            ShiftRow down = rows[i];
            down.pulseMoment = formatFloat(*editTextToFloat(down.pulseMoment), "0.0");
            down.frequency = formatFloat(*editTextToFloat(down.frequency), "0.0");
            rows[i] = rows[i + 1];
            rows[i + 1] = down;
            std::swap(key[i], key[i + 1]);
            exchanged = true;
        }
    }
    return std::nullopt;
}

}  // namespace mrs::kernel
