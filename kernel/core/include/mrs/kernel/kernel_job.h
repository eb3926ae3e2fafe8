// The kernel job: everything the kernel computation needs to know about one sounding
// configuration (transmitter loop, geomagnetic field, pulse, depth range, layered
// resistivity, optional frequency shift).
//
// A job is seven records of doubles, always in the same order, which is also the order of
// the numbers in the parameter files (7, 7, 7, 13, 16, 3 and 21 numbers). Each record keeps
// its numbers in an array indexed by the named constants below, so that the file reader and
// writer walk the records in order while the rest of the code reads fields by name.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace mrs::kernel {

// A loop of wire on the ground.
struct LoopSpec {
    enum Index : std::size_t {
        Type,        // 0 none, 1 circular, 2 square, 3 eight, 4 eight square (a whole number)
        Size,        // m: diameter (types 1, 3) or side (types 2, 4), 0.1 to 500
        Azimuth,     // degrees clockwise on the map, -360 to 360
        Turns,       // number of turns, 1 to 50000
        ShiftNorth,  // m, moves the drawn outline only
        ShiftEast,   // m, moves the drawn outline only
        Separation,  // m, gap between the two lobes of an eight, -1000 to 1000
        Count
    };
    std::array<double, Count> v{};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    bool operator==(const LoopSpec&) const = default;
};

struct ComputingParameters {
    enum Index : std::size_t {
        LarmorFrequency,         // Hz
        Inclination,             // degrees, negative in the northern hemisphere
        MaxDepth,                // m, negative when SingleDepthMode is on
        PulseDuration,           // ms
        MaxPulseMoment,          // Qmax, A-ms
        PulseHarmonics,          // always 0
        EllipticalPolarization,  // 1 when CBElP is checked, else 0
        Count
    };
    std::array<double, Count> v{};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    bool operator==(const ComputingParameters&) const = default;
};

// Layer count n (1 to 6), then for layer k = 0..n-1 its bottom depth (m) and resistivity
// (ohm-m); unused pairs are 0. The last layer acts as the underlying half-space.
struct ResistivitySection {
    static constexpr std::size_t Count = 13;
    static constexpr int MaxLayers = 6;
    std::array<double, Count> v{};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    bool operator==(const ResistivitySection&) const = default;
    static constexpr std::size_t bottomIndex(int layer) { return 1 + 2 * std::size_t(layer); }
    static constexpr std::size_t resistivityIndex(int layer) { return 2 + 2 * std::size_t(layer); }
};

// Two blocks carried through the files for compatibility; every validation clears them.
struct ReservedBlockA {
    static constexpr std::size_t Count = 16;
    std::array<double, Count> v{};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    bool operator==(const ReservedBlockA&) const = default;
};

struct ReservedBlockB {
    static constexpr std::size_t Count = 3;
    std::array<double, Count> v{};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    bool operator==(const ReservedBlockB&) const = default;
};

// Zone count n (0 = option off, at most 9), then n + 1 rows of (pulse moment in A-ms,
// signal frequency in Hz), sorted by pulse moment; the remaining numbers are 0.
struct FrequencyShiftTable {
    static constexpr std::size_t Count = 21;
    static constexpr int MaxZones = 9;
    std::array<double, Count> v{};
    double& operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    bool operator==(const FrequencyShiftTable&) const = default;
};

// Path lines of the default parameter file are held as strings of at most this length.
constexpr std::size_t MaxPathLength = 511;

// The path line of "no file chosen yet".
inline constexpr const char* UnsetPath = "c:";

struct KernelJob {
    LoopSpec transmitter;
    LoopSpec receiver;  // kept and stored; validation forces its type to 0
    ComputingParameters computing;
    ResistivitySection section;
    ReservedBlockA reservedA;
    ReservedBlockB reservedB;
    FrequencyShiftTable frequencyShift;

    // Lines 1 and 2 of the default parameter file.
    std::string parameterFilePath = UnsetPath;  // the last parameter file (".qmc")
    std::string loopPicturePath = UnsetPath;    // the last saved loop picture

    bool operator==(const KernelJob&) const = default;
};

// Total count of numbers in the seven records, in file order.
constexpr std::size_t JobNumberCount = LoopSpec::Count * 2 + ComputingParameters::Count +
                                       ResistivitySection::Count + ReservedBlockA::Count +
                                       ReservedBlockB::Count + FrequencyShiftTable::Count;
static_assert(JobNumberCount == 74);

// The job before any file is read: all zeros except a section of one layer with bottom 0
// and resistivity 10000 ohm-m; both path lines "c:".
KernelJob initialJob();

}  // namespace mrs::kernel
