/*
 * Sizes trim curves and patches for evaluation. Each create first empties the object, then
 * allocates zeroed control points and builds the evaluator, which reads them back through cv and
 * weight.
 */
#include "rt/world/surface_patch.h"

bool ozm_entity_surface_nurbs_trim_c::create(int32_t n, int32_t k) {
    points.clear();
    eval.reset();
    if (n < 0 || k < 0) return false;
    points.assign(static_cast<size_t>(n) + 1, ozmsdk_vec3_c(0));
    eval = std::make_unique<isurf2_c>(*this, n, k);
    return true;
}

bool ozm_entity_surface_nurbs_c::create(int32_t nu_, int32_t nv_, int32_t ku, int32_t kv, int32_t ntrims,
                                        bool reversed_) {
    trims.clear();
    cvs.clear();
    eval.reset();
    nu = nv = 0;
    reversed = false;
    // The counts are checked only after the reset, so a failed call leaves nu = nv = 0, no
    // vertices or trims, no evaluator, and ready() false.
    if (nu_ < 0 || nv_ < 0 || ku < 0 || kv < 0 || ntrims < 0) return false;
    nu = nu_;
    nv = nv_;
    reversed = reversed_;
    cvs.assign(static_cast<size_t>(nu + 1) * static_cast<size_t>(nv + 1), ozmsdk_vec4_c(0));
    for (int32_t i = 0; i < ntrims; ++i) trims.push_back(std::make_unique<ozm_entity_surface_nurbs_trim_c>());
    eval = std::make_unique<isurf3_c>(*this, nu, nv, ku, kv);
    return true;
}

void ozm_entity_surface_nurbs_c::cv(ozmsdk_vec3_c& out, int32_t i, int32_t j) const {
    const ozmsdk_vec4_c& c = vertex(i, j);
    out = {c.x, c.y, c.z};
}
