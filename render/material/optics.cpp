/*
 * Computes scalar Fresnel weights and unit reflection and refraction directions on three-double
 * vectors; each function writes its result through its output arguments.
 */
#include "render/material/optics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector stays zero rather than turning into NaNs.
void normalise(double v[3]) {
    const double length = std::sqrt(dot(v, v));
    if (length > 0) {
        for (int i = 0; i < 3; ++i) v[i] /= length;
    }
}

}  // namespace

void fresnel_curve(double& weight, float cutoff_degrees, float bending, double cosine) {
    const float k = std::cos(cutoff_degrees * std::numbers::pi_v<float> / 180.0f);
    const float c = float(std::clamp(cosine, 0.0, 1.0));
    // Written so that a NaN cut-off also gives 0.
    if (!(c <= k)) {
        weight = 0;
        return;
    }
    // With a bending of 0 or less the exponent is infinite: any base below 1 gives 0, and a base
    // of exactly 1 (cosine 0) gives 1.
    const float exponent = bending > 0 ? 1.0f / (0.1f * bending) : std::numeric_limits<float>::infinity();
    weight = std::pow((k - c) / std::max(k, 0.01f), exponent);
}

void fresnel_dielectric(double& reflectance, bool exiting, double ratio, double cosine, bool& total_reflection) {
    if (!(ratio > 0)) ratio = 1;
    // The cosine is kept below 1 so the incidence angle is never 0, where both the tangent and the
    // sine quotients would be 0 / 0.
    const double c = std::clamp(cosine, 0.0, 0.9999999999);
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    const double sine = exiting ? s * ratio : s / ratio;
    if (sine > 1) {
        reflectance = 1;
        total_reflection = true;
        return;
    }
    const double ti = std::acos(c);
    const double tt = std::asin(sine);
    const double t = std::tan(ti - tt) / std::tan(ti + tt);
    const double p = std::sin(ti - tt) / std::sin(ti + tt);
    reflectance = 0.5 * (t * t + p * p);
    total_reflection = false;
}

void refract_direction(const double d[3], const double n[3], double eta, double out[3]) {
    const double c = dot(n, d);
    const double k = std::max(0.0, 1 - eta * eta * (1 - c * c));
    // With c = n·d negative for d against n, out = eta d + (eta cos_i - sqrt(k)) n, the vector
    // form of Snell's law.
    const double along_n = eta * c + std::sqrt(k);
    for (int i = 0; i < 3; ++i) out[i] = eta * d[i] - along_n * n[i];
    normalise(out);
}

void reflect_direction(double out[3], const double d[3], const double n[3]) {
    // This is taken before any write, which is why out may alias d.
    const double twice = 2 * dot(d, n);
    for (int i = 0; i < 3; ++i) out[i] = d[i] - twice * n[i];
    normalise(out);
}
