// mrs hydrus: the operations of the HYDRUS converter without windows.
//   to-mrs     PROJECT_DIR MATRIX.mrm INDEX.bhm [--version 6.6|12] [--noise NV] [--seed N]
//              [--yes]
//   compare    PROJECT_DIR INDEX.bhm [--ztop M --zbot M] [--version 6.6|12]
//   to-hydrus  PROJECT_DIR (--from-hydrus | --from-model | --from-results INDEX.bhm) FIT.in
//              [--version 6.6|12] [--yes]
#include <cmath>
#include <ostream>
#include <unistd.h>

#include "commands.h"
#include "mrs/hydconv/hydrus_export.h"
#include "mrs/hydconv/hydrus_rewrite.h"
#include "mrs/hydconv/hydrus_run.h"
#include "mrs/hydconv/result_series.h"
#include "mrs/file_io.h"
#include "mrs/kernel_matrix.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"
#include "terminal_progress.h"

namespace mrs::cli {
namespace {

using namespace mrs::hyd;

constexpr const char* kPrefix = "mrs hydrus: ";

// The windows of the converter, one line each on the error stream.
int report(const Outcome& outcome, std::ostream& err) {
    if (outcome.ok()) return 0;
    err << kPrefix;
    if (outcome.code == 1) err << "Could not Open File: " << outcome.message;
    if (outcome.code == 2) err << (outcome.warning ? "Warning: " : "Error: ") << outcome.message;
    if (!outcome.detail.empty()) err << " (" << outcome.detail << ")";
    err << "\n";
    return 2;
}

struct Options {
    std::vector<std::string> positional;
    ModelVersion version = ModelVersion::V66;
    double ztopM = 0;
    double zbotM = HUGE_VAL;  // below every profile: the whole profile
    double noiseNv = 0;
    bool seedGiven = false;
    double seed = 0;
    bool yes = false;         // confirms the clean-up of an export tree or a project rewrite
    std::string source;       // --from-hydrus, --from-model, --from-results
    std::string resultsIndex;
    std::string problem;
};

bool takeNumber(const Args& args, std::size_t& i, double& value, std::string& problem) {
    if (i + 1 >= args.size() || !isNumber(args[i + 1])) {
        problem = args[i] + " expects a number";
        return false;
    }
    value = toDouble(args[++i]);
    return true;
}

Options parseOptions(const Args& args) {
    Options o;
    for (std::size_t i = 0; i < args.size() && o.problem.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--version") {
            if (i + 1 < args.size() && (args[i + 1] == "6.6" || args[i + 1] == "12" ||
                                        args[i + 1] == "12.x" || args[i + 1] == "12.0")) {
                o.version = args[++i] == "6.6" ? ModelVersion::V66 : ModelVersion::V12;
            } else {
                o.problem = "--version expects 6.6 or 12";
            }
        } else if (a == "--ztop") {
            takeNumber(args, i, o.ztopM, o.problem);
        } else if (a == "--zbot") {
            takeNumber(args, i, o.zbotM, o.problem);
        } else if (a == "--noise") {
            takeNumber(args, i, o.noiseNv, o.problem);
            if (o.problem.empty() && o.noiseNv < 0) o.problem = "--noise expects an amplitude >= 0";
        } else if (a == "--seed") {
            o.seedGiven = takeNumber(args, i, o.seed, o.problem);
        } else if (a == "--yes") {
            o.yes = true;
        } else if (a == "--from-hydrus" || a == "--from-model") {
            o.source = a;
        } else if (a == "--from-results") {
            o.source = a;
            if (i + 1 < args.size()) {
                o.resultsIndex = args[++i];
            } else {
                o.problem = "--from-results expects an index file";
            }
        } else if (a.rfind("--", 0) == 0) {
            o.problem = "unknown option " + a;
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

// The load of the converter. The commands that export tables for Surfer (to-mrs, compare)
// also write HYDRUS_to_Surfer.dat beside the project folder; to-hydrus, which writes into the
// project, does not need that folder.
enum class SurferTable { Write, Skip };
int loadProject(const std::string& folder, HydrusRun& run, std::ostream& out, std::ostream& err,
                SurferTable surfer) {
    Outcome outcome = loadHydrusProject(folder, run);
    if (!outcome.ok()) return report(outcome, err);
    out << formatC("HYDRUS: %d observation nodes, %d print times, %d nodes (%s, %s)\n",
                   run.observationNodeCount(), run.printTimeCount(), run.nodeCount,
                   run.lengthUnit.c_str(), run.timeUnit.c_str());
    for (const std::string& w : run.warnings) err << kPrefix << "Warning: " << w << "\n";
    if (surfer == SurferTable::Skip) return 0;
    outcome = writeHydrusToSurfer(run, folder);
    if (!outcome.ok()) return report(outcome, err);
    return 0;
}

// Rewrites the files of the user's HYDRUS project only when --yes confirms it; without it
// the command says what it would rewrite and exits 2 (a batch tool asks no questions). The
// first original of every file stays in NAME.bak: a later rewrite leaves an existing one.
int confirmAndApply(const WriteBackPlan& plan, const Options& o, std::ostream& out,
                    std::ostream& err) {
    auto kept = [](const std::string& path) {
        const std::string backup = backupPath(path);
        return fileExists(backup) ? "the original kept in " + backup + " from an earlier rewrite"
                                  : "the previous version kept as " + backup;
    };
    if (!o.yes) {
        for (const FileRewrite& file : plan.files) {
            err << kPrefix << "would rewrite " << file.path << " (" << kept(file.path) << ")\n";
        }
        err << kPrefix << "not confirmed; give --yes to rewrite the files of the HYDRUS project\n";
        return 2;
    }
    std::vector<std::string> said;
    for (const FileRewrite& file : plan.files) said.push_back(kept(file.path));
    if (int code = report(applyWriteBack(plan), err)) return code;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        out << plan.files[i].path << ": rewritten (" << said[i] << ")\n";
    }
    if (plan.fitNotWritten.empty()) {
        out << formatC("%d observations written", plan.observations);
        if (plan.keptObservations > 0) {
            out << formatC(", %d observations of Fit.in kept", plan.keptObservations);
        }
        out << "\n";
    }
    for (const std::string& note : writeBackNotes(plan)) err << kPrefix << "Warning: " << note << "\n";
    return 0;
}

int toMrs(const Command& self, const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 3) {
        return usageError(self, err, "to-mrs expects PROJECT_DIR, MATRIX.mrm and INDEX.bhm");
    }
    HydrusRun run;
    if (int code = loadProject(o.positional[0], run, out, err, SurferTable::Write)) return code;
    std::string problem;
    std::optional<KernelMatrix> matrix = readKernelMatrix(o.positional[1], &problem);
    if (!matrix) {
        err << kPrefix << "Could not Open File: " << o.positional[1] << " (" << problem << ")\n";
        return 2;
    }
    ExportRequest request;
    request.indexPath = o.positional[2];
    request.version = o.version;
    request.noiseNv = o.noiseNv;
    request.seed = o.seedGiven ? static_cast<std::uint32_t>(truncToInt(o.seed))
                               : static_cast<std::uint32_t>(std::random_device{}());
    request.when = writingTimeNow();
    const std::string root = exportRoot(request.indexPath);
    // The clean-up of an existing tree needs the confirmation: --yes (a batch tool asks no
    // questions).
    request.confirm = [&]() {
        err << kPrefix << "All existing BREVANT data will be deleted (" << root << ")\n";
        if (!o.yes) err << kPrefix << "not confirmed; give --yes to clean the export tree\n";
        return o.yes;
    };
    TerminalProgress progress(err, "mrs hydrus", {"HYD->Brv"});
    progress.setMaximum(0, run.printTimeCount());
    request.progress = [&](int done, int) { progress.setPosition(0, done); };

    const ExportResult result = exportToMrs(run, *matrix, request);
    if (result.cancelled) return 2;  // not confirmed: nothing was changed
    if (!result.outcome.ok()) return report(result.outcome, err);
    for (const std::string& w : result.warnings) err << kPrefix << "Warning: " << w << "\n";
    for (const std::string& s : result.skipped) err << kPrefix << "skipped " << s << "\n";
    out << formatC("%d print times: %d files written under %s (%s), index %s\n", result.printTimes,
                   result.filesWritten, root.c_str(),
                   o.version == ModelVersion::V12 ? "Brevant 12.x" : "Brevant 6.6",
                   request.indexPath.c_str());
    return result.skipped.empty() ? 0 : 1;
}

// The export tree stays as it is while it is read and its copies and tables are written: an
// export swapping it meanwhile would mix two trees. False (and the message) while an export
// runs.
bool holdTree(const std::string& index, const char* nothing, std::optional<FileLock>& lock, std::ostream& err) {
    std::string problem;
    bool busy = false;
    lock = holdExportTree(index, problem, &busy);
    if (busy) err << kPrefix << problem << "; " << nothing << " (run it again once the export has ended)\n";
    return !busy;
}

int compare(const Command& self, const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 2) return usageError(self, err, "compare expects PROJECT_DIR and INDEX.bhm");
    HydrusRun run;
    if (int code = loadProject(o.positional[0], run, out, err, SurferTable::Write)) return code;
    ResultSeries series;
    const std::string& index = o.positional[1];
    std::optional<FileLock> treeLock;
    if (!holdTree(index, "nothing was compared", treeLock, err)) return 2;
    Outcome outcome = loadResults(index, run, o.version, series);
    if (!outcome.ok()) return report(outcome, err);
    for (const std::string& w : series.warnings) err << kPrefix << "Warning: " << w << "\n";
    // As the volume fields are saved: a negative top is 0, a bottom above the top is the top.
    const double ztop = std::max(o.ztopM, 0.0);
    const double zbot = std::max(o.zbotM, ztop);
    const Comparison c = compareWithHydrus(run, series, ztop, zbot);
    outcome = writeComparisonExports(index, run, series, c);
    if (!outcome.ok()) return report(outcome, err);
    out << formatC("results: %d files; water column from %s to %s m\n", series.count,
                   formatFloat(c.ztopUsedM, "0.00").c_str(), formatFloat(c.zbotUsedM, "0.00").c_str());
    out << " N  time      V-Brevant         V-HYDRUS\n";
    for (int i = 0; i < series.count; ++i) {
        const std::size_t si = static_cast<std::size_t>(i);
        out << formatC(" %i  %f   %f   %f\n", i, series.times[si], c.volumeMrsMm[si],
                       c.volumeHydrusMm[si]);
    }
    for (int k = 0; k < run.observationNodeCount(); ++k) {
        const std::size_t sk = static_cast<std::size_t>(k);
        out << formatC("z=%5.2f %s; RMSE=%2.4f \n", run.observationDepth[sk],
                       run.lengthUnit.c_str(), c.observationRms[sk]);
    }
    out << "RMS difference of water content: " << formatFloat(c.rmsDifference, "0.000000") << "\n";
    out << "RMS difference of water columns (mm): " << formatFloat(c.rmsVolumeMm, "0.000") << "\n";
    out << "exports in " << exportRoot(index) << "/Brevant_to_Surfer\n";
    return 0;
}

int toHydrus(const Command& self, const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 2 || o.source.empty()) {
        return usageError(self, err,
                          "to-hydrus expects PROJECT_DIR, one of --from-hydrus, --from-model, "
                          "--from-results INDEX.bhm, and FIT.in");
    }
    const std::string& project = o.positional[0];
    const std::string& fitPath = o.positional[1];
    HydrusRun run;
    if (int code = loadProject(project, run, out, err, SurferTable::Skip)) return code;

    WriteBackPlan plan;
    if (o.source != "--from-results") {
        // "HYD->HYD": the observed series or the 8-layer models at the print times.
        if (int code = report(planHydrusWriteBack(run, o.source == "--from-model", fitPath, plan), err)) {
            return code;
        }
        return confirmAndApply(plan, o, out, err);
    }

    // "Brv->HYD": the initial profile into PROFILE.DAT, the MRS series into Fit.in; both are
    // checked before either is written.
    ResultSeries results;
    std::optional<FileLock> treeLock;
    if (!holdTree(o.resultsIndex, "nothing was written back", treeLock, err)) return 2;
    if (int code = report(loadResults(o.resultsIndex, run, o.version, results), err)) return code;
    for (const std::string& w : results.warnings) err << kPrefix << "Warning: " << w << "\n";
    if (int code = report(planResultsWriteBack(run, results, project, fitPath, plan), err)) {
        return code;
    }
    err << kPrefix << "In HYDRUS model, the initial water content and data for inversion will be deleted\n";
    return confirmAndApply(plan, o, out, err);
}

}  // namespace

int cmdHydrus(const Args& args, std::ostream& out, std::ostream& err) {
    const Command& self = commandNamed("hydrus");
    if (args.empty()) return usageError(self, err, "expects a sub-command");
    const Options o = parseOptions(Args(args.begin() + 1, args.end()));
    if (!o.problem.empty()) return usageError(self, err, o.problem);
    if (args[0] == "to-mrs") return toMrs(self, o, out, err);
    if (args[0] == "compare") return compare(self, o, out, err);
    if (args[0] == "to-hydrus") return toHydrus(self, o, out, err);
    return usageError(self, err, "unknown sub-command " + args[0]);
}

}  // namespace mrs::cli
