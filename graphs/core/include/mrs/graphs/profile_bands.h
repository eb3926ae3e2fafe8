// The uncertainty bands of the depth profiles: the appraisal file B_appraisal.txt beside a
// results file B.qov gives the water-content and T2* graphs a band between the 5 % and 95 %
// values of every layer and a line at the depth of investigation.
#pragma once

#include <string>

#include "mrs/appraisal_file.h"
#include "mrs/graphs/graph_model.h"
#include "mrs/results_file.h"

namespace mrs::graphs {

// B_appraisal.txt for B.qov (the results path without its last four characters).
std::string appraisalPathOfResults(const std::string& resultsPath);

// Sets the bands of the water-content and T2* kinds from the appraisal (the depth of
// investigation on both).
void setProfileBands(GraphModel& m, const AppraisalFile& appraisal);
void clearProfileBands(GraphModel& m);

// Reads the appraisal file beside the results, if there is one, and sets the bands when its
// layers are those of the results and, when the results have a manifest (B.qset), the
// manifest names it as the appraisal of their set (an appraisal of other results, or one
// whose switch was cut short, is not drawn); otherwise
// clears them. Returns a note when a file is there but is not used, else "".
std::string loadProfileBands(GraphModel& m, const std::string& resultsPath,
                             const ResultsFile& results);

}  // namespace mrs::graphs
