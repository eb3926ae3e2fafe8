// The converter settings ("Brv_HYD_conv.cnf"): parsed from text, loaded from the start
// folder and written back.
#include "fuzz_support.h"
#include "mrs/hydconv/converter_settings.h"

using namespace mrs::hyd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string_view text = mrs::fuzz::inputText(data, size);
    const ConverterSettings parsed = parseConverterSettings(std::string(text));
    (void)parsed.positionsUnset();
    (void)formatConverterSettings(parsed);
    const std::string path = mrs::fuzz::writeScratchFile(kConverterSettingsName, text);
    bool existed = false;
    const ConverterSettings loaded = loadConverterSettings(path, &existed);
    std::string error;
    (void)saveConverterSettings(path, loaded, &error);
    return 0;
}
