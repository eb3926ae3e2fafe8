// The water-content model file (".mod") in both layouts, read from text and from a file,
// then held to the limits of the modelling and written back.
#include "fuzz_support.h"
#include "mrs/model_file.h"
#include "mrs/modelling/model_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::string_view text = mrs::fuzz::inputText(data, size);
    std::string error;
    std::optional<mrs::ModelFile> file = mrs::parseModelFile(std::string(text), &error);
    const std::string path = mrs::fuzz::writeScratchFile("model.mod", text);
    (void)mrs::readModelFile(path, &error);
    if (!file) return 0;

    (void)mrs::modelFileProblem(*file);
    (void)mrs::formatModelFile(*file);
    (void)mrs::formatConverterModelFile(*file);
    (void)mrs::formatClassicConverterModelFile(*file);
    std::vector<std::string> notices;
    mrs::WaterModel model = file->model;
    mrs::modelling::validateModel(model, 100.0, &notices);
    mrs::SoundingTiming timing = file->timing;
    mrs::modelling::validateTiming(timing, &notices);
    (void)mrs::modelling::headerFromTiming(timing, 2000.0);
    (void)mrs::modelling::timingFromHeader(file->header, 2000.0);
    const int n = mrs::modelling::limitPulseCount(file->pulseCount);
    (void)mrs::modelling::pulseMoments(n, mrs::modelling::limitQmax(file->qmaxAms, 20000.0));
    mrs::NoiseOptions noise = file->noiseOptions;
    mrs::modelling::acceptNoiseOptions(noise, 2000.0);
    return 0;
}
