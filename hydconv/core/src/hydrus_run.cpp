#include "mrs/hydconv/hydrus_run.h"

#include <cmath>
#include <filesystem>
#include <string_view>

#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::hyd {
namespace {

namespace fs = std::filesystem;

const char* const kNodInfFormat = "Cannot recognize format of the file Nod_Inf.out";
const char* const kObsNodeFormat = "Cannot recognize format of the file Obs_Node.out";
const char* const kSelectorFormat = "Cannot recognize format of the file SELECTOR.IN";

// Lines looked at for the markers, as HYDRUS lays its files out.
constexpr int kLinesToTimeMarker = 10;
constexpr int kLinesToFirstNode = 10;
constexpr int kLinesToObservationHeader = 50;
constexpr int kLinesToTimeHeader = 10;
// Values per observation node in Obs_Node.out: pressure head, water content, temperature.
// Runs with solute transport add one concentration per node.
constexpr int kObservationColumns = 3;

std::string firstToken(const std::string& line) {
    std::string token;
    splitTokens(line, &token, 1);
    return token;
}

// A format refusal names the line of the file where the reader gave up.
std::string atLine(const char* message, std::size_t line, const std::string& what) {
    return std::string(message) + " (line " + std::to_string(line) + ": " + what + ")";
}

// "Time:" as a token of its own or run together with the time ("Time:111600.000000", as
// HYDRUS prints times of seven digits and more).
bool isTimeMarker(const std::string& token) { return token.rfind("Time:", 0) == 0; }

std::string capped(const std::string& text) {
    return text.size() > kMaxUnitLength ? text.substr(0, kMaxUnitLength) : text;
}

// The observation-node numbers of one header line: every "Nod" followed, five characters
// after its start, by a three-character number, as in "Node(  5)".
std::vector<int> observationNumbers(const std::string& line) {
    std::vector<int> numbers;
    for (std::size_t p = line.find("Nod"); p != std::string::npos; p = line.find("Nod", p + 1)) {
        if (p + 8 > line.size()) break;
        numbers.push_back(static_cast<int>(toLong(std::string_view(line).substr(p + 5, 3))));
    }
    return numbers;
}

// The flag of "TopInf WLayer KodTop InitCond" (spelt lInitW by some writers): the value
// under its name on the next line, "t" when PROFILE.DAT holds water contents, "f" when it
// holds pressure heads.
void readInitialCondition(const std::string& text, HydrusRun& run) {
    run.initialCondition = InitialCondition::Unknown;
    run.initialConditionFlag.clear();
    TokenReader reader(text);
    std::string line, next;
    constexpr std::size_t kMaxFlags = 16;
    while (reader.readLine(line)) {
        std::string names[kMaxFlags];
        const std::size_t n = splitTokens(line, names, kMaxFlags);
        for (std::size_t i = 0; i < n; ++i) {
            if (names[i] != "InitCond" && names[i] != "lInitW") continue;
            if (!reader.readLine(next)) return;
            std::string values[kMaxFlags];
            if (splitTokens(next, values, kMaxFlags) <= i) return;
            run.initialConditionFlag = names[i];
            if (values[i] == "t" || values[i] == "T") run.initialCondition = InitialCondition::WaterContent;
            if (values[i] == "f" || values[i] == "F") run.initialCondition = InitialCondition::PressureHead;
            return;
        }
    }
}

}  // namespace

double HydrusRun::theta(int node, int time) const {
    if (time < 0 || time >= static_cast<int>(thetaByTime.size()) || node < 0) return 0;
    const std::vector<double>& block = thetaByTime[static_cast<std::size_t>(time)];
    return node < static_cast<int>(block.size()) ? block[static_cast<std::size_t>(node)] : 0;
}

double HydrusRun::depthM(int node) const {
    if (node < 0 || node >= static_cast<int>(nodeDepth.size())) return 0;
    return std::fabs(nodeDepth[static_cast<std::size_t>(node)]) / unitFactor;
}

double HydrusRun::deepestDepthM() const { return nodeCount > 0 ? depthM(nodeCount - 1) : 0; }

double lengthUnitFactor(const std::string& unit) {
    if (unit == "m") return 1.0;
    if (unit == "cm") return 100.0;
    if (unit == "mm") return 1000.0;
    return 0.0;
}

Outcome readSelector(const std::string& text, HydrusRun& run) {
    run.materials.clear();
    NonFiniteTally replaced;
    readInitialCondition(text, run);
    TokenReader reader(text);
    std::string line;
    std::size_t lineNo = 0;
    auto readLine = [&] {
        if (!reader.readLine(line)) return false;
        ++lineNo;
        return true;
    };
    bool found = false;
    while (!found && readLine()) found = firstToken(line) == "NMat";
    if (!found || !readLine()) {
        return Outcome::error(atLine(kSelectorFormat, lineNo, "no \"NMat\" line and its count"));
    }
    const long count = toLong(firstToken(line));
    if (count < 0 || count > kMaxMaterials) {
        return Outcome::error("Number of materials must be <= " + std::to_string(kMaxMaterials));
    }
    found = false;
    const std::size_t countLine = lineNo;
    while (!found && readLine()) found = firstToken(line) == "thr";
    if (!found) {
        return Outcome::error(atLine(kSelectorFormat, countLine, "no \"thr\" line after it"));
    }
    for (long m = 0; m < count; ++m) {
        if (!readLine()) {
            return Outcome::error(atLine(kSelectorFormat, lineNo,
                                         "the material table ends after " + std::to_string(m) +
                                             " of " + std::to_string(count) + " materials"));
        }
        std::string t[6];
        splitTokens(line, t, 6);
        double v[6];
        for (std::size_t i = 0; i < 6; ++i) v[i] = replaced.read(t[i], lineNo);
        run.materials.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    if (replaced.count() > 0) run.warnings.push_back(replaced.warning("SELECTOR.IN"));
    return Outcome::success();
}

Outcome readNodInf(const std::string& text, HydrusRun& run) {
    run.nodeCount = 0;
    run.nodeDepth.clear();
    run.printTimes.clear();
    run.thetaByTime.clear();
    NonFiniteTally replaced;
    TokenReader reader(text);
    std::string line;
    std::size_t lineNo = 0;  // of the line last read
    auto readLine = [&] {
        if (!reader.readLine(line)) return false;
        ++lineNo;
        return true;
    };
    // " Units: L = cm   , T = hours, M = mmol" is line 5 as HYDRUS-1D writes the file; other
    // writers leave out the blank line 3, so the header ends at the "Units:" line.
    for (int i = 0; i < 5; ++i) {
        if (!readLine()) {
            return Outcome::error(atLine(kNodInfFormat, lineNo + 1, "the file ends in its header"));
        }
        if (firstToken(line) == "Units:") break;
    }
    // Token 4 is the length unit, token 8 the time unit.
    std::string units[8];
    splitTokens(line, units, 8);
    run.lengthUnit = capped(units[3]);
    run.timeUnit = capped(units[7]);
    run.unitFactor = lengthUnitFactor(run.lengthUnit);
    if (run.unitFactor == 0) {
        run.unitFactor = 1;
        return Outcome::error("Length unit '" + units[3] + "' of Nod_Inf.out (line " +
                              std::to_string(lineNo) + ") is not one of m, cm, mm");
    }

    while (readLine()) {
        const std::size_t searchFrom = lineNo;
        bool isTime = isTimeMarker(firstToken(line));
        for (int i = 0; !isTime && i < kLinesToTimeMarker && readLine(); ++i) {
            isTime = isTimeMarker(firstToken(line));
        }
        if (!isTime) {
            return Outcome::error(atLine(kNodInfFormat, searchFrom,
                                         "no \"Time:\" line within the next " +
                                             std::to_string(kLinesToTimeMarker) + " lines"));
        }
        if (run.printTimeCount() >= kMaxPrintTimes) {
            return Outcome::error("Number of printed times must be <= " +
                                  std::to_string(kMaxPrintTimes));
        }
        std::string timeTokens[2];
        splitTokens(line, timeTokens, 2);
        const std::string marker = timeTokens[0];
        const double time =
            replaced.read(marker == "Time:" ? timeTokens[1] : marker.substr(5), lineNo);
        const std::size_t timeLine = lineNo;

        bool firstNode = false;
        for (int i = 0; !firstNode && i < kLinesToFirstNode && readLine(); ++i) {
            firstNode = firstToken(line) == "1";
        }
        if (!firstNode) {
            return Outcome::error(atLine(kNodInfFormat, timeLine,
                                         "no line of node 1 within the next " +
                                             std::to_string(kLinesToFirstNode) + " lines"));
        }

        std::vector<double> depth, theta;
        bool ended = false;
        do {
            std::string t[4];
            splitTokens(line, t, 4);
            if (t[0] == "end") {
                ended = true;
                break;
            }
            if (static_cast<int>(depth.size()) >= kMaxNodes) {
                return Outcome::error("Number of nodes must be <= " + std::to_string(kMaxNodes));
            }
            depth.push_back(replaced.read(t[1], lineNo));
            theta.push_back(replaced.read(t[3], lineNo));
        } while (readLine());
        if (!ended) {
            return Outcome::error(atLine(kNodInfFormat, lineNo,
                                         "the file ends inside the block of time " +
                                             shortestText(time)));
        }
        run.printTimes.push_back(time);
        run.thetaByTime.push_back(std::move(theta));
        run.nodeCount = static_cast<int>(depth.size());
        run.nodeDepth = std::move(depth);
    }
    // A file that holds only its header has no profile to convert.
    if (run.printTimes.empty()) {
        return Outcome::error(atLine(kNodInfFormat, lineNo, "the file holds no \"Time:\" block"));
    }
    if (replaced.count() > 0) run.warnings.push_back(replaced.warning("Nod_Inf.out"));
    return Outcome::success();
}

Outcome readObsNode(const std::string& text, HydrusRun& run) {
    run.observationNodes.clear();
    run.observationDepth.clear();
    run.observationTimes.clear();
    run.observationTheta.clear();
    NonFiniteTally replaced;
    TokenReader reader(text);
    std::string line;
    std::vector<int> numbers;
    std::size_t lineNo = 0;
    for (int i = 0; numbers.empty() && i < kLinesToObservationHeader && reader.readLine(line); ++i) {
        numbers = observationNumbers(line);
        ++lineNo;
    }
    if (numbers.empty()) {
        const bool ended = lineNo < static_cast<std::size_t>(kLinesToObservationHeader);
        return Outcome::error(atLine(kObsNodeFormat, lineNo,
                                     ended ? std::string("the file ends without a \"Node(\" header")
                                           : "no \"Node(\" header within the first " +
                                                 std::to_string(kLinesToObservationHeader) + " lines"));
    }
    if (static_cast<int>(numbers.size()) > kMaxObservationNodes) {
        return Outcome::error("Number of observation nodes must be <= " +
                              std::to_string(kMaxObservationNodes));
    }
    for (int number : numbers) {
        // The depth comes from the node table; a number outside it has no depth in this run.
        if (number < 1 || number > run.nodeCount) {
            return Outcome::error("Observation node " + std::to_string(number) +
                                  " is not a node of Nod_Inf.out (" +
                                  std::to_string(run.nodeCount) + " nodes)");
        }
    }

    bool timeHeader = false;
    const std::size_t headerLine = lineNo;
    for (int i = 0; !timeHeader && i < kLinesToTimeHeader && reader.readLine(line); ++i) {
        timeHeader = firstToken(line) == "time";
    }
    if (!timeHeader) {
        return Outcome::error(atLine(kObsNodeFormat, headerLine,
                                     "no \"time\" line within the next " +
                                         std::to_string(kLinesToTimeHeader) + " lines"));
    }
    const int K = static_cast<int>(numbers.size());
    // The header names the columns of every node ("h theta Temp", plus "Conc" with solutes):
    // the water content stays the second value of each node's group whatever its width.
    std::string columns[1 + kMaxObservationNodes * 8];
    const std::size_t headerTokens = splitTokens(line, columns, std::size(columns));
    int width = kObservationColumns;
    if (headerTokens > 1 && (headerTokens - 1) % static_cast<std::size_t>(K) == 0 &&
        static_cast<int>((headerTokens - 1) / static_cast<std::size_t>(K)) > kObservationColumns) {
        width = static_cast<int>((headerTokens - 1) / static_cast<std::size_t>(K));
    }

    for (int number : numbers) {
        run.observationNodes.push_back(number);
        run.observationDepth.push_back(run.nodeDepth[static_cast<std::size_t>(number - 1)]);
    }
    run.observationTheta.assign(static_cast<std::size_t>(K), {});
    std::string token;
    std::vector<double> record(static_cast<std::size_t>(K));
    while (reader.next(token) && token != "end") {
        const double time = replaced.read(token, reader.lineNumber());
        bool complete = true;
        for (int k = 0; k < K && complete; ++k) {
            for (int c = 0; c < width; ++c) {
                if (!reader.next(token)) {
                    complete = false;
                    break;
                }
                if (c == 1) record[static_cast<std::size_t>(k)] = replaced.read(token, reader.lineNumber());
            }
        }
        if (!complete) break;  // a record cut off by the end of the file is not stored
        if (run.observationTimeCount() >= kMaxObservationTimes) {
            return Outcome::error("Number of printed time intervals must be <= " +
                                  std::to_string(kMaxObservationTimes));
        }
        run.observationTimes.push_back(time);
        for (int k = 0; k < K; ++k) {
            run.observationTheta[static_cast<std::size_t>(k)].push_back(
                record[static_cast<std::size_t>(k)]);
        }
    }
    if (replaced.count() > 0) run.warnings.push_back(replaced.warning("Obs_Node.out"));
    return Outcome::success();
}

std::string projectFile(const std::string& folder, const std::string& name) {
    if (std::optional<std::string> found = findFileNoCase(folder, name)) return *found;
    return folder + "/" + name;
}

Outcome loadHydrusProject(const std::string& projectFolder, HydrusRun& run) {
    using Reader = Outcome (*)(const std::string&, HydrusRun&);
    const std::pair<const char*, Reader> files[] = {
        {"SELECTOR.IN", readSelector}, {"Nod_Inf.out", readNodInf}, {"Obs_Node.out", readObsNode}};
    run.warnings.clear();
    for (const auto& [name, read] : files) {
        const std::string path = projectFile(projectFolder, name);
        std::optional<std::string> text = readWholeFile(path);
        if (!text) return Outcome::notOpened(path);
        Outcome outcome = read(*text, run);
        if (!outcome.ok()) return outcome;
    }
    return Outcome::success();
}

std::string formatHydrusToSurfer(const HydrusRun& run) {
    std::string out = "  time      depth         w\n";
    for (int t = 0; t < run.printTimeCount(); ++t) {
        for (int j = 0; j < run.nodeCount; ++j) {
            appendC(out, "  %f   %f   %f\n", run.printTimes[static_cast<std::size_t>(t)],
                    run.nodeDepth[static_cast<std::size_t>(j)] / run.unitFactor, run.theta(j, t));
        }
    }
    return out;
}

std::string hydrusToSurferFolder(const std::string& projectFolder) {
    fs::path project = fs::absolute(fs::path(projectFolder)).lexically_normal();
    if (project.filename().empty()) project = project.parent_path();
    return (project.parent_path() / "HYDRUS_to_Surfer").string();
}

Outcome writeHydrusToSurfer(const HydrusRun& run, const std::string& projectFolder) {
    const std::string folder = hydrusToSurferFolder(projectFolder);
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (!fs::is_directory(folder)) return Outcome::notOpened(folder);
    const std::string path = folder + "/HYDRUS_to_Surfer.dat";
    if (!writeFileAtomic(path, formatHydrusToSurfer(run))) return Outcome::notOpened(path);
    return Outcome::success();
}

}  // namespace mrs::hyd
