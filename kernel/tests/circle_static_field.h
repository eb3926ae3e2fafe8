// The closed-form static field of a circular loop, for the tests.
#pragma once

#include <cmath>

namespace mrs::kernel::test {

// K(m) and E(m), m = k^2 < 1, by the arithmetic-geometric mean (Abramowitz and Stegun 1964,
// 17.6), to rounding in about five steps.
inline void ellipticKE(double m, double& k, double& e) {
    const double pi = 3.141592653589793;
    double a = 1.0, b = std::sqrt(1.0 - m), sum = 0.5 * m, power = 0.5;
    for (int n = 0; n < 40 && std::fabs(a - b) > 1e-15 * a; ++n) {
        const double c = 0.5 * (a - b), an = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = an;
        power *= 2.0;
        sum += power * c * c;
    }
    k = pi / (2.0 * a);
    e = k * (1.0 - sum);
}

// Radial and vertical field (A/m per ampere) of a circle of radius a whose current turns
// from x toward y, at distance rho from its axis and z beyond its plane (z down; Smythe
// 1950, 7.10): elliptic integrals of m = 1 - alpha^2 / beta^2.
inline void circleStaticField(double a, double rho, double z, double& hRho, double& hZ) {
    const double pi = 3.141592653589793;
    const double s2 = a * a + rho * rho + z * z;
    const double alpha2 = s2 - 2.0 * a * rho, beta2 = s2 + 2.0 * a * rho, beta = std::sqrt(beta2);
    double k, e;
    ellipticKE(1.0 - alpha2 / beta2, k, e);
    hZ = ((a * a - rho * rho - z * z) * e + alpha2 * k) / (2.0 * pi * alpha2 * beta);
    hRho = rho > 1e-9 ? z * ((a * a + rho * rho + z * z) * e - alpha2 * k) / (2.0 * pi * alpha2 * beta * rho) : 0.0;
}

}  // namespace mrs::kernel::test
