/*
 * Holds the toon shading steps the kernel calls in order: an outline test that traces eight
 * neighbouring camera rays, the shade and highlight terms from the sun direction, and the rounding
 * of the resulting colour down to a fixed number of levels.
 */
#include "render/engine/kernel_toon_shade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/material/dirt_occlusion.h"
#include "render/material/scene_units.h"

namespace {

constexpr float ambient = 0.35f;
constexpr float diffuse_weight = 0.65f;

double toon_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Maps a sun cosine to 0.35..1: facing the sun gives 1, and facing away gives the ambient floor of
// 0.35.
float shade_of(float nl) { return std::max(0.0f, nl) * diffuse_weight + ambient; }

}  // namespace

// Stroke and depth tolerance are given in millimetres and converted to scene units; the normal
// tolerance is given in degrees.
bool toon_on_outline(const ray_query_c& query, const double origin[3], const ray_hit_t& primary,
                     const double right[3], const double up[3], double stroke_mm, double z_mm, double n_degrees) {
    const double s = stroke_mm * units_per_mm;
    const double z = z_mm * units_per_mm;
    const float cos_n = std::cos(static_cast<float>(n_degrees * std::numbers::pi / 180.0));
    // The eight neighbours are the hit point offset by one stroke along right, up or both, each
    // traced from the same origin.
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            double direction[3];
            double length2 = 0;
            for (int k = 0; k < 3; ++k) {
                direction[k] = primary.position[k] + i * s * right[k] + j * s * up[k] - origin[k];
                length2 += direction[k] * direction[k];
            }
            const double length = std::sqrt(length2);
            // A neighbour point that coincides with the origin cannot give a direction and counts
            // as an outline.
            if (length < 1e-10) return true;
            for (double& c : direction) c /= length;
            ray_hit_t probe;
            query.intersect(probe, origin, direction, 0, -1, -1, nullptr);
            // An outline is a neighbour that escapes, lies more than z farther or nearer, turns by
            // more than n_degrees, or hits another mesh. The absolute cosine treats a flipped
            // normal as unchanged; 30 degrees gives cos_n 0.866.
            if (!probe.hit || std::fabs(probe.distance - primary.distance) > z ||
                std::fabs(static_cast<float>(toon_dot(probe.normal, primary.normal))) < cos_n || probe.mesh != primary.mesh)
                return true;
        }
    }
    return false;
}

toon_terms_t toon_terms(const double sun[3], const double normal[3], const double direction[3], TOON_MATERIAL_MODE mode,
                        float shininess, bool shading, bool shadow_test, bool sun_blocked) {
    toon_terms_t terms;
    float nl = static_cast<float>(toon_dot(sun, normal));
    if (shading) {
        if (mode == TOON_MATERIAL_PLASTIC || mode == TOON_MATERIAL_METALLIC) {
            double h[3];
            // The direction points into the surface, so sun minus direction is the half vector
            // between the sun and the eye.
            for (int k = 0; k < 3; ++k) h[k] = sun[k] - direction[k];
            const double length = std::sqrt(toon_dot(h, h));
            const double hn = length > 1e-10 ? toon_dot(h, normal) / length : 0.0;
            terms.highlight = std::pow(std::max(0.0f, static_cast<float>(hn)), shininess);
            if (mode == TOON_MATERIAL_METALLIC) {
                // Metallic surfaces take their shade from the highlight lobe instead of the sun
                // cosine and add no separate highlight.
                nl = terms.highlight;
                terms.highlight = 0;
            }
        }
        terms.shade = shade_of(nl);
    }
    // This runs even with shading off; a blocked sun or a surface facing away drops to ambient.
    if (shadow_test && (sun_blocked || nl <= 0)) {
        terms.shade = ambient;
        terms.highlight = 0;
    }
    return terms;
}

color3_t toon_levels(const color3_t& diffuse, const color3_t& specular, const toon_terms_t& terms, int32_t levels) {
    const float l = static_cast<float>(levels);
    color3_t out;
    for (int k = 0; k < 3; ++k)
        out[k] = std::trunc((diffuse[k] * terms.shade + specular[k] * terms.highlight) * l) / l;
    return out;
}
