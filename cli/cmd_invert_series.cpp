// mrs invert-series INDEX.bhm MATRIX.mrm [PARAMS.qin] [--jobs N]: inverts the sounding of every
// time step of an export tree (R/Time_t/<model name>.inp, R = the index path without its
// extension), as a user would run mrsinv on one time step after the other. The inversions are
// independent, so they run on worker threads; each writes its result files beside its data.
// With --appraise N every inversion is appraised as mrs invert does (B_appraisal.txt beside
// its results), the cores shared among the workers.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>
#include <unistd.h>

#include "appraise_options.h"
#include "commands.h"
#include "mrs/hydconv/hydrus_export.h"
#include "mrs/hydconv/result_series.h"
#include "mrs/inversion/run_driver.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"
#include "terminal_progress.h"

namespace mrs::cli {
namespace {

struct Step {
    int number = 0;
    std::string dataPath;
};

// The time steps of an index file; empty and *problem set when it cannot be used.
std::vector<Step> indexSteps(const std::string& indexPath, std::string& problem) {
    std::optional<std::string> text = readWholeFile(indexPath, &problem);
    if (!text) {
        problem = "Could not Open File: " + indexPath;
        return {};
    }
    TokenReader reader(*text);
    std::string line;
    reader.readLine(line);
    std::string head[8];
    splitTokens(line, head, 8);
    const long count = toLong(head[7]);
    if (count > hyd::kMaxResultTimes) {
        problem = "Number of Brevant files must be <= " + std::to_string(hyd::kMaxResultTimes);
        return {};
    }
    if (count < 1) {
        problem = indexPath + " lists no time steps";
        return {};
    }
    const std::string root = hyd::exportRoot(indexPath);
    std::vector<Step> steps;
    for (int t = 1; t <= count; ++t) {
        std::string number, time, name;
        if (!reader.next(number) || !reader.next(time) || !reader.next(name)) {
            problem = indexPath + ": the index file ends before entry " + std::to_string(t);
            return {};
        }
        if (std::string refused = hyd::refuseModelFileName(name); !refused.empty()) {
            problem = refused;
            return {};
        }
        // The sounding file is named like the model file, "mod" replaced by "inp".
        steps.push_back({t, root + "/Time_" + std::to_string(t) + "/" +
                                *replaceLastThree(name, "inp")});
    }
    return steps;
}

}  // namespace

int cmdInvertSeries(const Args& givenArgs, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("invert-series");
    Args args = givenArgs;
    AppraiseRequest appraise;
    if (std::optional<std::string> bad = takeAppraiseOptions(args, appraise)) {
        return usageError(self, err, *bad);
    }
    std::vector<std::string> positional;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--jobs") {
            if (i + 1 >= args.size() || toLong(args[i + 1]) < 1) {
                return usageError(self, err, "--jobs expects a number of at least 1");
            }
            jobs = static_cast<int>(std::min(toLong(args[++i]), 256L));
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError(self, err, "unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() < 2 || positional.size() > 3) {
        return usageError(self, err,
                          "expects an index file, a matrix file and optionally a parameter file");
    }
    inversion::RunParameters parameters;
    std::string problem;
    if (positional.size() == 3) {
        std::optional<inversion::RunParameters> loaded =
            inversion::runParametersFromFile(positional[2], &problem);
        if (!loaded) {
            err << "mrs invert-series: " << problem << "\n";
            return 2;
        }
        parameters = *loaded;
    }
    parameters.matrixPath = positional[1];
    // The tree stays as it is while the series is inverted: an export swapping it meanwhile
    // would leave steps half removed. Inversions of one series may run side by side.
    bool busy = false;
    const std::optional<FileLock> treeLock = hyd::holdExportTree(positional[0], problem, &busy);
    if (busy) {
        err << "mrs invert-series: " << problem << "; nothing was inverted (run it again once the export has ended)\n";
        return 2;
    }
    const std::vector<Step> steps = indexSteps(positional[0], problem);
    if (steps.empty()) {
        err << "mrs invert-series: " << problem << "\n";
        return 2;
    }

    TerminalProgress bars(err, "mrs invert-series", {"Inversions"});
    bars.setMaximum(0, static_cast<int>(steps.size()));
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    int done = 0;
    std::vector<std::string> failures(steps.size());
    const int workerCount = std::min<int>(jobs, static_cast<int>(steps.size()));
    inversion::AppraisalOptions appraisal = appraise.options();
    appraisal.threads = std::max(
        1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) / workerCount);
    auto invert = [&](std::size_t s) {
        const Step& step = steps[s];
        inversion::RunParameters p = parameters;
        p.dataPath = step.dataPath;
        std::string failure;
        const std::filesystem::path folder = std::filesystem::path(step.dataPath).parent_path();
        std::error_code ec;
        if (std::filesystem::is_symlink(folder, ec)) {
            // The results go into the tree only, never through a link out of it.
            failure = folder.string() + " is a symbolic link; the results are not written through it";
        } else if (std::optional<inversion::InputProblem> input = inversion::checkRunInputs(p)) {
            failure = "Could not open file " + input->path + " (" + input->reason + ")";
        } else {
            inversion::RunReport report;
            inversion::RunAppraisal a;
            const inversion::ErrorCode code = inversion::runAppraisedInversion(
                p, appraisal, &report, &a, {}, {}, {false, true});
            if (code != inversion::ErrorCode::None) {
                failure = inversion::errorMessage(code);
                if (!report.detail.empty()) failure += "(" + report.detail + ")";  // the message ends in a blank
            } else if (!report.fileErrors.empty()) {
                failure = fileErrorLine(report.fileErrors);
            } else if (a.outcome.errorCode != 0) {
                failure = "appraisal: " + a.outcome.detail;
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        failures[s] = failure;
        bars.setPosition(0, ++done);
    };
    {
        std::vector<std::jthread> workers;
        for (int w = 0; w < workerCount; ++w) {
            workers.emplace_back([&] {
                for (std::size_t s = next++; s < steps.size(); s = next++) invert(s);
            });
        }
    }

    int failed = 0;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (failures[s].empty()) continue;
        ++failed;
        err << formatC("mrs invert-series: Time_%d: ", steps[s].number) << failures[s] << "\n";
    }
    out << formatC("%d of %d soundings inverted", static_cast<int>(steps.size()) - failed,
                   static_cast<int>(steps.size()));
    out << (failed ? formatC(", %d failed\n", failed) : std::string("\n"));
    return failed ? 1 : 0;
}

}  // namespace mrs::cli
