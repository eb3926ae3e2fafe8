#include "mrs/kernel/kernel_inputs.h"

#include <algorithm>

#include "mrs/text_reader.h"

namespace mrs::kernel {

KernelInputs kernelInputsFromJob(const KernelJob& job) {
    const LoopSpec& tx = job.transmitter;
    const ComputingParameters& cp = job.computing;
    KernelInputs in;
    in.loopType = truncToInt(tx[LoopSpec::Type]);
    in.sizeM = tx[LoopSpec::Size];
    in.azimuthDeg = tx[LoopSpec::Azimuth];
    in.turns = truncToInt(tx[LoopSpec::Turns]);
    in.halfSeparationM = tx[LoopSpec::Separation] / 2.0;
    in.larmorHz = cp[ComputingParameters::LarmorFrequency];
    in.inclinationDeg = cp[ComputingParameters::Inclination];
    in.signedMaxDepthM = cp[ComputingParameters::MaxDepth];
    in.pulseMs = cp[ComputingParameters::PulseDuration];
    in.qmaxAms = cp[ComputingParameters::MaxPulseMoment];
    in.elliptical = truncToInt(cp[ComputingParameters::EllipticalPolarization]) != 0;
    in.layers = std::clamp(truncToInt(job.section[0]), 1, ResistivitySection::MaxLayers);
    for (int l = 0; l < in.layers; ++l) {
        in.bottomM[static_cast<std::size_t>(l)] = job.section[ResistivitySection::bottomIndex(l)];
        in.resistivityOhmM[static_cast<std::size_t>(l)] =
            job.section[ResistivitySection::resistivityIndex(l)];
    }
    in.shiftTable = job.frequencyShift.v;
    return in;
}

}  // namespace mrs::kernel
