// The numbers of a kernel job that the computation uses, as plain values.
#pragma once

#include <array>
#include <functional>

#include "mrs/kernel/frequency_shift.h"
#include "mrs/kernel/kernel_job.h"

namespace mrs::kernel {

struct KernelInputs {
    int loopType = 1;               // 1 circular, 2 square, 3 eight, 4 eight square
    double sizeM = 100.0;           // diameter (1, 3) or side (2, 4)
    double azimuthDeg = 0.0;
    int turns = 1;
    double halfSeparationM = 0.0;   // half the gap between the lobes of an eight
    double larmorHz = 2000.0;
    double inclinationDeg = -60.0;  // signed: negative in the northern hemisphere
    double signedMaxDepthM = 100.0; // negative in single-depth mode
    double pulseMs = 40.0;
    double qmaxAms = 10000.0;
    bool elliptical = false;
    int layers = 1;                              // user layers, 1..6
    std::array<double, 6> bottomM{};             // bottom of each user layer
    std::array<double, 6> resistivityOhmM{};     // the last acts as the half-space
    std::array<double, kShiftTableSize> shiftTable{};
};

// The computation's view of a validated job; whole-number fields (loop type, turns, layer
// count, the elliptical-polarization flag) are truncated toward zero.
KernelInputs kernelInputsFromJob(const KernelJob& job);

// The field library's entry: EMFIELD(block, path buffer, length).
using FieldFunction = std::function<void(float* block, char* path, int length)>;

}  // namespace mrs::kernel
