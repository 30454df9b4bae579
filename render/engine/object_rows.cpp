/*
 * Copies each object's light layer and camera exclusion into rows sorted by address, so find can
 * binary-search them. read must run before layer or hidden_from_camera; an object absent from the
 * rows gets layer 0 and is not hidden.
 */
#include "render/engine/object_rows.h"

#include <algorithm>
#include <functional>

#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

void object_rows_c::read(const lvx_scene_c& scene) {
    rows.clear();
    const lvx_frame_c* frame = scene.current();
    if (!frame) return;
    for (const lvx_object_c* object : frame->objects) {
        // A value from a file may lie outside the list; the frame has only
        // these channels.
        const int32_t layer =
            std::clamp(object->blocks[OBJECT_BLOCK_OBJECT].get_int(OBJECT_BLENDING), 0, light_layer_count - 1);
        const bool hidden = object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE) == EXCLUDE_CAMERA &&
                            !(object->material_flags & MATERIAL_GHOST);
        rows.push_back({object, layer, hidden});
    }
    // std::less gives a total order on the pointers, which the lower_bound in find relies on; an
    // object listed twice keeps two rows, and find returns the first.
    std::sort(rows.begin(), rows.end(),
              [](const row_t& a, const row_t& b) { return std::less<>()(a.object, b.object); });
}

const object_rows_c::row_t* object_rows_c::find(const lvx_object_c* object) const {
    const auto at = std::lower_bound(rows.begin(), rows.end(), object, [](const row_t& row, const lvx_object_c* o) {
        return std::less<>()(row.object, o);
    });
    return at != rows.end() && at->object == object ? &*at : nullptr;
}

int32_t object_rows_c::layer(const lvx_object_c* object) const {
    const row_t* row = find(object);
    return row ? row->layer : 0;
}

bool object_rows_c::hidden_from_camera(const lvx_object_c* object) const {
    const row_t* row = find(object);
    return row && row->hidden;
}
