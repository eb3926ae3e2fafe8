// The index file (".bhm") of an export tree and the results files it names: the input is
// the index, then (after "~~~~~" lines) results files. The tree R/Time_t/ is laid out for
// the first entries of the index, each holding one of the given results files under the
// name the entry gives, then the series is loaded in both layouts and compared with a
// small HYDRUS run.
#include "fuzz_support.h"
#include "mrs/hydconv/result_series.h"
#include "mrs/text_reader.h"

using namespace mrs::hyd;

namespace {

// Five nodes down to 4 m, two print times, one observation node.
HydrusRun smallRun() {
    HydrusRun run;
    run.lengthUnit = "cm";
    run.unitFactor = 100;
    run.nodeCount = 5;
    run.nodeDepth = {0, -100, -200, -300, -400};
    run.printTimes = {0, 1};
    run.thetaByTime = {{0.1, 0.2, 0.3, 0.3, 0.3}, {0.2, 0.25, 0.3, 0.3, 0.3}};
    run.observationNodes = {3};
    run.observationDepth = {-200};
    run.observationTimes = {0, 0.5, 1};
    run.observationTheta = {{0.3, 0.3, 0.3}};
    return run;
}

constexpr int kTreeEntries = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const HydrusRun run = smallRun();
    mrs::fuzz::clearScratch();
    const std::vector<std::string_view> files =
        mrs::fuzz::splitFiles(mrs::fuzz::inputText(data, size));
    const std::string index = mrs::fuzz::writeScratchFile("series.bhm", files[0]);

    // The tree of the first entries: entry t names a model file; its results file (the name
    // with ".qov" for its last four characters) goes into Time_t.
    mrs::TokenReader entries{std::string(files[0])};
    std::string line;
    entries.readLine(line);
    for (int t = 1; t <= kTreeEntries; ++t) {
        std::string number, time, name;
        if (!entries.next(number) || !entries.next(time) || !entries.next(name)) break;
        const std::string folder = "series/Time_" + std::to_string(t);
        if (files.size() < 2 || !refuseModelFileName(name).empty() ||
            mrs::fuzz::safeName(name) != name) {
            mrs::fuzz::writeScratchFile(folder + "/.keep", "");
            continue;
        }
        const std::string_view results = files[1 + static_cast<std::size_t>(t - 1) % (files.size() - 1)];
        mrs::fuzz::writeScratchFile(folder + "/" + name.substr(0, name.size() - 4) + ".qov",
                                    results);
    }
    mrs::fuzz::writeScratchFile("series/.keep", "");

    for (ModelVersion version : {ModelVersion::V66, ModelVersion::V12}) {
        ResultSeries series;
        if (!loadResults(index, run, version, series).ok()) continue;
        const Comparison comparison = compareWithHydrus(run, series, 0.5, 3.0);
        (void)formatBrevantToSurfer(series);
        (void)formatDifferenceToSurfer(run, comparison);
        (void)formatVolumeToGrapher(series, comparison);
    }
    return 0;
}
