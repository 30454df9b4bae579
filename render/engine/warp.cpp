/*
 * Maps pairs of uniform numbers to points on the unit disk, to directions on the unit sphere, and
 * to cosine-weighted directions about a normal. sample_cosine_direction builds a tangent frame
 * with orthonormal_basis, takes a disk point from concentric_disk, and lifts it onto the
 * hemisphere at height sqrt(1 - x² - y²).
 */
#include "render/engine/warp.h"

#include <cmath>

namespace {

// The angles are built from single-precision constants.
constexpr double quarter_pi = static_cast<double>(0.78539816339744830962f);
constexpr double two_pi = static_cast<double>(6.28318530717958647692f);

void normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

}  // namespace

void concentric_disk(double u1, double u2, double out[2]) {
    const double a = 2.0 * u1 - 1.0;
    const double b = 2.0 * u2 - 1.0;
    double r, phi;
    // The tests on a against b and -b pick one of four wedges of the square [-1, 1]². r is the
    // coordinate with the larger size, and phi sweeps a quarter turn within each wedge. For
    // example, u = (1, 1) gives a = b = 1, the second branch, r = 1 and phi = π/4, which is (√½,
    // √½).
    if (a > -b) {
        if (a > b) {
            r = a;
            phi = quarter_pi * (b / a);
        } else {
            r = b;
            phi = quarter_pi * (2.0 - a / b);
        }
    } else if (b > a) {
        r = -a;
        phi = quarter_pi * (4.0 + b / a);
    } else {
        r = -b;
        // At the square's centre a = b = 0 reaches this branch; b = 0 gives phi 0 instead of 0/0,
        // and r is zero anyway.
        phi = b != 0 ? quarter_pi * (6.0 - a / b) : 0.0;
    }
    out[0] = r * std::cos(phi);
    out[1] = r * std::sin(phi);
}

void concentric_disk_inplace(double& u1, double& u2) {
    double p[2];
    concentric_disk(u1, u2, p);
    u1 = p[0];
    u2 = p[1];
}

void sample_uniform_sphere(double u1, double u2, double out[3]) {
    const double phi = u1 * two_pi;
    const double z = 2.0 * u2 - 1.0;
    const double s = std::sqrt(1.0 - z * z);
    out[0] = std::cos(phi) * s;
    out[1] = std::sin(phi) * s;
    out[2] = z;
}

void orthonormal_basis(const double n[3], double a[3], double b[3]) {
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    double t[3];
    // t is perpendicular to n and drops n's smallest component, so t never shrinks toward zero.
    // For n = (0, 0, 1) the last branch gives t = (0, -1, 0), and a = t × n = (-1, 0, 0).
    if (std::fmin(ax, ay) > az) {
        t[0] = -n[1], t[1] = n[0], t[2] = 0;
    } else if (ax > ay) {
        t[0] = -n[2], t[1] = 0, t[2] = n[0];
    } else {
        t[0] = 0, t[1] = -n[2], t[2] = n[1];
    }
    a[0] = t[1] * n[2] - t[2] * n[1];
    a[1] = t[2] * n[0] - t[0] * n[2];
    a[2] = t[0] * n[1] - t[1] * n[0];
    normalise(a);
    for (int i = 0; i < 3; ++i) b[i] = t[i];
    normalise(b);
}

void sample_cosine_direction(const double n[3], double u1, double u2, double out[3]) {
    double a[3], b[3], d[2];
    orthonormal_basis(n, a, b);
    concentric_disk(u1, u2, d);
    // Rounding can put a disk point just past the rim, so a negative h2 gives height 0 rather than
    // the square root of a negative.
    const double h2 = 1.0 - d[0] * d[0] - d[1] * d[1];
    const double h = h2 > 0 ? std::sqrt(h2) : 0.0;
    for (int i = 0; i < 3; ++i) out[i] = h * n[i] + d[0] * a[i] + d[1] * b[i];
}
