// The appraisal options shared by mrs invert and mrs invert-series: --appraise N,
// --seed S and --residuals, taken out of the argument list.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "commands.h"
#include "mrs/inversion/appraisal.h"

namespace mrs::cli {

struct AppraiseRequest {
    int runs = 0;                     // 0: no appraisal
    std::uint64_t seed = 1;
    bool residuals = false;           // resample the fit residuals instead of new noise
    inversion::AppraisalOptions options() const;
};

// Removes the appraisal options from args; a problem (a bad count or seed, an option without
// its value) is returned as the text for usageError.
std::optional<std::string> takeAppraiseOptions(Args& args, AppraiseRequest& request,
                                               bool allowSeed = true);

// The lines printed after the report: runs, depth of investigation and the band table.
void printAppraisal(std::ostream& out, const inversion::Appraisal& appraisal,
                    const std::string& path);

}  // namespace mrs::cli
