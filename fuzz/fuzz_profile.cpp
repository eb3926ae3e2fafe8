// "PROFILE.DAT" of a HYDRUS-1D project, rewritten with the water contents of a layered model
// as the write-back does (nothing is written).
#include "fuzz_support.h"
#include "mrs/hydconv/hydrus_rewrite.h"
#include "mrs/hydconv/layering.h"

using namespace mrs::hyd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const LayeredModel layers = [] {
        LayeredModel model;
        makeLayers(12, 30.0, model);
        for (int k = 0; k < model.count; ++k) model.water[static_cast<std::size_t>(k)] = 0.05 * k;
        return model;
    }();
    static const std::vector<Material> materials = {{0.05, 0.4, 0.02, 1.5, 10, 0.5},
                                                    {0.1, 0.45, 0.01, 1.3, 1, 0.5}};
    const std::string text(mrs::fuzz::inputText(data, size));
    std::string out, detail;
    for (double unitFactor : {100.0, 1.0}) {
        (void)rewriteProfileText(text, "PROFILE.DAT", layers, unitFactor, materials, out,
                                 &detail);
    }
    return 0;
}
