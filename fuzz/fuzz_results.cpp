// The results of an inversion: the results file B.qov, its stacked signals B.qid and one
// record's signal file B.f1, as files after "~~~~~" lines in that order (missing ones are
// not written). Read by the shared readers and loaded into the graph kinds.
#include "fuzz_support.h"
#include "mrs/graphs/graph_model.h"
#include "mrs/graphs/loaders.h"
#include "mrs/results_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrs::fuzz::clearScratch();
    const std::vector<std::string_view> files =
        mrs::fuzz::splitFiles(mrs::fuzz::inputText(data, size));
    const std::string results(files[0]);

    std::string error;
    std::optional<mrs::ResultsFile> read = mrs::readResultsFile(results, &error);
    if (read && files.size() > 1) {
        const std::string stacked(files[1]);
        if (auto signals = mrs::readStackedSignals(stacked, read->recordCount, &error, 4096)) {
            if (signals->rowsRead() > 0 && signals->recordCount > 0) {
                (void)signals->value(signals->rowsRead() - 1, signals->recordCount - 1);
            }
        }
    }

    const std::string qov = mrs::fuzz::writeScratchFile("site.qov", files[0]);
    if (files.size() > 1) mrs::fuzz::writeScratchFile("site.qid", files[1]);
    // The graphs of the default configuration (six windows), as the program starts.
    static const mrs::graphs::GraphModel configured = [] {
        mrs::graphs::GraphModel m;
        mrs::graphs::applyDefaultConfiguration(m, 1280, 1024);
        return m;
    }();
    mrs::graphs::GraphModel model = configured;
    (void)mrs::graphs::loadResults(model, qov);
    if (files.size() > 2) {
        const std::string f1 = mrs::fuzz::writeScratchFile("site.f1", files[2]);
        (void)mrs::graphs::loadSignals(model, f1);
    }
    return 0;
}
