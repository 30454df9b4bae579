#include "render/scene/unreadable_textures.h"

#include <string>
#include <unordered_set>

#include "foundation/trace.h"
#include "render/engine/kernel.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/custom_map.h"
#include "render/scene/scene.h"

namespace {

class unreadable_textures_c {
public:
    explicit unreadable_textures_c(trace_c& trace) : trace(trace) {}

    void check(const lvx_map_c& map) {
        if (!map.active()) return;
        const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(map.submap.get());
        if (!bitmap || bitmap->loaded) return;
        const char* path = bitmap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH);
        if (*path && reported.insert(path).second)
            trace.warning("Texture %s could not be read: shown as a placeholder", path);
    }
    void check(const pblock_c& block) {
        for (int32_t i = 0; i < block.value_count(); ++i) {
            const pvalue_c* value = block.value(i);
            if (value->custom == &custom_map && value->custom_data)
                check(*static_cast<const lvx_map_c*>(value->custom_data));
        }
    }

private:
    trace_c& trace;
    std::unordered_set<std::string> reported;
};

}  // namespace

void warn_unreadable_textures(const lvx_scene_c& scene, trace_c& trace) {
    unreadable_textures_c unreadable(trace);
    const pblock_c* const blocks[] = {&scene.kernels[0]->settings, &scene.kernels[1]->settings, &scene.export_block,
                                      &scene.output_block,          &scene.render_block,          &scene.ozm_block,
                                      &scene.sky_block,             &scene.environment_block,     &scene.background_block,
                                      &scene.reflection_block};
    for (const pblock_c* block : blocks) unreadable.check(*block);
    for (const material_c* material : scene.materials)
        material->for_each_map([&unreadable](lvx_map_c& map) { unreadable.check(map); });
}
