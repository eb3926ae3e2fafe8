#include "mrs/kernel/field_tables.h"

#include <algorithm>
#include <cmath>

#include "mrs/text_reader.h"

namespace mrs::kernel {
namespace {

constexpr std::size_t kComponents = 6;

double norm3(const std::array<double, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Packs and sends one ray to the field library; false on a negative status.
bool callField(const FieldSetup& setup, const FieldFunction& field, int layers,
               const double* bottom, const double* resistivity, double depthM,
               double angleRad, FieldRay& out, std::string& pathBuffer) {
    std::array<float, kFieldBlockWords> block{};
    const WirePath& w = setup.wire;
    std::size_t p = 0;
    block[p++] = static_cast<float>(w.segments);
    block[p++] = static_cast<float>(layers);
    block[p++] = static_cast<float>(kRadii);
    block[p++] = static_cast<float>(setup.inputs.larmorHz);
    block[p++] = 1.0f;  // current: 1 A, no table file
    block[p++] = 0.0f;  // no diagnostics
    for (int l = 0; l < layers; ++l) {
        block[p++] = static_cast<float>(bottom[l]);
        block[p++] = static_cast<float>(resistivity[l]);
    }
    for (int v = 0; v <= w.segments; ++v) {
        block[p++] = static_cast<float>(w.x[static_cast<std::size_t>(v)]);
        block[p++] = static_cast<float>(w.y[static_cast<std::size_t>(v)]);
        block[p++] = static_cast<float>(w.z);
    }
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    for (int j = 0; j < kRadii; ++j) {
        double r = setup.grid.r[static_cast<std::size_t>(j)];
        block[p++] = static_cast<float>(r * c);
        block[p++] = static_cast<float>(r * s);
        block[p++] = static_cast<float>(depthM);
    }
    pathBuffer = setup.pathBuffer;  // the library may write into its buffer
    field(block.data(), pathBuffer.data(), kPathBufferLength);
    if (truncToInt(static_cast<double>(block[0])) < 0) return false;
    for (std::size_t j = 0; j < kRadii; ++j) {
        for (std::size_t q = 0; q < kComponents; ++q) {
            out[j][q] = static_cast<double>(block[1 + kComponents * j + q]);
        }
    }
    return true;
}

// Field vector with its components multiplied by (mx, my, mz), real and imaginary alike.
FieldRay mirrored(const FieldRay& from, double mx, double my, double mz) {
    FieldRay out;
    for (std::size_t j = 0; j < kRadii; ++j) {
        const FieldVector& h = from[j];
        out[j] = {h[0] * mx, h[1] * my, h[2] * mz, h[3] * mx, h[4] * my, h[5] * mz};
    }
    return out;
}

FieldRay exchangedXY(const FieldRay& from) {
    FieldRay out;
    for (std::size_t j = 0; j < kRadii; ++j) {
        const FieldVector& h = from[j];
        out[j] = {h[1], h[0], h[2], h[4], h[3], h[5]};
    }
    return out;
}

// Circle: the field at angle phi is the field on the x axis turned to phi (radial part
// along x, no azimuthal part).
FieldRay rotatedFromAxis(const FieldRay& axis, double phi) {
    FieldRay out;
    const double c = std::cos(phi), s = std::sin(phi);
    for (std::size_t j = 0; j < kRadii; ++j) {
        const FieldVector& h = axis[j];
        out[j] = {h[0] * c, h[0] * s, h[2], h[3] * c, h[3] * s, h[5]};
    }
    return out;
}

// The horizontal components of every vector turned by `angle` from x toward y (clockwise
// on the map: from the loop's frame into the ground's, x north and y east).
FieldRay turnedComponents(const FieldRay& from, double angle) {
    FieldRay out;
    const double c = std::cos(angle), s = std::sin(angle);
    for (std::size_t j = 0; j < kRadii; ++j) {
        const FieldVector& h = from[j];
        out[j] = {c * h[0] - s * h[1], s * h[0] + c * h[1], h[2], c * h[3] - s * h[4], s * h[3] + c * h[4], h[5]};
    }
    return out;
}

}  // namespace

FieldSetup makeFieldSetup(const KernelInputs& inputs, const std::string& startFolder) {
    FieldSetup setup;
    setup.inputs = inputs;
    setup.wire = wirePath(inputs.loopType, inputs.sizeM, inputs.halfSeparationM);
    setup.grid = polarGrid(inputs.loopType, inputs.sizeM, inputs.halfSeparationM);
    // 512 blanks holding the table-file path and a terminating NUL.
    std::string path = startFolder + "/reroda_field.tmp";
    if (path.size() > kPathBufferLength - 1) path.resize(kPathBufferLength - 1);
    setup.pathBuffer.assign(kPathBufferLength, ' ');
    setup.pathBuffer.replace(0, path.size(), path);
    setup.pathBuffer[path.size()] = '\0';
    return setup;
}

SymmetryBounds symmetryBounds(int /*loopType*/, int angles, double azimuthDeg) {
    for (int m = -4; m <= 4; ++m) {
        if (std::fabs(azimuthDeg - 90.0 * m) <= 2.0) return {(angles - 1) / 4, (angles - 1) / 2};
    }
    return {angles, angles};
}

int orientationIndex(const PolarGrid& grid, double azimuthDeg) {
    double a = azimuthDeg < 0.0 ? azimuthDeg + 360.0 : azimuthDeg;
    int best = 0;
    double bestDistance = std::fabs(grid.phi[0] * 180.0 / kPi - a);
    for (int k = 1; k < grid.angles; ++k) {
        double distance = std::fabs(grid.phi[static_cast<std::size_t>(k)] * 180.0 / kPi - a);
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

double vectorCosine(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double la = norm3(a), lb = norm3(b);
    if (la == 0.0 || lb == 0.0) return (la != 0.0 || lb == 0.0) ? 1.0 : 0.0;
    double g = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    return std::clamp(g, -1.0, 1.0);
}

void transmitReceive(const FieldVector& h, const FieldVector& ho, double inc, bool elliptical,
                     Complex& receive, Complex& transmit) {
    const double ci = std::cos(inc), si = std::sin(inc);
    std::array<double, 3> hr{h[0], h[1], h[2]}, hi{h[3], h[4], h[5]};
    // Magnitude of the part of B perpendicular to the geomagnetic field, which lies in the
    // x-z plane of the loop frame at the inclination from the horizontal.
    double pr = kMu0 * std::sqrt(std::pow(ci * hr[2] + si * hr[0], 2) + hr[1] * hr[1]);
    double pi = kMu0 * std::sqrt(std::pow(ci * hi[2] + si * hi[0], 2) + hi[1] * hi[1]);
    // The two magnitudes lose the relative sense of the real and imaginary parts; it is put
    // back on the imaginary part. Negating the real part instead (where the cosine is
    // positive) gives the same node contribution, since the kernel uses only |B_R|, |B_T| and
    // the sum of their phases, but it flips the real part between neighbouring nodes wherever
    // Re H . Im H changes sign, which it does on every conducting earth; the parabolas fitted
    // through such nodes then cross zero where the field does not.
    if (vectorCosine(hr, hi) > 0.0) pi = -pi;
    Complex perp(pr, pi);
    if (!elliptical) {
        receive = perp;
        transmit = perp / 2.0;
        return;
    }
    std::array<double, 3> dr, di, dmag, omag;
    double dAll = 0.0, oAll = 0.0;
    for (std::size_t a = 0; a < 3; ++a) {
        double dre = h[a] - ho[a], dim = h[a + 3] - ho[a + 3];
        dr[a] = std::fabs(dre);
        di[a] = std::fabs(dim);
        dmag[a] = std::sqrt(dre * dre + dim * dim);
        omag[a] = std::sqrt(ho[a] * ho[a] + ho[a + 3] * ho[a + 3]);
        dAll += dre * dre + dim * dim;
        oAll += ho[a] * ho[a] + ho[a + 3] * ho[a + 3];
    }
    double a1 = std::acos(vectorCosine(dr, di));
    double a2 = std::acos(vectorCosine(dmag, omag));
    double alpha = oAll > 0.0 ? ci * std::sin(a1) * std::sin(a2) * std::sqrt(dAll / oAll) : 0.0;
    if (ho[1] < 0.0) alpha = -alpha;
    transmit = (1.0 + alpha) / 2.0 * perp;
    receive = (1.0 - alpha) * perp;
}

bool computeDepthFields(const FieldSetup& setup, double depthM, const FieldFunction& field,
                        DepthFieldTable& table, long* calls) {
    const KernelInputs& in = setup.inputs;
    const int na = setup.grid.angles;
    const SymmetryBounds sb = symmetryBounds(in.loopType, na, in.azimuthDeg);
    const int p1 = sb.p1, p2 = sb.p2;

    // The section as the library sees it: the thin resistive skin layer holding the loop,
    // then the user's layers; the reference is a uniform 1E5 ohm-m half-space under it.
    std::array<double, 7> bottom{0.02}, rho{1e8};
    int layers = 1 + in.layers;
    for (int l = 0; l < in.layers; ++l) {
        bottom[static_cast<std::size_t>(l + 1)] = in.bottomM[static_cast<std::size_t>(l)];
        rho[static_cast<std::size_t>(l + 1)] = in.resistivityOhmM[static_cast<std::size_t>(l)];
    }
    const double refBottom[1] = {0.02}, refRho[1] = {100000.0};

    std::vector<FieldRay> real(static_cast<std::size_t>(na)), ref(static_cast<std::size_t>(na));
    std::string pathBuffer;
    auto obtain = [&](int k) -> bool {
        double phi = setup.grid.phi[static_cast<std::size_t>(k)];
        // The reference field is used only for the elliptical correction.
        if (in.elliptical) {
            if (calls) ++*calls;
            if (!callField(setup, field, 1, refBottom, refRho, depthM, phi,
                           ref[static_cast<std::size_t>(k)], pathBuffer)) {
                return false;
            }
        }
        if (calls) ++*calls;
        return callField(setup, field, layers, bottom.data(), rho.data(), depthM, phi,
                         real[static_cast<std::size_t>(k)], pathBuffer);
    };
    auto derive = [&](int k, auto&& transform) {
        real[static_cast<std::size_t>(k)] = transform(real);
        if (in.elliptical) ref[static_cast<std::size_t>(k)] = transform(ref);
    };
    // Multipliers of the derived quadrants. A circle or square is carried onto itself with
    // its current reversed by the mirror x -> -x and unchanged by the half turn, so H at the
    // image point is (-Hx, Hy, Hz) and (-Hx, -Hy, Hz). The lobes of an eight swap places
    // under both, with their opposite currents: the mirror keeps the current, giving
    // (Hx, -Hy, -Hz), and the half turn reverses it, giving (Hx, Hy, -Hz). The mirror
    // y -> -y reverses the current of every shape: (Hx, -Hy, Hz).
    const bool eight = in.loopType == 3 || in.loopType == 4;
    const std::array<double, 3> mirrorX = eight ? std::array<double, 3>{1, -1, -1}
                                                : std::array<double, 3>{-1, 1, 1};
    const std::array<double, 3> halfTurn = eight ? std::array<double, 3>{1, 1, -1}
                                                 : std::array<double, 3>{-1, -1, 1};
    for (int k = 0; k < na; ++k) {
        std::size_t uk = static_cast<std::size_t>(k);
        if (k <= p1) {
            if (in.loopType == 1) {
                if (k == 0) {
                    if (!obtain(0)) return false;
                } else {
                    double phi = setup.grid.phi[uk];
                    derive(k, [&](const std::vector<FieldRay>& v) { return rotatedFromAxis(v[0], phi); });
                }
            } else if (in.loopType == 2 && p1 != na && k > p1 / 2) {
                std::size_t from = static_cast<std::size_t>(p1 - k);
                derive(k, [&](const std::vector<FieldRay>& v) { return exchangedXY(v[from]); });
            } else {
                if (!obtain(k)) return false;
            }
        } else if (k <= p2) {
            std::size_t from = static_cast<std::size_t>(p2 - k);
            derive(k, [&](const std::vector<FieldRay>& v) { return mirrored(v[from], mirrorX[0], mirrorX[1], mirrorX[2]); });
        } else if (k < p1 + p2) {
            std::size_t from = static_cast<std::size_t>(k - p2);
            derive(k, [&](const std::vector<FieldRay>& v) { return mirrored(v[from], halfTurn[0], halfTurn[1], halfTurn[2]); });
        } else {
            std::size_t from = static_cast<std::size_t>(na - 1 - k);
            derive(k, [&](const std::vector<FieldRay>& v) { return mirrored(v[from], 1, -1, 1); });
        }
    }

    // Turn the loop to its azimuth: the field the loop has at a point of its own frame lies,
    // on the ground, at that point turned by the azimuth (re-indexed angles), and its
    // horizontal components turn with it, so that the Earth's field, which stays north,
    // meets them at the angle it meets the turned loop. The turn is the grid angle nearest
    // the azimuth, the one the re-indexing makes. A circle is the same at every azimuth.
    // The last angle is the first one again (2 pi), so the angles repeat every NA - 1 steps:
    // counted modulo NA, every angle below the shift would take the field of the point one
    // step beyond the one it turns to.
    if (in.loopType != 1) {
        int shift = orientationIndex(setup.grid, in.azimuthDeg);
        if (shift != 0) {
            const double turn = setup.grid.phi[static_cast<std::size_t>(shift)];
            const int period = na - 1;
            auto reindex = [&](std::vector<FieldRay>& v) {
                std::vector<FieldRay> turned(v.size());
                for (int k = 0; k < na; ++k) {
                    int from = ((k - shift) % period + period) % period;
                    turned[static_cast<std::size_t>(k)] = turnedComponents(v[static_cast<std::size_t>(from)], turn);
                }
                v.swap(turned);
            };
            reindex(real);
            if (in.elliptical) reindex(ref);
        }
    }

    table.angles = na;
    table.receive.assign(static_cast<std::size_t>(na * kRadii), Complex());
    table.transmit.assign(static_cast<std::size_t>(na * kRadii), Complex());
    const double inc = in.inclinationDeg * kDegToRad;
    const FieldVector zero{};
    for (int k = 0; k < na; ++k) {
        for (int j = 0; j < kRadii; ++j) {
            std::size_t idx = static_cast<std::size_t>(k * kRadii + j);
            const FieldVector& h = real[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
            const FieldVector& ho =
                in.elliptical ? ref[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] : zero;
            transmitReceive(h, ho, inc, in.elliptical, table.receive[idx], table.transmit[idx]);
        }
    }
    return true;
}

}  // namespace mrs::kernel
