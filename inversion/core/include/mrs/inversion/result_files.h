// From an inversion to the values of its result files B.qov, B.qvi and B_TF.txt.
//
// The per-layer values of B.qov are corrected for the data: the kernel was computed at the
// Larmor frequency F of the matrix, the data were measured at f0, and the signal scales with
// the square of the frequency, so w is multiplied by c = (F / f0)^2; the signal decayed
// during the dead time td after the pulse, so the corrected water content is multiplied by
// v = exp(td / (T2* + 1)). Permeability follows the T1 relation k = Cp c w v T1^2.
#pragma once

#include <string>
#include <vector>

#include "mrs/file_io.h"
#include "mrs/inversion/inversion.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/results_file.h"
#include "mrs/results_writer.h"

namespace mrs::inversion {

// What the run knows beyond the sounding and the inversion.
struct ResultContext {
    std::string basePath;        // B
    std::string matrixPath;
    std::string soundingLine1;   // line 1 of B.inp
    std::string loopSizeLine;    // the line of B.inp examined for the loop size
    int dataLoopType = 1;
    bool bandPass = false;
    double bandHz = 10;
    double timeConstantMs = 15;
    double cp = 7e-9;            // permeability constant
};

ResultsFile resultsFileOf(const Sounding& sounding, const InversionResult& result,
                          const ResultContext& context);

InversionReport reportOf(const Sounding& sounding, const InversionResult& result,
                         const ResultContext& context);

// Writes B_TF.txt (when the table has more than one row), B.qov and B.qvi as one set: all
// are replaced or, when one cannot be written, none (the list names the reason).
std::vector<std::string> writeResultFiles(const Sounding& sounding, const InversionResult& result,
                                          const ResultContext& context);
// The same files added to a set that the caller writes with other files of its run.
void addResultFiles(const Sounding& sounding, const InversionResult& result,
                    const ResultContext& context, FileSet& set);

// The names of the result files of a base path.
std::string resultsPath(const std::string& basePath);    // B.qov
std::string reportPath(const std::string& basePath);     // B.qvi
std::string tradeOffPath(const std::string& basePath);   // B_TF.txt

}  // namespace mrs::inversion
