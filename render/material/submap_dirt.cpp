#include "render/material/submap_dirt.h"

#include "foundation/image/img_format.h"
#include "render/engine/thread.h"
#include "render/material/dirt_occlusion.h"
#include "render/material/procedural.h"
#include "render/material/scene_units.h"

lvx_submap_dirt_c::lvx_submap_dirt_c() {
    // The range row has no listener: changing it leaves the preview alone.
    blocks[SUBMAP_BLOCK_KIND].create(
        "ao", "Ambient occlusion", this,
        {PBLOCK_TAG_BEGIN,
         DIRT_RANGE, "Range", "Dirt range", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

int32_t lvx_submap_dirt_c::get_format() const { return OZMSDK_IMG_FORMAT_R32F; }

void lvx_submap_dirt_c::evaluate(lvx_thread_c* thread, const ray_query_c* scene, const ray_hit_t* hit,
                                 const double uv[2], color3_t& out, bool) const {
    float value;
    if (!thread || !scene || !hit) {
        value = float(tile_fraction(uv[0]));
    } else {
        // Centimetres to scene units; kept to its limits, since a negative
        // range would lift the bound altogether.
        const float range = blocks[SUBMAP_BLOCK_KIND].limited_float(DIRT_RANGE) * float(units_per_cm);
        value = dirt_occlusion(thread->sampler, *scene, *hit, range);
    }
    out = {{value, value, value}};
}
