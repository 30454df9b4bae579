/*
 * Calls a visitor on every map row a scene holds. A row is found by scanning a parameter block for
 * values handled by custom_map that carry data. The filed walk covers both kernels' settings, the
 * scene's own blocks, each tonemap set's tone, post and lens blocks, and every keyframe's master
 * and layer blocks. The full walk adds the blending state in use, and both walks end with each
 * material's maps.
 */
#include "render/scene/scene_maps.h"

#include "render/engine/kernel.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/scene/custom_map.h"
#include "render/scene/scene.h"

namespace {

void visit_block(const pblock_c& block, const std::function<void(lvx_map_c&)>& visit) {
    for (int32_t i = 0; i < block.value_count(); ++i) {
        const pvalue_c* value = block.value(i);
        // A value without custom data is skipped even when custom_map handles it.
        if (value->custom == &custom_map && value->custom_data) visit(*static_cast<lvx_map_c*>(value->custom_data));
    }
}

void visit_keyframe(const tonemap_keyframe_c& keyframe, const std::function<void(lvx_map_c&)>& visit) {
    for (const pblock_c& block : keyframe.master) visit_block(block, visit);
    for (const pblock_c& block : keyframe.layers) visit_block(block, visit);
}

// The scene's own maps that its file holds: all but the blending state in
// use, which comes from the keyframes.
void visit_filed(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit) {
    // Both kernel pointers are dereferenced unchecked, so both must be set.
    const pblock_c* const blocks[] = {&scene.kernels[0]->settings, &scene.kernels[1]->settings, &scene.export_block,
                                      &scene.output_block,          &scene.render_block,          &scene.ozm_block,
                                      &scene.sky_block,             &scene.environment_block,     &scene.background_block,
                                      &scene.reflection_block};
    for (const pblock_c* block : blocks) visit_block(*block, visit);
    const tonemap_c& tonemap = scene.tonemap;
    // Each set gives three blocks, visited as tone, post, then lens.
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        visit_block(tonemap.tone[s], visit);
        visit_block(tonemap.post[s], visit);
        visit_block(tonemap.lens[s], visit);
    }
    // Keyframes are visited in list order, from first to last.
    for (const list_node_t* node = tonemap.keyframes.first; node; node = node->next)
        visit_keyframe(*tonemap_c::keyframe_at(node), visit);
}

void visit_materials(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit) {
    for (const material_c* material : scene.materials) material->for_each_map(visit);
}

// The scene's own maps: those its file holds, then the blending state's.
void visit_own(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit) {
    visit_filed(scene, visit);
    visit_keyframe(scene.tonemap.current, visit);
}

}  // namespace

void for_all_scene_maps(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit) {
    visit_own(scene, visit);
    visit_materials(scene, visit);
}

// This differs from for_all_scene_maps only by leaving out tonemap.current.
void for_all_filed_scene_maps(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit) {
    visit_filed(scene, visit);
    visit_materials(scene, visit);
}
