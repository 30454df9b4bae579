/*
 * Defaults for kinds that do not override them: power 1, zero connection value, choice density 1;
 * and the roughness-to-Phong-exponent conversion.
 */
#include "render/material/brdf.h"

#include <algorithm>

void brdf_c::get_power(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, bool, double& out) const { out = 1.0; }

void brdf_c::eval_connection(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, bool, spectrum_t& out,
                             const double*, const double*) const {
    out = spectrum_t{};
}

double brdf_c::choice_density(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, const double*) const {
    return 1.0;
}

void roughness_to_exponent(double& exponent, float roughness) {
    // NaN from a map counts as the smoothest.
    const double x = roughness > 0.001f ? std::min(static_cast<double>(roughness), 99.999) : 0.001;
    // Roughness 1 gives 100^3 = 1e6; at the 99.999 cap the exponent is near 1.
    const double g = 100 / x;
    exponent = g * g * g;
}
