/*
 * Implements the glossy lobe: a bilinear lookup of the energy lost below the surface, and a Phong
 * microfacet distribution that the constructor fixes once per hit. The constructor sets the
 * exponents gr and ga and the frame x, y, n; sample_normal draws from that frame and density
 * evaluates the same distribution, so the two must change together.
 */
#include "render/material/glossy_lobe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/material/brdf.h"
#include "render/material/glossy_energy_table.h"
#include "render/material/vec3.h"
#include "render/engine/warp.h"

float glossy_energy_loss(double cosine, float roughness) {
    // Written so that NaNs land on class 0.
    const float c100 = static_cast<float>(100 * (cosine > 0 ? std::min(cosine, 1.0) : 0.0));
    // A NaN roughness fails the comparison and becomes 0, the mirror row.
    const float r = roughness > 0 ? std::min(roughness, 100.0f) : 0.0f;
    // Truncation gives the classes; the neighbours are capped at 100, so at cosine 1 the fraction
    // xc is 0 and the repeated column adds nothing. Example: cosine 0.255, roughness 50 gives c100
    // 25.5, ci 25, xc 0.5, the mean of t[50][25] and t[50][26].
    const int ci = static_cast<int>(c100), ri = static_cast<int>(r);
    const int ci1 = std::min(ci + 1, 100), ri1 = std::min(ri + 1, 100);
    const float xc = c100 - static_cast<float>(ci);
    const float xr = r - static_cast<float>(ri);
    const auto& t = glossy_energy_table;
    return static_cast<float>(t[ri][ci]) * (1 - xr) * (1 - xc) + static_cast<float>(t[ri][ci1]) * (1 - xr) * xc +
           static_cast<float>(t[ri1][ci]) * xr * (1 - xc) + static_cast<float>(t[ri1][ci1]) * xr * xc;
}

glossy_lobe_c::glossy_lobe_c(const double normal[3], const double tangent_v[3], float roughness, float anisotropy,
                             float rotation_degrees) {
    std::copy_n(normal, 3, n);
    roughness_to_exponent(gr, roughness);
    // Below the threshold both exponents are equal and the azimuth is uniform, so any frame about
    // n will do.
    anisotropic = anisotropy >= 1e-10f;
    if (!anisotropic) {
        ga = gr;
        orthonormal_basis(n, x, y);
        return;
    }
    // Roughness is pulled toward 100 by anisotropy squared: roughness 40 with anisotropy 0.7 gives
    // 60 * 0.49 + 40 = 69.4, so ga is below gr and the lobe is wider along x.
    roughness_to_exponent(ga, (100 - roughness) * anisotropy * anisotropy + roughness);
    double b[3], c[3];
    // b = n x tangent_v and c = n x b, the tangent made perpendicular to n and negated. With n
    // (0,0,1) and tangent (0,1,0): b = (-1,0,0) and c = (0,-1,0).
    vec3_cross(n, tangent_v, b);
    vec3_normalise(b, 1e-10);
    vec3_cross(n, b, c);
    vec3_normalise(c, 1e-10);
    const double phi = rotation_degrees * std::numbers::pi / 180;
    const double s = std::sin(phi), k = std::cos(phi);
    // Rotates the (c, b) pair by phi: at 0 degrees x = c and y = b; at 90 degrees x = b and y =
    // -c.
    for (int i = 0; i < 3; ++i) {
        x[i] = b[i] * s + c[i] * k;
        y[i] = b[i] * k - c[i] * s;
    }
}

void glossy_lobe_c::sample_normal(double u1, double u2, double m[3]) const {
    constexpr double pi = std::numbers::pi;
    double phi, cos_theta;
    if (anisotropic) {
        // The azimuth of a lobe stretched by q, quadrant by quadrant so that
        // tan keeps to its principal branch.
        const double q = std::sqrt((ga + 1) / (gr + 1));
        if (u1 < 0.25) {
            phi = std::atan(q * std::tan(2 * pi * u1));
        } else if (u1 < 0.5) {
            phi = pi - std::atan(q * std::tan(2 * pi * (u1 - 0.25)));
        } else if (u1 < 0.75) {
            phi = pi + std::atan(q * std::tan(2 * pi * (u1 - 0.5)));
        } else {
            phi = 2 * pi - std::atan(q * std::tan(2 * pi * (u1 - 0.75)));
        }
        const double c = std::cos(phi), s = std::sin(phi);
        // The exponent blends ga along x (cos^2 phi) and gr along y (sin^2 phi); (1 - u2)^(1/(G +
        // 1)) inverts the Phong distribution, with u2 = 0 giving the axis.
        cos_theta = std::pow(1 - u2, 1 / (ga * c * c + gr * s * s + 1));
    } else {
        phi = 2 * pi * u1;
        cos_theta = std::pow(1 - u2, 1 / (gr + 1));
    }
    // The max keeps rounding in cos_theta^2 above 1 from producing a NaN.
    const double sin_theta = std::sqrt(std::max(0.0, 1 - cos_theta * cos_theta));
    const double a = std::cos(phi) * sin_theta, b = std::sin(phi) * sin_theta;
    for (int i = 0; i < 3; ++i) m[i] = x[i] * a + y[i] * b + n[i] * cos_theta;
    vec3_normalise(m);
}

double glossy_lobe_c::density(const double m[3], double nm) const {
    if (!anisotropic) return (gr + 1) * std::pow(nm, gr);
    // sqrt((ga+1)(gr+1)) normalises the stretched lobe; when ga equals gr it is gr + 1, the
    // isotropic factor.
    const double scale = std::sqrt((ga + 1) * (gr + 1));
    const double sin2 = 1 - nm * nm;
    // At the lobe's axis the exponent is 0 / 0 and the power is 1.
    if (sin2 < 1e-12) return scale;
    const double xm = vec3_dot(x, m), ym = vec3_dot(y, m);
    // With xm = sin(theta) cos(phi) and ym = sin(theta) sin(phi), the exponent reduces to ga cos^2
    // phi + gr sin^2 phi, the same blend that sample_normal uses.
    return std::pow(nm, (ga * xm * xm + gr * ym * ym) / sin2) * scale;
}
