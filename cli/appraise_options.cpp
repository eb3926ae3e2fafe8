#include "appraise_options.h"

#include <ostream>

#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::cli {
namespace {

// Largest number of synthetic soundings of one appraisal.
constexpr long kMaxRuns = 100000;

bool wholeNumber(const std::string& text, double low, double high, double& value) {
    if (!isNumber(text)) return false;
    value = toDouble(text);
    return value >= low && value <= high && value == static_cast<double>(toLong(text));
}

}  // namespace

inversion::AppraisalOptions AppraiseRequest::options() const {
    inversion::AppraisalOptions o;
    o.runs = runs;
    o.seed = seed;
    o.method = residuals ? inversion::AppraisalMethod::ResidualResampling
                         : inversion::AppraisalMethod::ParametricBootstrap;
    return o;
}

std::optional<std::string> takeAppraiseOptions(Args& args, AppraiseRequest& request,
                                               bool allowSeed) {
    Args rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        double value = 0;
        if (a == "--appraise") {
            if (i + 1 >= args.size() || !wholeNumber(args[i + 1], 0, kMaxRuns, value)) {
                return formatC("--appraise expects a whole number of runs from 0 to %ld",
                               kMaxRuns);
            }
            request.runs = static_cast<int>(value);
            ++i;
        } else if (a == "--seed" && allowSeed) {
            if (i + 1 >= args.size() || !wholeNumber(args[i + 1], 0, 4294967295.0, value)) {
                return std::string("--seed expects a whole number from 0 to 4294967295");
            }
            request.seed = static_cast<std::uint64_t>(value);
            ++i;
        } else if (a == "--residuals") {
            request.residuals = true;
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return std::nullopt;
}

void printAppraisal(std::ostream& out, const inversion::Appraisal& a, const std::string& path) {
    out << "\n";
    for (const std::string& line : inversion::appraisalTableLines(a)) out << line << "\n";
    out << "appraisal file: " << path << "\n";
}

}  // namespace mrs::cli
