// "Fit.in" of a HYDRUS-1D project: the lines up to its data block, with the observation
// count set, and the rewritten text with a small series of observations.
#include "fuzz_support.h"
#include "mrs/hydconv/hydrus_rewrite.h"

using namespace mrs::hyd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FitSeries series;
    series.times = {0, 1.5, 3};
    series.values = {{0.1, 0.2, 0.3}, {0.25, 0.2, 0.15}};
    FitTemplate fit;
    std::string detail;
    if (prepareFit(std::string(mrs::fuzz::inputText(data, size)), series,
                   fit, &detail) == 0) {
        (void)formatFit(fit, series);
    }
    return 0;
}
