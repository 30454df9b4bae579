#include "render/material/dirt_occlusion.h"

#include "render/engine/ray_hit.h"
#include "render/engine/sampler.h"
#include "render/engine/warp.h"

float dirt_occlusion(lvx_rqmc_c& sampler, const ray_query_c& scene, const ray_hit_t& hit, double range) {
    const double r1 = sampler.random2();
    const double r2 = sampler.random2();
    double direction[3];
    sample_cosine_direction(hit.normal, r1, r2, direction);
    ray_hit_t found;
    // -1: the camera's clipping plane does not apply to occlusion rays. A
    // negative upper distance would mean no bound at all.
    scene.intersect(found, hit.position, direction, -1, -1.0, range > 0 ? range : 0.0, nullptr);
    return found.hit ? 1.0f : 0.0f;
}
