/*
 * Keeps one patch per mesh. create rebuilds both lists; compile tessellates the first min(patches,
 * meshes) pairs before the model's own compile.
 */
#include "rt/world/entity_surface.h"

#include <algorithm>

void ozm_entity_surface_c::create(int32_t n) {
    ozm_entity_model_c::create(n);
    patches.clear();
    for (int32_t i = 0; i < n; ++i) patches.push_back(std::make_unique<ozm_entity_surface_nurbs_c>());
}

void ozm_entity_surface_c::compile(trace_c* trace) {
    const size_t n = std::min(patches.size(), meshes.size());
    for (size_t i = 0; i < n; ++i) patches[i]->tessellate(*meshes[i]);
    ozm_entity_model_c::compile(trace);
}
