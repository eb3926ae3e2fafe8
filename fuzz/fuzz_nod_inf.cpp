// "Nod_Inf.out" of a HYDRUS-1D run: the water-content profile of every print time, then the
// layered models the converter builds from it and its Surfer table.
#include "fuzz_support.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/layering.h"

using namespace mrs::hyd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HydrusRun run;
    if (!readNodInf(std::string(mrs::fuzz::inputText(data, size)), run).ok()) return 0;
    LayeredModel model;
    if (makeLayers(kExportLayers, run.deepestDepthM(), model)) {
        for (int t = 0; t < run.printTimeCount() && t < 8; ++t) averageProfile(run, t, model);
        (void)layerContaining(model, run.deepestDepthM() / 2);
    }
    (void)observationLayerValues(run);
    (void)formatHydrusToSurfer(run);
    return 0;
}
