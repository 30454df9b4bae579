#include <algorithm>

#include "foundation/inic/inic_group.h"
#include "render/frame/tonemap.h"
#include "render/material/map.h"

namespace {

bool plain_values_default(const pblock_c& block) {
    for (int32_t i = 0; i < block.value_count(); ++i)
        if (!block.value(i)->custom && !block.value(i)->is_default()) return false;
    return true;
}

// A lens block as constructed: plain values and both diaphragm maps (off,
// no path, an untouched bitmap submap). Such a block writes no group, so
// an all-default tonemapping writes nothing but its empty lines.
bool lens_at_defaults(const pblock_c& lens) {
    if (!plain_values_default(lens)) return false;
    for (int32_t v : {TONEMAP_LENS_APERTURE, TONEMAP_LENS_OBSTACLE}) {
        const auto* map = static_cast<const lvx_map_c*>(lens.custom_data(v));
        if (!map) continue;
        if (!plain_values_default(map->factor_block) || !plain_values_default(map->resource_block)) return false;
        if (map->submap->type_id() != SUBMAP_BITMAP) return false;
        for (int32_t b = 0; b < map->submap->block_count(); ++b)
            if (!plain_values_default(map->submap->blocks[b])) return false;
    }
    return true;
}

}  // namespace

bool tonemap_c::write_group(std::FILE* file) const {
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        std::fputc('\n', file);
        tone[s].save_inic(file, "", false);
        std::fputc('\n', file);
        post[s].save_inic(file, "", false);
        std::fputc('\n', file);
        if (!lens_at_defaults(lens[s])) lens[s].save_inic(file, "", false);
    }
    for (const list_node_t* node = keyframes.first; node; node = node->next) {
        std::fputs("\nkeyframeDef\n{\n", file);
        keyframe_at(node)->write_group(file);
        std::fputs("}\n", file);
    }
    if (infotag) std::fputs("\ninfotag\n", file);
    if (histogram) std::fputs("\nhistogram\n", file);
    return true;
}

bool tonemap_c::read_group(const inic_group_c& group) {
    const tonemap_keyframe_c* first = find_or_create_keyframe(0);
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        tone[s].load_inic(&group);
        post[s].load_inic(&group);
        lens[s].load_inic(&group);
    }
    current.copy_set(*first, TONEMAP_SET_BLENDING);

    const int32_t count = group.count("keyframeDef");
    for (int32_t i = 0; i < count; ++i) {
        // A statement without a body names frame 0, which exists, and
        // has nothing to read.
        const inic_group_c* body = group.get_group("keyframeDef", i);
        if (!body) continue;
        // The timeline has frames 0 to keyframe_last_frame only.
        const int32_t frame = std::clamp(body->get_int("frame", 0), 0, keyframe_last_frame);
        find_or_create_keyframe(frame)->read_group(*body);
    }

    infotag = group.get("infotag", 0) != nullptr;
    histogram = group.get("histogram", 0) != nullptr;
    evaluate_keyframes(0);
    copy_set(TONEMAP_SET_BLENDING, TONEMAP_SET_MAIN);
    return true;
}
