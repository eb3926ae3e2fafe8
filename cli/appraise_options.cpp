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
    out << formatC("\nappraisal: %d of %d synthetic soundings inverted (%s, seed %llu) -> %s\n",
                   a.runsUsed, a.runs,
                   a.method == inversion::AppraisalMethod::ParametricBootstrap
                       ? "parametric bootstrap"
                       : "residual resampling",
                   static_cast<unsigned long long>(a.seed), path.c_str());
    out << formatC("depth of investigation: %.1f m\n", a.depthOfInvestigationM);
    out << "  depth (m)       w (%) median [5 %, 95 %]    T2* (ms) median [5 %, 95 %]   "
           "T1 (ms) median [5 %, 95 %]\n";
    for (const inversion::LayerAppraisal& l : a.layers) {
        out << formatC("  %5.1f .. %5.1f   %6.2f [%6.2f, %6.2f]    %6.1f [%6.1f, %6.1f]    "
                       "%6.1f [%6.1f, %6.1f]\n",
                       l.topM, l.bottomM, l.waterPercent.median, l.waterPercent.p05,
                       l.waterPercent.p95, l.t2StarMs.median, l.t2StarMs.p05, l.t2StarMs.p95,
                       l.t1Ms.median, l.t1Ms.p05, l.t1Ms.p95);
    }
    if (!a.layers.empty()) {
        const inversion::Band& c = a.layers.back().waterColumnM;
        out << formatC("  water column: %.3f m [%.3f, %.3f]\n", c.median, c.p05, c.p95);
    }
}

}  // namespace mrs::cli
