// mrs process DATA.inp [PARAMS.qin]: reads a QUARN sounding, filters and fits every record
// and writes the blacklist B.qbl, the signal files B.f<k> and the stacked signals B.qid.
#include <algorithm>
#include <ostream>

#include "commands.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/record_file.h"
#include "mrs/text_format.h"

namespace mrs::cli {
namespace {

const char* formatName(RawFormat format) {
    switch (format) {
        case RawFormat::Dotted: return "Dotted";
        case RawFormat::Legacy: return "Legacy";
        case RawFormat::DotZero: return "DotZero";
    }
    return "?";
}

}  // namespace

int cmdProcess(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("process");
    if (args.empty() || args.size() > 2) {
        return usageError(self, err, "expects a data file and optionally a parameter file");
    }
    const std::string& dataPath = args[0];
    if (std::optional<inversion::InputProblem> input = inversion::checkDataPath(dataPath)) {
        err << "mrs process: could not open " << input->reason << "\n";
        return 2;
    }
    std::string problem;

    // Parameters of the given file, or the defaults of a first start.
    inversion::RunParameters parameters;
    if (args.size() == 2) {
        std::optional<inversion::RunParameters> loaded =
            inversion::runParametersFromFile(args[1], &problem);
        if (!loaded) {
            err << "mrs process: " << problem << "\n";
            return 2;
        }
        parameters = *loaded;
    }
    // The file's values as "Run" in the dialog would take them, each change on a line.
    for (const std::string& line :
         inversion::applyRunLimits(parameters, inversion::ParameterSource::File)) {
        err << "mrs process: " << line << "\n";
    }
    inversion::resolveAutomatic(parameters);
    const inversion::ProcessingParameters processing = inversion::processingParameters(parameters);

    const DataSetPaths paths = dataSetPaths(dataPath);
    const DataSetScan scan = scanDataSet(paths);
    if (scan.count < 4) {
        for (const std::string& s : scan.skipped) err << "mrs process: " << s << "\n";
        err << "mrs process: " << inversion::errorMessage(inversion::ErrorCode::NotEnoughData) << "("
            << tooFewRecordsDetail(scan, paths.basePath) << ")\n";
        return 2;
    }
    for (const std::string& note : recordScanNotes(scan, paths.basePath)) err << "mrs process: " << note << "\n";

    const int W = inversion::windowSamples(parameters.windowMs, scan.header,
                                           sampleIntervalMs(scan.f0));
    inversion::ProcessingOutcome outcome = inversion::processDataSet(paths, scan, processing, W);
    for (const std::string& w : outcome.warnings) err << "mrs process: " << w << "\n";
    if (!outcome.error.empty()) {
        err << "mrs process: " << outcome.error << "\n";
        return 1;
    }

    const inversion::Sounding& s = outcome.sounding;
    out << formatC("%s records: %d found, %d in use; f0 = %.2f Hz, dt = %.4f ms, W = %d samples, ",
                   formatName(scan.format), scan.count, s.count, s.f0,
                   static_cast<double>(s.dtMs), s.windowSamples);
    out << (processing.filter > 0 ? formatC("band-pass %.2f Hz", processing.filter)
                                  : formatC("RC filter %.2f ms", -processing.filter));
    if (processing.notchOn) {
        out << formatC(", notch %.0f Hz x %d", processing.notchFrequencyHz,
                       processing.notchPasses);
    }
    out << "\n";
    out << "   N   q1(A-ms)     e0(nV)  T2*(ms)   freq(Hz)  phase(deg)  noise(nV)  blacklisted\n";
    std::vector<const inversion::RecordFit*> order;
    for (const auto& r : s.records) order.push_back(&r);
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->readIndex < b->readIndex; });
    for (const auto* r : order) {
        out << formatC("%4d %10.2f %10.2f %8.1f %10.2f %11.2f %10.2f  %s\n", r->recordNumber,
                       r->q1Read, r->e0, r->t2StarMs, r->frequencyHz, r->phaseDeg, r->noiseNv,
                       r->blacklisted ? "yes" : "no");
    }
    if (!outcome.fileErrors.empty()) err << "mrs process: " << fileErrorLine(outcome.fileErrors) << "\n";
    return outcome.fileErrors.empty() ? 0 : 1;
}

}  // namespace mrs::cli
