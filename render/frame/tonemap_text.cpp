#include "foundation/inic/inic_group.h"
#include "render/frame/tonemap.h"

bool tonemap_c::write_group(std::FILE* file) const {
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        std::fputc('\n', file);
        tone[s].save_inic(file, "", false);
        std::fputc('\n', file);
        post[s].save_inic(file, "", false);
        std::fputc('\n', file);
        lens[s].save_inic(file, "", false);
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
        find_or_create_keyframe(body->get_int("frame", 0))->read_group(*body);
    }

    infotag = group.get("infotag", 0) != nullptr;
    histogram = group.get("histogram", 0) != nullptr;
    evaluate_keyframes(0);
    copy_set(TONEMAP_SET_BLENDING, TONEMAP_SET_MAIN);
    return true;
}
