/*
 * Gives an emitter layer's emission at a hit. `get_power` gives power per unit area. `eval` scales
 * the layer's colour by that power and by the material's opacity, in any direction. `sample`
 * scatters nothing.
 */
#include "render/material/brdf_emitter.h"

#include "render/engine/ray_hit.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/mesh.h"

void brdf_emitter_c::get_power(lvx_thread_c&, const ray_query_c&, const ray_hit_t& hit, bool, double& out) const {
    // Only units 1 is a total to spread over the mesh; any other value is returned as it is. For
    // example, 400 over an area of 2 gives 200.
    if (units != 1) {
        out = power;
        return;
    }
    // A mesh without area has no surface to spread the power over.
    const double area = hit.mesh ? hit.mesh->area : 0;
    out = area > 0 ? power / area : 0;
}

void brdf_emitter_c::eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                          spectrum_t& out, const double*, const double*) const {
    double x;
    get_power(worker, tree, hit, eye, x);
    layer->get_color(worker, tree, hit, out);
    double opacity;
    const material_c* material = hit.mesh ? hit.mesh->material : nullptr;
    // Opacity scales the power only when the material reports a value for it; otherwise the power
    // is left unchanged.
    if (material && material->get_opacity(worker, tree, hit, hit.uv, opacity)) x *= opacity;
    for (double& band : out.v) band *= x;
}

int32_t brdf_emitter_c::sample(lvx_thread_c&, const ray_query_c&, ray_hit_t&, bool, int32_t, spectrum_t&,
                               const double*, double*, double&, double&, double&, double&) const {
    // Returns without writing `wo`, `weight` or any random number.
    return BRDF_SAMPLE_DIFFUSE;
}
