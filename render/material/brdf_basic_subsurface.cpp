// The isotropic sub-surface walk of a basic layer: into the body, one free
// flight, at most one scattering, out through the nearest surface.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/engine/warp.h"
#include "render/material/brdf_basic.h"
#include "render/material/dirt_occlusion.h"
#include "render/material/layer.h"
#include "render/material/scene_units.h"

namespace {

// How far below the surface the walk starts (0.1 cm); it counts as travelled.
constexpr double entry_depth = 0.1 * units_per_cm;
// The "sss" "Absorption" row's lower limit, which values from files may
// undercut.
constexpr double shortest_absorption = 0.001 * units_per_cm;

double distance(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

void brdf_basic_c::sample_subsurface(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit,
                                     spectrum_t& weight, double u1, double u2, double wo[3]) const {
    std::copy_n(hit.normal, 3, wo);
    if (hit.back_face) {
        weight = spectrum_t{};
        return;
    }
    lvx_rqmc_c& twister = worker.sampler;
    double p[3], d[3];
    for (int i = 0; i < 3; ++i) p[i] = hit.position[i] - hit.geometric_normal[i] * entry_depth;
    const double inward[3] = {-hit.normal[0], -hit.normal[1], -hit.normal[2]};
    const double a = twister.random2();
    const double b = twister.random2();
    sample_cosine_direction(inward, a, b, d);

    // A draw of 1 would make the flight endless; a body that does not
    // scatter (density 0 from a file) lets it run to the far side.
    const double flight = density > 0
                              ? -std::log(std::max(1 - twister.random2(), DBL_MIN)) / density * units_per_cm
                              : INFINITY;
    ray_hit_t exit;
    tree.intersect(exit, p, d, -1, -1, flight, nullptr);
    double travelled = entry_depth;
    if (!exit.hit) {
        if (!std::isfinite(flight)) {
            weight = spectrum_t{};
            return;
        }
        for (int i = 0; i < 3; ++i) p[i] += d[i] * flight;
        const double su = twister.random2();
        const double sv = twister.random2();
        sample_uniform_sphere(su, sv, d);
        tree.intersect(exit, p, d, -1, -1, -1, nullptr);
        travelled += flight;
    }
    if (!exit.hit) {
        weight = spectrum_t{};
        return;
    }
    travelled += distance(exit.position, p);
    if (exit.back_face) {
        // Normals face the ray, which leaves the body here: turn them outward.
        for (int i = 0; i < 3; ++i) {
            exit.normal[i] = -exit.normal[i];
            exit.geometric_normal[i] = -exit.geometric_normal[i];
        }
        exit.back_face = 0;
    }
    hit = exit;
    sample_diffuse(worker, tree, hit, weight, u1, u2, wo);
    spectrum_t transmitted;
    layer->get_sss_color(worker, tree, hit, transmitted);
    double absorption = shortest_absorption;
    layer->get_sss_absorption(absorption);
    spectrum_pow(transmitted, travelled / (absorption > shortest_absorption ? absorption : shortest_absorption),
                 transmitted);
    for (int band = 0; band < spectrum_bands; ++band) weight[band] *= transmitted[band];
}
