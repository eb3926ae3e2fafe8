// The accurate kernel: the same job and the same kernel, with the approximations of the
// standard computation taken out.
//
// Every one of the depths and pulse moments is integrated directly (no interpolation between
// computed nodes); the sub-steps of the plane integral follow the tipping angle of the
// pulse moment that asks for the finest ones in each part of the plane; the field is computed at every node of a polar grid refined in radius and
// angle, with the finer field computation of the library (tables finer in ln r, the
// near-wire field exact below the loop's layer, a circle or a circular lobe taken as a
// polygon of many sides), and between the nodes the field itself is interpolated, so that
// B_R and B_T follow from it at every integration point. B_R and B_T are the counter- and
// co-rotating parts of the complex field (rotating_fields.h), exact for the elliptical
// polarization over a conducting earth, so the elliptical-polarization switch of the job,
// a correction of the standard computation's linear rule, has nothing to add here; the
// Earth's field meets the loop turned by its azimuth.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

#include "mrs/kernel/field_tables.h"
#include "mrs/kernel/kernel_grids.h"
#include "mrs/kernel/kernel_inputs.h"

namespace mrs::kernel {

struct AccurateSettings {
    int radialRefine = 16;       // each interval of the 75 radii cut into at most this many (circles)
    double circleNodeSpacing = 0.05;  // radii apart by at most this part of their distance to
                                      // a circle's wire (squares, eights: of the depth)
    int shapedRadialRefine = 4;  // the same for squares and eights, whose field needs a call per ray
    // Each interval of the angles of the polar grid likewise: the field of a straight wire
    // changes sharply along a ring that crosses it close under the wire, so a square (32
    // intervals) takes 256 angles and an eight (60 intervals) 240.
    int angularRefine = 4;       // eights (types 3 and 4)
    int squareAngularRefine = 8; // squares
    int circleAngles = 32;       // points around a ring of a circle at the least (its field is one ray turned)
    int circleVertices = 720;    // sides of the polygon standing for a circle or of two lobes:
                                 // for each receiver from a quarter to 16 times as many, the
                                 // sides no longer than half its distance from the wire
    int lnSubdivision = 4;       // field-table points per 0.2 in ln r
    double stepFraction = 0.05;  // wire element / distance in the field integration (circles)
    double shapedStepFraction = 0.05;  // the same for squares and eights
    double tipStepRad = 0.5;     // largest change of the tipping angle across one cell
    bool mirrorRays = true;      // squares and eights: rays of one quadrant, the rest mirrored
    int maxCellsPerInterval = 256;       // radial cells of one interval (angular: an eighth)
    std::size_t maxPointsPerPulse = 200000;  // points of the plane per depth and pulse moment, per 32 angles
    std::size_t circlePointsPerPulse = 2000000;  // the same for circles (whose points cost less)
};

// The settings of `s` made finer by a factor 2 in every respect (for convergence checks).
AccurateSettings finer(const AccurateSettings& s);

// The field nodes of one depth: H over the section at every (angle, radius) node of the
// loop's own frame, per ampere.
struct AccurateDepthField {
    std::vector<double> radii;   // refined radii, from 0
    std::vector<double> angles;  // uniform over [0, 2 pi), periodic
    std::vector<FieldVector> real;  // index angle * radii.size() + radius
    long fieldCalls = 0;            // calls of the finer field entry made
};

// Computes the field nodes of one depth; false when the field library refuses the request.
bool accurateDepthField(const KernelInputs& in, double depthM, const AccurateSettings& s,
                        AccurateDepthField& out);

// The kernel of one depth at every pulse moment (pulse moments in A-ms, off-resonance in
// rad/s), from its field nodes.
std::array<Complex, kGridNodes> accurateDepthKernel(const KernelInputs& in,
                                                    const AccurateDepthField& field,
                                                    const std::array<double, kGridNodes>& pulseMomentsAms,
                                                    const std::array<double, kGridNodes>& offResonance,
                                                    const AccurateSettings& s);

// The wire of the accurate computation in the loop's own frame: as for the standard one,
// but a circle and the lobes of an eight of circles have `circleVertices` sides in all.
void accurateWire(int loopType, double sizeM, double halfSeparationM, int circleVertices,
                  std::vector<double>& x, std::vector<double>& y);

}  // namespace mrs::kernel
