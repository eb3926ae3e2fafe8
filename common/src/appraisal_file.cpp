#include "mrs/appraisal_file.h"

#include <cstdio>
#include <cstring>

#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs {
namespace {

constexpr const char* kDoiPrefix = "# depth of investigation: ";

void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

}  // namespace

const std::array<const char*, kAppraisalColumns>& appraisalColumnNames() {
    static const std::array<const char*, kAppraisalColumns> names = {
        "top_m",        "bottom_m",   "w_median",   "w_p05",      "w_p95",
        "t2_median",    "t2_p05",     "t2_p95",     "t1_median",  "t1_p05",
        "t1_p95",       "perm_median", "perm_p05",  "perm_p95",   "trans_median",
        "trans_p05",    "trans_p95",  "wcol_median", "wcol_p05",  "wcol_p95"};
    return names;
}

std::string formatAppraisalFile(const AppraisalFile& file) {
    std::string text = "#";
    for (const char* name : appraisalColumnNames()) {
        text += " ";
        text += name;
    }
    text += "\n";
    text += formatC("%s%.1f m\n", kDoiPrefix, file.depthOfInvestigationM);
    for (const AppraisalRow& r : file.rows) {
        text += formatC("%.2f %.2f %.3f %.3f %.3f %.1f %.1f %.1f %.1f %.1f %.1f", r.topM,
                        r.bottomM, r.wMedian, r.wP05, r.wP95, r.t2Median, r.t2P05, r.t2P95,
                        r.t1Median, r.t1P05, r.t1P95);
        text += formatC(" %e %e %e %e %e %e %.4f %.4f %.4f\n", r.permMedian, r.permP05,
                        r.permP95, r.transMedian, r.transP05, r.transP95, r.wcolMedian,
                        r.wcolP05, r.wcolP95);
    }
    return text;
}

std::optional<AppraisalFile> readAppraisalFile(const std::string& text, std::string* error,
                                               long maxRows) {
    TokenReader reader(text);
    std::string line;
    if (!reader.readLine(line) || line.empty() || line[0] != '#') {
        fail(error, "the first line is not the \"#\" line of the column names");
        return std::nullopt;
    }
    if (!reader.readLine(line) || line.rfind(kDoiPrefix, 0) != 0) {
        fail(error, "line 2 is not \"# depth of investigation: X m\"");
        return std::nullopt;
    }
    AppraisalFile file;
    TokenReader doi(line.substr(std::strlen(kDoiPrefix)));
    doi.nextDouble(file.depthOfInvestigationM);
    while (reader.readLine(line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (static_cast<long>(file.rows.size()) >= maxRows) {
            fail(error, formatC("more than %ld layer rows", maxRows));
            return std::nullopt;
        }
        TokenReader row(line);
        std::array<double, kAppraisalColumns> v{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!row.nextDouble(v[i])) {
                fail(error, formatC("layer row %zu has %zu of the %d values",
                                    file.rows.size() + 1, i, kAppraisalColumns));
                return std::nullopt;
            }
        }
        AppraisalRow r;
        double* fields[kAppraisalColumns] = {
            &r.topM,     &r.bottomM,  &r.wMedian,   &r.wP05,    &r.wP95,
            &r.t2Median, &r.t2P05,    &r.t2P95,     &r.t1Median, &r.t1P05,
            &r.t1P95,    &r.permMedian, &r.permP05, &r.permP95, &r.transMedian,
            &r.transP05, &r.transP95, &r.wcolMedian, &r.wcolP05, &r.wcolP95};
        for (std::size_t i = 0; i < v.size(); ++i) *fields[i] = v[i];
        file.rows.push_back(r);
    }
    return file;
}

}  // namespace mrs
