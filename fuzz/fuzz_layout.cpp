// The graph configuration file (".kvg"): read into a layout and written back, then loaded
// into the graph model as "load configuration" does (read, applied to the windows).
#include "fuzz_support.h"
#include "mrs/graphs/graph_model.h"
#include "mrs/graphs/layout_file.h"

using namespace mrs::graphs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string_view text = mrs::fuzz::inputText(data, size);
    GraphLayout layout;
    std::string error;
    if (readLayoutFile(layout, std::string(text), &error)) (void)writeLayoutFile(layout);

    GraphModel model;
    const std::string path = mrs::fuzz::writeScratchFile("qua_invg.kvg", text);
    if (loadLayout(model, path).status == LayoutLoad::Status::Applied) {
        (void)writeLayoutFile(model.layout);
    }
    return 0;
}
