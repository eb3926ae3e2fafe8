// "SELECTOR.IN" of a HYDRUS-1D project: units, soil materials and the initial-condition flag.
#include "fuzz_support.h"
#include "mrs/hydconv/hydrus_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::hyd::HydrusRun run;
    if (mrs::hyd::readSelector(std::string(mrs::fuzz::inputText(data, size)), run).ok()) {
        (void)mrs::hyd::lengthUnitFactor(run.lengthUnit);
    }
    return 0;
}
