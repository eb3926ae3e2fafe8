// A HYDRUS-1D simulation as the converter reads it: the soil materials of "SELECTOR.IN", the
// water-content profile at every print time of "Nod_Inf.out" and the water-content series at
// the observation nodes of "Obs_Node.out".
//
// HYDRUS prints depths in its own length unit, 0 at the surface and negative downward; the
// unit factor (1000 for "mm", 100 for "cm", 1 for "m"; other units are refused) turns them
// into metres. Times stay in the file's time
// unit. Only the parts of the files described here are read.
#pragma once

#include <string>
#include <vector>

namespace mrs::hyd {

// Capacities of the converter's tables. Input beyond them is refused, never stored.
inline constexpr int kMaxMaterials = 100;
inline constexpr int kMaxNodes = 256;
inline constexpr int kMaxPrintTimes = 4096;
inline constexpr int kMaxObservationNodes = 10;
inline constexpr int kMaxObservationTimes = 256000;
inline constexpr std::size_t kMaxUnitLength = 9;

// Result of a load or an operation: code 0 success, 1 a file (or folder) could not be opened
// and message is its path (the "Could not Open File" window), 2 a format or capacity error
// and message is the text of the "Error" window.
// A code 2 with warning set belongs in the "Warning" window; detail, when not empty, is the
// system's reason or the part of a file that was refused, shown below the message.
struct Outcome {
    int code = 0;
    std::string message;
    bool warning = false;
    std::string detail;
    bool ok() const { return code == 0; }
    static Outcome success() { return {}; }
    static Outcome notOpened(std::string path, std::string why = {}) {
        return {1, std::move(path), false, std::move(why)};
    }
    static Outcome error(std::string text, std::string why = {}) {
        return {2, std::move(text), false, std::move(why)};
    }
    static Outcome warn(std::string text, std::string why = {}) {
        return {2, std::move(text), true, std::move(why)};
    }
};

// van Genuchten-Mualem parameters of one soil material (units of the project).
struct Material {
    double thr = 0;   // residual water content
    double ths = 0;   // saturated water content
    double alfa = 0;  // 1/L
    double n = 0;
    double ks = 0;    // L/T
    double l = 0;
};

// What the third column of PROFILE.DAT holds, as the flag InitCond (lInitW) of SELECTOR.IN
// says: "t" water contents, "f" pressure heads; Unknown when SELECTOR.IN has no such flag.
enum class InitialCondition { Unknown, PressureHead, WaterContent };

struct HydrusRun {
    std::string lengthUnit;  // "cm", "m", "mm" as HYDRUS writes it (at most 9 characters)
    std::string timeUnit;    // token 8 of the units line, e.g. "hours," or "days"
    double unitFactor = 1;   // 1000 for "mm", 100 for "cm", 1 for "m": depth / unitFactor in m

    std::vector<Material> materials;  // materials 1 .. NMat (index 0 is material 1)
    InitialCondition initialCondition = InitialCondition::Unknown;
    std::string initialConditionFlag;  // the flag's name as SELECTOR.IN spells it

    int nodeCount = 0;               // N of the last time block
    std::vector<double> nodeDepth;   // per node, file units (<= 0), from the last time block
    std::vector<double> printTimes;  // per print time, file time units
    // Water content per print time, then per node (volume fraction). A block with fewer nodes
    // than N holds 0 for the missing ones.
    std::vector<std::vector<double>> thetaByTime;

    std::vector<int> observationNodes;     // node numbers (1-based) as in Node(  5)
    std::vector<double> observationDepth;  // depth of that node, file units
    std::vector<double> observationTimes;
    std::vector<std::vector<double>> observationTheta;  // per observation node, per time

    // Values of the files that were not finite numbers and read as 0, one warning per file
    // naming it and the line of the first (cleared by loadHydrusProject).
    std::vector<std::string> warnings;

    int printTimeCount() const { return static_cast<int>(printTimes.size()); }
    int observationNodeCount() const { return static_cast<int>(observationNodes.size()); }
    int observationTimeCount() const { return static_cast<int>(observationTimes.size()); }
    // Water content of node j (0-based) at print time t (0-based); 0 outside the tables.
    double theta(int node, int time) const;
    // |depth| of node j in metres.
    double depthM(int node) const;
    // The deepest node's |depth| in metres (0 without nodes).
    double deepestDepthM() const;
};

// Length units of HYDRUS per metre: 1000 for "mm", 100 for "cm", 1 for "m", 0 for any other.
double lengthUnitFactor(const std::string& unit);

// The three readers, on the text of one file each. They fill their part of the run (the
// counts of that part are reset first) and return the outcome with the messages of the
// converter: "Cannot recognize format of the file Nod_Inf.out" (followed by the line where the
// reading stopped), "Number of nodes must be <= 256" and so on. A length unit other than m,
// cm or mm is refused with a message naming it.
Outcome readSelector(const std::string& text, HydrusRun& run);
Outcome readNodInf(const std::string& text, HydrusRun& run);
// Needs the node table of readNodInf for the observation depths.
Outcome readObsNode(const std::string& text, HydrusRun& run);

// Loads "SELECTOR.IN", "Nod_Inf.out" and "Obs_Node.out" from a project folder, in that order,
// each found by a case-insensitive match of its name. A missing or unreadable file gives
// code 1 with its path. On failure the run holds what was read so far.
Outcome loadHydrusProject(const std::string& projectFolder, HydrusRun& run);

// The text of "HYDRUS_to_Surfer.dat": every print time, every node: time, depth in metres
// (negative downward), water content.
std::string formatHydrusToSurfer(const HydrusRun& run);
// The folder "HYDRUS_to_Surfer" beside the project folder (the project folder's last
// component replaced).
std::string hydrusToSurferFolder(const std::string& projectFolder);
// Creates that folder when missing and writes HYDRUS_to_Surfer.dat in it. Code 1 with the
// path when the folder or the file cannot be created.
Outcome writeHydrusToSurfer(const HydrusRun& run, const std::string& projectFolder);

// The project file of the given name inside folder, found case-insensitively; when none is
// there, folder + "/" + name (which then fails to open with that path).
std::string projectFile(const std::string& folder, const std::string& name);

}  // namespace mrs::hyd
