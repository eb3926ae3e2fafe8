// A QUARN sounding: the sounding file and its record files, scanned, read record by record
// and processed as "mrs process" does (filters, fits, and the files written beside the data).
//
// The input is a line of file extensions, then the files themselves after "~~~~~" lines:
// "inp 01 02 qin\n~~~~~\n<site.inp>~~~~~\n<site.01>~~~~~\n<site.02>~~~~~\n<site.qin>".
// File k is written as site.<extension k>; an extension "qin" is taken as the run's
// parameter file, "qbl" is the blacklist the processing reads.
#include <sstream>

#include "fuzz_support.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/record_file.h"

using namespace mrs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearScratch();
    const std::vector<std::string_view> files = fuzz::splitFiles(fuzz::inputText(data, size));
    std::istringstream names{std::string(files[0])};
    std::string qinPath;
    for (std::size_t k = 1; k < files.size(); ++k) {
        std::string extension;
        if (!(names >> extension)) break;
        extension = fuzz::safeName(extension);
        if (extension.empty() || extension.size() > 4) continue;
        const std::string path = fuzz::writeScratchFile("site." + extension, files[k]);
        if (extension == "qin") qinPath = path;
    }
    const std::string soundingPath = fuzz::scratchFolder() + "/site.inp";
    const DataSetPaths paths = dataSetPaths(soundingPath);

    inversion::RunParameters parameters;
    std::string problem;
    if (!qinPath.empty()) {
        if (auto loaded = inversion::runParametersFromFile(qinPath, &problem)) parameters = *loaded;
    }
    (void)inversion::applyRunLimits(parameters, inversion::ParameterSource::File);
    inversion::resolveAutomatic(parameters);

    (void)currentCalibrated(paths);
    std::string examined;
    (void)readLoopSize(paths, &examined);
    const DataSetScan scan = scanDataSet(paths);
    if (scan.count < 1) return 0;
    if (scan.format == RawFormat::Legacy) (void)readLegacyTable(paths, scan.count);

    const float dt = sampleIntervalMs(scan.f0);
    const int W = inversion::windowSamples(parameters.windowMs, scan.header, dt);
    const int capacity = sampleCapacity(scan.header, W);
    if (capacity > 0) {
        // Every record as the reader gives it, in the scanned variant.
        RecordReadContext context{capacity, dt, scan.currentCalibrated};
        RecordHeader header = scan.header;
        for (int n = 1; n <= kMaxRecordNumber; ++n) {
            RawRecord record;
            (void)readRecord(paths.basePath, scan.format, n, context, header, record, &problem);
        }
    }
    if (scan.count < 4) return 0;  // "Not enough data for inversion"
    (void)inversion::processDataSet(paths, scan, inversion::processingParameters(parameters), W);
    return 0;
}
