#include "mrs/kernel/rotating_fields.h"

#include <cmath>

namespace mrs::kernel {

EarthFieldFrame earthFieldFrame(double inclinationRad, double azimuthRad) {
    // North and down in the loop's frame: the loop's axis is turned clockwise (from north
    // toward east) by the azimuth, so north lies at -azimuth from it.
    const double ca = std::cos(azimuthRad), sa = std::sin(azimuthRad);
    const std::array<double, 3> north{ca, -sa, 0.0}, down{0.0, 0.0, 1.0};
    const double ci = std::cos(inclinationRad), si = std::sin(inclinationRad);
    EarthFieldFrame f;
    for (std::size_t a = 0; a < 3; ++a) {
        f.b[a] = ci * north[a] - si * down[a];
        f.alpha[a] = si * north[a] + ci * down[a];
    }
    f.beta = {f.b[1] * f.alpha[2] - f.b[2] * f.alpha[1], f.b[2] * f.alpha[0] - f.b[0] * f.alpha[2],
              f.b[0] * f.alpha[1] - f.b[1] * f.alpha[0]};
    return f;
}

void rotatingParts(const FieldVector& h, const EarthFieldFrame& f, Complex& receive, Complex& transmit) {
    // Components on alpha and beta in the papers' convention exp(-i omega t): the
    // conjugates of the library's.
    Complex ba, bb;
    for (std::size_t a = 0; a < 3; ++a) {
        const Complex c(h[a], -h[a + 3]);
        ba += f.alpha[a] * c;
        bb += f.beta[a] * c;
    }
    ba *= kMu0;
    bb *= kMu0;
    const Complex i(0.0, 1.0);
    transmit = 0.5 * (ba + i * bb);
    receive = ba - i * bb;
}

}  // namespace mrs::kernel
