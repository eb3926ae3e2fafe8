// The parts of the pulse field that rotate with and against the protons.
//
// Over a conducting earth the field of the loop is elliptically polarized: its real and
// imaginary parts point in different directions. Only the part perpendicular to the Earth's
// field B0 acts on the protons, and of that part only the circular component that turns in
// the sense of their precession tips them, while the loop, used as a receiver, senses the
// precessing magnetisation through the component that turns the other way. With complex
// components B_alpha, B_beta of B = mu0 H on two axes perpendicular to B0 (alpha x beta
// along B0), the standard surface-NMR formulation of Weichman, Lavely and Ritzwoller (2000,
// Phys. Rev. E 62, 1290; the co- and counter-rotating fields B_T^+ and B_R^- of the kernel of
// their section on the signal of a surface loop) and of Hertrich (2008, Prog. Nucl. Magn.
// Reson. Spectrosc. 53, 227, the kernel of section 2.2.4 with the fields of 2.2.1) takes
//     B_T = (B_alpha + i B_beta) / 2    (co-rotating, tips the protons),
//     B_R =  B_alpha - i B_beta         (counter-rotating, twice their B_R^-, the receive field),
// in the time dependence exp(-i omega t) of those papers, and the kernel
//     K ~ |B_R| sin(gamma |B_T| q) exp(i (zeta_R + zeta_T))
// with zeta the phases of B_R and B_T. Protons (gamma > 0) precess clockwise about B0,
// which fixes which combination is which. The field library works with exp(+i omega t): its
// phasors are the conjugates of those above. For a linearly polarized field both parts have
// the magnitude of the perpendicular field and together its doubled phase, as the standard
// computation's rule assumes.
#pragma once

#include <array>

#include "mrs/kernel/field_tables.h"

namespace mrs::kernel {

// Directions in the loop's own frame (x along the loop's main axis, y across, z down): the
// Earth's field b and the axes alpha (in the vertical plane through b) and beta = b x alpha.
struct EarthFieldFrame {
    std::array<double, 3> b{}, alpha{}, beta{};
};

// For the signed inclination (negative in the northern hemisphere, where the field dips
// downward to the north) and a loop whose main axis points azimuthRad clockwise from north.
EarthFieldFrame earthFieldFrame(double inclinationRad, double azimuthRad);

// B_R and B_T (tesla per ampere, in the kernel's phase convention) from the field H of the
// library (A/m per ampere: Re Hx, Re Hy, Re Hz, Im Hx, Im Hy, Im Hz in the loop's frame).
void rotatingParts(const FieldVector& h, const EarthFieldFrame& frame, Complex& receive, Complex& transmit);

}  // namespace mrs::kernel
