// Integration of the MRS kernel over the horizontal plane at one depth, and the quadratic
// interpolation that fills the pulse moments and depths that are not integrated.
//
// For a thin water layer at depth z the signal of pulse moment q is the integral over the
// plane of the receive field B_R times the transverse magnetisation left by the pulse. The
// pulse tips the protons at the nutation rate gamma |B_T| I about the effective field, which
// is off-resonance by dw when the signal frequency differs from the transmitted one; the
// in-phase part of the magnetisation goes with sin(theta) and the quadrature part with
// (1 - cos theta) dw / w. The integral runs on rings of the polar grid, with sub-steps that
// keep the change of the one-ampere tipping angle under about 10 degrees per step.
#pragma once

#include <array>
#include <vector>

#include "mrs/kernel/field_tables.h"

namespace mrs::kernel {

// A parabola A x^2 + B x + C through three nodes.
struct Parabola {
    double a = 0.0, b = 0.0, c = 0.0;
    double at(double x) const { return (a * x + b) * x + c; }
};
Parabola fitParabola(double x0, double y0, double x1, double y1, double x2, double y2);

// Quadratic interpolation of values given at the computed nodes (0, 2, ..., 98, 99) onto
// all 100 nodes: node j uses the parabola through computed nodes m, m+1, m+2 with
// m = min(j/2, 49) (the last interval reuses the parabola of the one before).
std::array<Complex, kGridNodes> interpolateComputed(const std::array<double, kGridNodes>& x,
                                                    const std::vector<int>& computed,
                                                    const std::vector<Complex>& values);

// The factor that turns the plane integral (sum of weight x contribution, the weights in
// m^2 x 0.001) into the stored kernel: turns x 0.5 x 1920000 pi (0.0004 f)^2.
double kernelScale(int turns, double larmorHz);

// What the integration needs besides the field table.
struct IntegrationSetup {
    const PolarGrid* grid = nullptr;
    int turns = 1;
    double pulseMs = 40.0;
    double larmorHz = 2000.0;
    bool elliptical = false;
    std::array<double, kGridNodes> pulseMomentsAms{};
    std::array<double, kGridNodes> offResonance{};  // dw per pulse moment, rad/s
    std::vector<int> computedPulses;                 // indices of the integrated moments
};

// Sub-step counts of the radial intervals of one depth (radial nr_j and angular na_j).
struct SubSteps {
    std::array<int, kRadii - 1> radial{};
    std::array<int, kRadii - 1> angular{};
};

// The kernel at the computed pulse moments of one depth (in the order of computedPulses).
// steps, when given, receives the sub-step counts.
std::vector<Complex> integrateDepth(const IntegrationSetup& setup, const DepthFieldTable& table,
                                    SubSteps* steps = nullptr);

}  // namespace mrs::kernel
