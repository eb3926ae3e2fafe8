// The modelling parameter file ("qua_ipar.qim"): the three paths last used.
#include "fuzz_support.h"
#include "mrs/modelling/model_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string path =
        mrs::fuzz::writeScratchFile("qua_ipar.qim", mrs::fuzz::inputText(data, size));
    mrs::modelling::ModelPaths paths;
    if (mrs::modelling::loadModelPaths(path, paths)) {
        std::string error;
        (void)mrs::modelling::saveModelPaths(mrs::fuzz::scratchFolder() + "/again.qim", paths,
                                             &error);
    }
    return 0;
}
