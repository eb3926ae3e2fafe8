#include "mrs/kernel/accurate_kernel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "emfield_fine.h"
#include "mrs/kernel/kernel_integration.h"
#include "mrs/kernel/rotating_fields.h"

namespace mrs::kernel {
namespace {

constexpr double kWireDepthM = 0.01;
constexpr double kTwoPi = 2.0 * kPi;

// Radii beyond the grid's last one: out to four times as far, in steps of a constant ratio.
// The grid ends at five sizes (six reference radii for eights), where the field is the
// dipole's, falling as r^-3; the plane beyond still holds 1.4E-4 of a row's largest kernel at
// the largest pulse moments (a 100 m circle at 2 m, 10000 A-ms), and beyond four times as
// far 4^-4 of that.
constexpr double kFarReach = 4.0;
constexpr int kFarSteps = 16;

// The grid's radii with every interval cut into equal parts, then the far ones: `refine`
// parts, or as many as keep the parts within `spacing` of their distance from the wire of a
// circle of radius `wire` at the depth dz below it (at most `refine`; a negative `wire`: the
// distance is dz, for loops whose wire any radius may cross). The field is smooth on the scale
// of that distance, so deep in the ground a few of the grid's radii hold it and only close
// under the wire at small depths are they cut finely.
std::vector<double> refinedRadii(const PolarGrid& grid, int refine, double wire = 0.0, double dz = 0.0,
                                 double spacing = 0.0) {
    std::vector<double> r{grid.r[0]};
    for (int i = 0; i + 1 < kRadii; ++i) {
        const double a = grid.r[static_cast<std::size_t>(i)], b = grid.r[static_cast<std::size_t>(i + 1)];
        int parts = refine;
        if (spacing > 0.0) {
            const bool under = wire < 0.0 || (a <= wire && wire <= b);  // no wire radius: any ray may cross it
            const double across = under ? 0.0 : std::min(std::fabs(a - wire), std::fabs(b - wire));
            const double nearest = std::sqrt(across * across + dz * dz);
            parts = std::clamp(static_cast<int>(std::ceil((b - a) / (spacing * nearest))), 1, refine);
        }
        for (int t = 1; t <= parts; ++t) {
            const double v = a + (b - a) * t / parts;
            if (v > r.back()) r.push_back(v);
        }
    }
    const double last = r.back();
    for (int k = 1; k <= kFarSteps; ++k) r.push_back(last * std::pow(kFarReach, static_cast<double>(k) / kFarSteps));
    return r;
}

bool callFine(const std::vector<double>& wx, const std::vector<double>& wy, int layers,
              const double* bottom, const double* rho, double larmorHz, const std::vector<double>& rx,
              const std::vector<double>& ry, double depthM, const AccurateSettings& s,
              double stepFraction, std::vector<double>& out) {
    std::vector<double> rz(rx.size(), depthM);
    EmfieldFineRequest q{};
    q.vertices = static_cast<int>(wx.size());
    q.vx = wx.data();
    q.vy = wy.data();
    q.z0 = kWireDepthM;
    q.layers = layers;
    q.bottom = bottom;
    q.rho = rho;
    q.freq_hz = larmorHz;
    q.receivers = static_cast<int>(rx.size());
    q.rx = rx.data();
    q.ry = ry.data();
    q.rz = rz.data();
    q.ln_subdivision = s.lnSubdivision;
    q.step_fraction = stepFraction;
    out.assign(6 * rx.size(), 0.0);
    return emfield_fine(&q, out.data()) == 0;
}

// Weights of the cubic through four nodes x[0..3] at the point t.
std::array<double, 4> lagrange4(const double* x, double t) {
    std::array<double, 4> w{};
    for (int a = 0; a < 4; ++a) {
        double v = 1.0;
        for (int b = 0; b < 4; ++b) {
            if (b != a) v *= (t - x[b]) / (x[a] - x[b]);
        }
        w[static_cast<std::size_t>(a)] = v;
    }
    return w;
}

// Weights of the cubic through four equally spaced nodes -1, 0, 1, 2 at the fraction u.
inline std::array<double, 4> uniformCubic(double u) {
    return {-u * (u - 1.0) * (u - 2.0) / 6.0, (u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0,
            -(u + 1.0) * u * (u - 2.0) / 2.0, (u + 1.0) * u * (u - 1.0) / 6.0};
}

int cellsFor(double change, double step, int cap) {
    const double n = std::floor(std::fabs(change) / step) + 1.0;
    if (!(n >= 1.0)) return 1;
    return n > cap ? cap : static_cast<int>(n);
}

// Sides of the polygon of a circle for a receiver at `distance` from its wire: no longer
// than half the distance, so that the polygon's field, the same as the circle's on average
// along the wire, is the circle's there (the ripple along a ring falls as exp(-2 pi distance
// / side); with sides of 10 times the distance, those of 720 for a 100 m circle 4 cm below
// the wire, it puts the kernel at 5 cm 3E-4 of its row maximum off at 275 A-ms, with sides
// twice the distance the kernel at 1 m 4E-4 at the largest pulse moments, with sides as long
// as the distance an eight's at 5 m 8E-5): a quarter of `circleVertices` doubled as often as
// needed, up to 16 times `circleVertices`.
int circleSides(double sizeM, double distance, const AccurateSettings& s, bool eight = false) {
    // An eight's lobes (of diameter sizeM) have a quarter of the sides each.
    const double needed = (eight ? 4.0 : 1.0) * kPi * sizeM / (0.5 * distance);
    int sides = std::max(4, s.circleVertices / 4);
    const int most = std::max(4, 16 * s.circleVertices);
    while (sides < needed && sides < most) sides *= 2;
    return std::min(sides, most);
}

}  // namespace

AccurateSettings finer(const AccurateSettings& s) {
    AccurateSettings f = s;
    f.radialRefine *= 2;
    f.shapedRadialRefine *= 2;
    f.angularRefine *= 2;
    f.squareAngularRefine *= 2;
    f.circleAngles *= 2;
    f.circleVertices *= 2;
    f.lnSubdivision = std::min(2 * s.lnSubdivision, 16);
    f.stepFraction = std::max(s.stepFraction / 2.0, 0.001);
    f.shapedStepFraction = std::max(s.shapedStepFraction / 2.0, 0.001);
    f.tipStepRad = s.tipStepRad / 2.0;
    f.circleNodeSpacing = s.circleNodeSpacing / 2.0;
    f.maxCellsPerInterval = 2 * s.maxCellsPerInterval;
    f.maxPointsPerPulse = 4 * s.maxPointsPerPulse;
    f.circlePointsPerPulse = 4 * s.circlePointsPerPulse;
    return f;
}

void accurateWire(int loopType, double sizeM, double c, int circleVertices, std::vector<double>& x,
                  std::vector<double>& y) {
    x.clear();
    y.clear();
    if (loopType == 2 || loopType == 4) {
        WirePath w = wirePath(loopType, sizeM, c);
        for (int v = 0; v <= w.segments; ++v) {
            x.push_back(w.x[static_cast<std::size_t>(v)]);
            y.push_back(w.y[static_cast<std::size_t>(v)]);
        }
        return;
    }
    // A circle or a lobe is a regular polygon of the circle's area: its vertices lie on a
    // slightly larger circle, R = a sqrt(2 pi / (n sin(2 pi / n))), so that the wire lies on the
    // circle on average and the polygon's field differs from the circle's only at second
    // order in its sides (inscribed, the whole field would be short by the area missing).
    const double a = sizeM / 2.0;
    auto equalArea = [a](int n) { return a * std::sqrt(kTwoPi / (n * std::sin(kTwoPi / n))); };
    if (loopType == 1) {
        const double radius = equalArea(circleVertices);
        for (int i = 0; i < circleVertices; ++i) {
            x.push_back(radius * std::cos(kTwoPi * i / circleVertices));
            y.push_back(radius * std::sin(kTwoPi * i / circleVertices));
        }
    } else {
        // Two circular lobes from their inner ends, the second the mirror image of the first
        // (opposite sense of rotation), as the standard wire with more steps per lobe: the
        // lobe's centre lies a + 0.01 m beyond the half separation.
        // A lobe has a quarter of a circle's sides (180 by default): an eight needs a field
        // call per ray, whose cost grows with the sides.
        const int steps = std::max(circleVertices / 4, 4);
        const double radius = equalArea(steps), centre = c + a + 0.01;
        std::vector<double> lx, ly;
        for (int i = 0; i <= steps; ++i) {
            const double angle = kPi + kTwoPi * i / steps;
            lx.push_back(centre + radius * std::cos(angle));
            ly.push_back(radius * std::sin(angle));
        }
        x = lx;
        y = ly;
        for (std::size_t m = 0; m < lx.size(); ++m) {
            x.push_back(-lx[m]);
            y.push_back(ly[m]);
        }
    }
    x.push_back(x.front());
    y.push_back(y.front());
}

bool accurateDepthField(const KernelInputs& in, double depthM, const AccurateSettings& s,
                        AccurateDepthField& out) {
    const PolarGrid grid = polarGrid(in.loopType, in.sizeM, in.halfSeparationM);
    // The field is kept in the loop's own frame; the azimuth enters through the direction of
    // the Earth's field in that frame (accurateDepthKernel).
    const bool circle = in.loopType == 1;
    const double dz = std::max(depthM - kWireDepthM, 1e-3);
    // A square or an eight is as far as dz from its wire at the least: deep in the ground its
    // grid's radii need no cutting.
    out.radii = circle ? refinedRadii(grid, s.radialRefine, in.sizeM / 2.0, dz, s.circleNodeSpacing)
                       : refinedRadii(grid, s.shapedRadialRefine, -1.0, dz, s.circleNodeSpacing);
    const int nAngles = circle ? s.circleAngles
                               : (grid.angles - 1) * (in.loopType == 2 ? s.squareAngularRefine : s.angularRefine);
    out.angles.resize(static_cast<std::size_t>(nAngles));
    for (int k = 0; k < nAngles; ++k) out.angles[static_cast<std::size_t>(k)] = kTwoPi * k / nAngles;

    std::vector<double> wx, wy;
    std::array<double, 7> bottom{0.02}, rho{1e8};
    for (int l = 0; l < in.layers; ++l) {
        bottom[static_cast<std::size_t>(l + 1)] = in.bottomM[static_cast<std::size_t>(l)];
        rho[static_cast<std::size_t>(l + 1)] = in.resistivityOhmM[static_cast<std::size_t>(l)];
    }
    const std::size_t nr = out.radii.size();
    out.real.assign(nr * static_cast<std::size_t>(nAngles), FieldVector{});
    std::vector<double> rx(nr), ry(nr), h;
    auto store = [&](std::vector<FieldVector>& into, int k, bool turnRay) {
        for (std::size_t j = 0; j < nr; ++j) {
            const double* v = &h[6 * j];
            FieldVector& f = into[static_cast<std::size_t>(k) * nr + j];
            if (turnRay) {
                // A circle's field on the ray at angle phi is the field on the x axis turned
                // to phi: radial part along the ray, no azimuthal part.
                for (int a = 0; a < nAngles; ++a) {
                    const double phi = out.angles[static_cast<std::size_t>(a)];
                    const double c = std::cos(phi), sn = std::sin(phi);
                    into[static_cast<std::size_t>(a) * nr + j] = {v[0] * c, v[0] * sn, v[2],
                                                                  v[3] * c, v[3] * sn, v[5]};
                }
            } else {
                f = {v[0], v[1], v[2], v[3], v[4], v[5]};
            }
        }
    };
    // The loop in its own frame is its own mirror image in both axes (with the current
    // reversed or kept), so one quadrant of rays gives the others: for a square
    // x -> -x turns H into (-Hx, Hy, Hz), for an eight, whose lobes swap, into (Hx, -Hy, -Hz);
    // the half turn gives (-Hx, -Hy, Hz) and (Hx, Hy, -Hz); y -> -y gives (Hx, -Hy, Hz).
    const bool mirror = !circle && s.mirrorRays && nAngles % 4 == 0;
    const int quarter = nAngles / 4;
    const int rays = circle ? 1 : (mirror ? quarter + 1 : nAngles);
    const double stepFraction = circle ? s.stepFraction : s.shapedStepFraction;
    // The receivers of one ray: for a circle or an eight of circles grouped by the sides of
    // the polygon that their distance from the wire asks (only those close under the wire at
    // small depths need many), one call per group; h holds the field of every receiver.
    const bool lobes = in.loopType == 3;
    const double lobeCentre = in.halfSeparationM + 0.01 + in.sizeM / 2.0;
    const double crossing = std::fabs(in.halfSeparationM + 0.01);
    auto wireDistance = [&](double x, double y) {
        if (circle) return std::fabs(std::hypot(x, y) - in.sizeM / 2.0);
        const double toLobes = std::min(std::fabs(std::hypot(x - lobeCentre, y) - in.sizeM / 2.0),
                                        std::fabs(std::hypot(x + lobeCentre, y) - in.sizeM / 2.0));
        const double along = std::max(std::fabs(x) - crossing, 0.0);
        return std::min(toLobes, std::hypot(along, y));
    };
    std::vector<double> part, px, py;
    auto callRay = [&]() -> bool {
        std::map<int, std::vector<std::size_t>> groups;
        for (std::size_t j = 0; j < nr; ++j) {
            int sides = s.circleVertices;
            if (circle || lobes) {
                const double across = wireDistance(rx[j], ry[j]);
                sides = circleSides(in.sizeM, std::sqrt(across * across + dz * dz), s, lobes);
            }
            groups[sides].push_back(j);
        }
        h.assign(6 * nr, 0.0);
        for (const auto& [sides, members] : groups) {
            accurateWire(in.loopType, in.sizeM, in.halfSeparationM, sides, wx, wy);
            px.resize(members.size());
            py.resize(members.size());
            for (std::size_t m = 0; m < members.size(); ++m) {
                px[m] = rx[members[m]];
                py[m] = ry[members[m]];
            }
            if (!callFine(wx, wy, 1 + in.layers, bottom.data(), rho.data(), in.larmorHz, px, py, depthM, s,
                          stepFraction, part)) {
                return false;
            }
            ++out.fieldCalls;
            for (std::size_t m = 0; m < members.size(); ++m) std::copy_n(&part[6 * m], 6, &h[6 * members[m]]);
        }
        return true;
    };
    for (int k = 0; k < rays; ++k) {
        const double phi = out.angles[static_cast<std::size_t>(k)];
        for (std::size_t j = 0; j < nr; ++j) {
            rx[j] = out.radii[j] * std::cos(phi);
            ry[j] = out.radii[j] * std::sin(phi);
        }
        if (!callRay()) return false;
        store(out.real, k, circle);
    }
    if (mirror) {
        const bool eight = in.loopType == 3 || in.loopType == 4;
        const std::array<double, 3> mirrorX = eight ? std::array<double, 3>{1, -1, -1}
                                                    : std::array<double, 3>{-1, 1, 1};
        const std::array<double, 3> halfTurn = eight ? std::array<double, 3>{1, 1, -1}
                                                     : std::array<double, 3>{-1, -1, 1};
        const std::array<double, 3> mirrorY{1, -1, 1};
        auto derive = [&](std::vector<FieldVector>& v, int k, int from, const std::array<double, 3>& m) {
            for (std::size_t j = 0; j < nr; ++j) {
                const FieldVector& f = v[static_cast<std::size_t>(from) * nr + j];
                v[static_cast<std::size_t>(k) * nr + j] = {f[0] * m[0], f[1] * m[1], f[2] * m[2],
                                                           f[3] * m[0], f[4] * m[1], f[5] * m[2]};
            }
        };
        for (int k = quarter + 1; k < nAngles; ++k) {
            if (k <= 2 * quarter) derive(out.real, k, 2 * quarter - k, mirrorX);
            else if (k < 3 * quarter) derive(out.real, k, k - 2 * quarter, halfTurn);
            else derive(out.real, k, nAngles - k, mirrorY);
        }
    }
    return true;
}

namespace {

int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Nodes of |B_T| per step of the tipping angle at the largest pulse moment. The plane's
// points enter every pulse moment only through |B_T| and the complex weight w |B_R|
// exp(i (psi_R + psi_T)); the weights are gathered on uniform nodes of |B_T| (the cubic
// through four nodes, so that summing a pulse moment's integrand over the nodes is the
// integral of its cubic interpolant), and every pulse moment is then a sum over the nodes.
// The integrand turns by at most this angle from node to node; the interpolation's error is
// below 3E-6 of each point's weight.
constexpr double kTipPerNodeRad = 0.1;
constexpr std::size_t kFreshStart = 64;

}  // namespace

std::array<Complex, kGridNodes> accurateDepthKernel(const KernelInputs& in, const AccurateDepthField& field,
                                                    const std::array<double, kGridNodes>& q,
                                                    const std::array<double, kGridNodes>& dw,
                                                    const AccurateSettings& s) {
    const std::vector<double>& r = field.radii;
    const int nr = static_cast<int>(r.size());
    const int na = static_cast<int>(field.angles.size());
    const bool circle = in.loopType == 1;
    // A circle is the same loop at every azimuth; any other loop meets the Earth's field
    // turned by its azimuth in its own frame.
    const EarthFieldFrame frame =
        earthFieldFrame(in.inclinationDeg * kDegToRad, circle ? 0.0 : in.azimuthDeg * kDegToRad);
    const double tauS = in.pulseMs * 0.001;
    auto node = [&](const std::vector<FieldVector>& v, int k, int j) -> const FieldVector& {
        return v[static_cast<std::size_t>(k) * static_cast<std::size_t>(nr) + static_cast<std::size_t>(j)];
    };

    // |B_T| per ampere at the nodes: the tipping angle of every pulse moment follows from it.
    std::vector<double> absT(static_cast<std::size_t>(na * nr));
    for (int k = 0; k < na; ++k) {
        for (int j = 0; j < nr; ++j) {
            Complex br, bt;
            rotatingParts(node(field.real, k, j), frame, br, bt);
            absT[static_cast<std::size_t>(k * nr + j)] = std::sqrt(std::norm(bt));
        }
    }
    auto tipAt = [&](int k, int j) { return absT[static_cast<std::size_t>(k * nr + j)]; };
    // Largest change of |B_T| along and across each radial interval.
    std::vector<double> radialChange(static_cast<std::size_t>(nr), 0.0), angularChange(static_cast<std::size_t>(nr), 0.0);
    for (int i = 0; i + 1 < nr; ++i) {
        for (int k = 0; k < na; ++k) {
            const int k1 = (k + 1) % na;
            double& rc = radialChange[static_cast<std::size_t>(i)];
            double& ac = angularChange[static_cast<std::size_t>(i)];
            rc = std::max(rc, std::fabs(tipAt(k, i + 1) - tipAt(k, i)));
            ac = std::max({ac, std::fabs(tipAt(k1, i) - tipAt(k, i)), std::fabs(tipAt(k1, i + 1) - tipAt(k, i + 1))});
        }
    }

    const double gauss = 0.5 / std::sqrt(3.0);
    std::vector<FieldVector> ringReal(static_cast<std::size_t>(na));
    std::vector<double> ringCos, ringSin;  // a circle's ring: its points' angles
    // The points of interval i with `cells` radial cells (two Gauss rings each) and `points`
    // points around every ring (periodic trapezoid rule).
    auto buildInterval = [&](int i, int cells, int points, auto&& sink) {
        const double h = r[static_cast<std::size_t>(i + 1)] - r[static_cast<std::size_t>(i)];
        const int j0 = std::clamp(i - 1, 0, nr - 4);
        const int rays = circle ? 1 : na;
        if (circle) {
            ringCos.resize(static_cast<std::size_t>(points));
            ringSin.resize(static_cast<std::size_t>(points));
            for (int p = 0; p < points; ++p) {
                ringCos[static_cast<std::size_t>(p)] = std::cos(kTwoPi * p / points);
                ringSin[static_cast<std::size_t>(p)] = std::sin(kTwoPi * p / points);
            }
        }
        for (int c = 0; c < cells; ++c) {
            for (double g : {-gauss, gauss}) {
                const double sRad = r[static_cast<std::size_t>(i)] + h * (c + 0.5 + g) / cells;
                const double weight = 0.5 * h / cells * sRad * 0.001 * (kTwoPi / points);
                const std::array<double, 4> wr = lagrange4(&r[static_cast<std::size_t>(j0)], sRad);
                for (int k = 0; k < rays; ++k) {
                    FieldVector a{};
                    for (int t = 0; t < 4; ++t) {
                        const double w = wr[static_cast<std::size_t>(t)];
                        const FieldVector& v = node(field.real, k, j0 + t);
                        for (std::size_t e = 0; e < 6; ++e) a[e] += w * v[e];
                    }
                    ringReal[static_cast<std::size_t>(k)] = a;
                }
                if (circle) {
                    // The ray at angle 0 turned to the point's angle phi: radial part along
                    // (cos phi, sin phi), vertical part unchanged. B_R and B_T are linear in
                    // the field, so they are their parts of the three pieces, weighed by
                    // cos phi, sin phi and 1.
                    const FieldVector& v = ringReal[0];
                    Complex brC, btC, brS, btS, brZ, btZ;
                    rotatingParts({v[0], 0.0, 0.0, v[3], 0.0, 0.0}, frame, brC, btC);
                    rotatingParts({0.0, v[0], 0.0, 0.0, v[3], 0.0}, frame, brS, btS);
                    rotatingParts({0.0, 0.0, v[2], 0.0, 0.0, v[5]}, frame, brZ, btZ);
                    for (int p = 0; p < points; ++p) {
                        const double cs = ringCos[static_cast<std::size_t>(p)], sn = ringSin[static_cast<std::size_t>(p)];
                        const Complex bt = btZ + cs * btC + sn * btS, br = brZ + cs * brC + sn * brS;
                        const double magnitudeT = std::sqrt(std::norm(bt));
                        if (magnitudeT == 0.0 || br == Complex()) continue;
                        sink(magnitudeT, weight / magnitudeT * (br * bt));
                    }
                    continue;
                }
                const int per = points / na;
                for (int p = 0; p < points; ++p) {
                    FieldVector a{};
                    if (per == 1) {
                        a = ringReal[static_cast<std::size_t>(p)];
                    } else {
                        const int k = p / per;
                        const std::array<double, 4> wa = uniformCubic(static_cast<double>(p % per) / per);
                        for (int t = 0; t < 4; ++t) {
                            const std::size_t kk = static_cast<std::size_t>((k - 1 + t + na) % na);
                            const double w = wa[static_cast<std::size_t>(t)];
                            for (std::size_t e = 0; e < 6; ++e) a[e] += w * ringReal[kk][e];
                        }
                    }
                    Complex br, bt;
                    rotatingParts(a, frame, br, bt);
                    // |B_R| exp(i (psi_R + psi_T)) = B_R B_T / |B_T|; a point without a
                    // transmit or receive field adds nothing.
                    const double magnitudeT = std::sqrt(std::norm(bt));
                    if (magnitudeT == 0.0 || br == Complex()) continue;
                    sink(magnitudeT, weight / magnitudeT * (br * bt));
                }
            }
        }
    };

    // Cells of every interval for a step of the tipping angle at each pulse moment; where a
    // large pulse moment turns the protons through hundreds of turns close to the wire (the
    // top decimetres), the step is widened until the points fit the budget. The plane is
    // cut as finely as the finest pulse moment asks in each interval.
    std::vector<int> cellsOf(static_cast<std::size_t>(nr), 1), pointsOf(static_cast<std::size_t>(nr), na);
    std::vector<int> cellsQ(static_cast<std::size_t>(nr)), pointsQ(static_cast<std::size_t>(nr));
    double largestPerTesla = 0.0;
    for (int jq = 0; jq < kGridNodes; ++jq) {
        const double current = in.turns * q[static_cast<std::size_t>(jq)] / in.pulseMs;
        const double perTesla = kGammaProton * current * tauS;  // tipping angle per tesla of |B_T|
        largestPerTesla = std::max(largestPerTesla, perTesla);
        for (double step = s.tipStepRad;; step *= 2.0) {
            std::size_t total = 0;
            for (int i = 0; i + 1 < nr; ++i) {
                const std::size_t ui = static_cast<std::size_t>(i);
                cellsQ[ui] = powerOfTwoAtLeast(cellsFor(perTesla * radialChange[ui], step, s.maxCellsPerInterval));
                // Around a ring: at least the angle nodes, more where the tipping angle turns
                // faster than the step between nodes.
                pointsQ[ui] = na * powerOfTwoAtLeast(cellsFor(perTesla * angularChange[ui], step,
                                                              std::max(1, s.maxCellsPerInterval / 8)));
                total += static_cast<std::size_t>(2 * cellsQ[ui]) * static_cast<std::size_t>(pointsQ[ui]);
            }
            const std::size_t budget = circle ? s.circlePointsPerPulse
                                              : s.maxPointsPerPulse * static_cast<std::size_t>(std::max(1, na / 32));
            if (total <= budget || step > 1e6) break;
        }
        for (std::size_t ui = 0; ui + 1 < static_cast<std::size_t>(nr); ++ui) {
            cellsOf[ui] = std::max(cellsOf[ui], cellsQ[ui]);
            pointsOf[ui] = std::max(pointsOf[ui], pointsQ[ui]);
        }
    }

    // Weights on the nodes of |B_T|: node n + 1 lies at n h (one node below zero).
    double largestT = 0.0;
    for (double t : absT) largestT = std::max(largestT, t);
    const double h = largestPerTesla > 0.0 && largestT > 0.0 ? kTipPerNodeRad / largestPerTesla : 1.0;
    std::vector<Complex> nodes(static_cast<std::size_t>(std::ceil(1.25 * largestT / h)) + 4);
    auto gather = [&](double absTPoint, Complex weight) {
        const double x = absTPoint / h;
        const double n = std::floor(x);
        const std::size_t at = static_cast<std::size_t>(n);  // node of x = n is at + 1
        if (at + 3 >= nodes.size()) nodes.resize(at + 4);
        const std::array<double, 4> w = uniformCubic(x - n);
        for (std::size_t t = 0; t < 4; ++t) nodes[at + t] += w[t] * weight;
    };
    for (int i = 0; i + 1 < nr; ++i) {
        buildInterval(i, cellsOf[static_cast<std::size_t>(i)], pointsOf[static_cast<std::size_t>(i)], gather);
    }

    std::array<Complex, kGridNodes> kernel{};
    for (int jq = 0; jq < kGridNodes; ++jq) {
        const double current = in.turns * q[static_cast<std::size_t>(jq)] / in.pulseMs;
        const double dwq = dw[static_cast<std::size_t>(jq)];
        Complex sum;
        if (dwq == 0.0) {
            // On resonance the integrand at node b is sin((b - 1) d) with one step d of the
            // tipping angle: the sines follow by turning a unit vector through d, started
            // afresh from the sine and cosine every kFreshStart nodes so that the rounding of
            // the turns cannot grow.
            const double d = kGammaProton * h * current * tauS;
            const double cd = std::cos(d), sd = std::sin(d);
            double sumRe = 0.0, sumIm = 0.0, c = 0.0, sn = 0.0;
            for (std::size_t b = 0; b < nodes.size(); ++b) {
                if (b % kFreshStart == 0) {
                    const double theta = (static_cast<double>(b) - 1.0) * d;
                    c = std::cos(theta);
                    sn = std::sin(theta);
                } else {
                    const double turned = c * cd - sn * sd;
                    sn = sn * cd + c * sd;
                    c = turned;
                }
                sumRe += nodes[b].real() * sn;
                sumIm += nodes[b].imag() * sn;
            }
            kernel[static_cast<std::size_t>(jq)] = kernelScale(in.turns, in.larmorHz) * Complex(sumRe, sumIm);
            continue;
        }
        for (std::size_t b = 0; b < nodes.size(); ++b) {
            if (nodes[b] == Complex()) continue;
            // The integrand is odd in |B_T| and smooth through 0: the node below 0 takes its
            // odd continuation.
            const double w1 = kGammaProton * (static_cast<double>(b) - 1.0) * h * current;
            const double w2 = dwq * dwq + w1 * w1;
            if (w2 == 0.0) continue;
            const double w = std::sqrt(w2);
            const double theta = w * tauS;
            const double a = std::sin(theta) * w1 / w;
            const double bq = dwq == 0.0 ? 0.0 : -(1.0 - std::cos(theta)) * w1 * dwq / w2;
            sum += nodes[b] * Complex(a, bq);
        }
        kernel[static_cast<std::size_t>(jq)] = kernelScale(in.turns, in.larmorHz) * sum;
    }
    return kernel;
}

}  // namespace mrs::kernel
