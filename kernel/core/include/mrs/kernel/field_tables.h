// Transmit and receive fields of the loop on the polar grid at one depth.
//
// The field library gives the magnetic field H (A/m per ampere) of the transmitter wire over
// the layered earth, ray by ray. From it the MRS kernel needs two complex fields per grid
// node: the receive field B_R (the loop's sensitivity to magnetisation precessing about the
// geomagnetic field) and the transmit field B_T (the co-rotating part of the pulse field that
// tips the protons). Both are the component of B = mu0 H perpendicular to the geomagnetic
// field; with elliptical polarization the transmit and receive parts are corrected by the
// ellipticity of the field relative to the reference half-space.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_inputs.h"

namespace mrs::kernel {

using Complex = std::complex<double>;

// One ray of field values: for each radius Re Hx, Re Hy, Re Hz, Im Hx, Im Hy, Im Hz.
using FieldVector = std::array<double, 6>;
using FieldRay = std::array<FieldVector, kRadii>;

struct DepthFieldTable {
    int angles = 0;
    // Index angle * kRadii + radius; tesla per ampere of loop current, one turn.
    std::vector<Complex> receive;   // B_R
    std::vector<Complex> transmit;  // B_T
    Complex br(int angle, int radius) const {
        return receive[static_cast<std::size_t>(angle * kRadii + radius)];
    }
    Complex bt(int angle, int radius) const {
        return transmit[static_cast<std::size_t>(angle * kRadii + radius)];
    }
};

// The geometry shared by all depths of one computation.
struct FieldSetup {
    KernelInputs inputs;
    WirePath wire;
    PolarGrid grid;
    std::string pathBuffer;  // the 512-character path buffer passed to the library
};
FieldSetup makeFieldSetup(const KernelInputs& inputs, const std::string& startFolder);

// Number of angles up to which the field is obtained by calls (P1, P2 of the symmetry
// rules): with the loop's azimuth within 2 degrees of a multiple of 90 the symmetry of the
// loop halves or quarters the calls; otherwise P1 = P2 = NA.
struct SymmetryBounds {
    int p1 = 0;
    int p2 = 0;
};
SymmetryBounds symmetryBounds(int loopType, int angles, double azimuthDeg);

// The first angle index whose angle is closest to the azimuth (negative azimuths counted
// from 360): the loop's orientation in the grid.
int orientationIndex(const PolarGrid& grid, double azimuthDeg);

// Computes the table of one depth. Returns false when the field library reports a negative
// status. calls, when given, counts the library calls.
bool computeDepthFields(const FieldSetup& setup, double depthM, const FieldFunction& field,
                        DepthFieldTable& table, long* calls = nullptr);

// Cosine of the angle between two 3-vectors, limited to [-1, 1]; with a zero-length vector
// 1 when the first is non-zero or the second is zero, else 0.
double vectorCosine(const std::array<double, 3>& a, const std::array<double, 3>& b);

// B_R and B_T at one node from the field over the section (h) and over the reference
// half-space (ho), per ampere.
void transmitReceive(const FieldVector& h, const FieldVector& ho, double inclinationRad,
                     bool elliptical, Complex& receive, Complex& transmit);

}  // namespace mrs::kernel
