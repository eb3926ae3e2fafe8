// "Obs_Node.out" of a HYDRUS-1D run, read after the node table of "Nod_Inf.out": the input
// is Obs_Node.out, then (after a "~~~~~" line, optional) Nod_Inf.out.
#include "fuzz_support.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/layering.h"

using namespace mrs::hyd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> files =
        mrs::fuzz::splitFiles(mrs::fuzz::inputText(data, size));
    HydrusRun run;
    if (files.size() > 1) (void)readNodInf(std::string(files[1]), run);
    if (!readObsNode(std::string(files[0]), run).ok()) return 0;
    (void)observationLayerValues(run);
    return 0;
}
