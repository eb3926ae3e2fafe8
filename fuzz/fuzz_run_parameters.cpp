// The inversion parameter file ("qua_ipar.qin"): read as the program's start-up and as a
// run of the command-line tool, then limited and resolved as "Run" takes it.
#include "fuzz_support.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"

using namespace mrs::inversion;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string path =
        mrs::fuzz::writeScratchFile("qua_ipar.qin", mrs::fuzz::inputText(data, size));
    RunParameters loaded;
    std::string problem;
    (void)loadRunParameters(path, loaded, &problem);
    (void)formatRunParameters(loaded);
    if (std::optional<RunParameters> p = runParametersFromFile(path, &problem)) {
        (void)checkRunInputs(*p);
        for (ParameterSource source : {ParameterSource::File, ParameterSource::Dialog}) {
            RunParameters run = *p;
            (void)applyRunLimits(run, source);
            resolveAutomatic(run);
            (void)processingParameters(run);
            (void)formatRunParameters(run);
        }
    }
    return 0;
}
