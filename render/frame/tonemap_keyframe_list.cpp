// The keyframe list as the blending page edits it: find, store, remove,
// the span of frames an animation covers, and labels shared by all keys.

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "render/frame/tonemap.h"

// A linear walk from the head returns the first keyframe with that frame, or nullptr if there is
// none.
tonemap_keyframe_c* tonemap_c::find_keyframe(int32_t frame) const {
    for (const list_node_t* node = keyframes.first; node; node = node->next)
        if (tonemap_keyframe_c* keyframe = keyframe_at(node); keyframe->frame == frame) return keyframe;
    return nullptr;
}

tonemap_keyframe_c* tonemap_c::store_keyframe(int32_t frame, const img_c& image) {
    // An existing keyframe at the frame is reused, so storing twice updates one key; only its
    // thumbnail and its blending set are replaced.
    tonemap_keyframe_c* keyframe = find_or_create_keyframe(frame);
    keyframe->set_thumbnail(image);
    keyframe->copy_set(current, TONEMAP_SET_BLENDING);
    return keyframe;
}

// Only the first keyframe at the frame is deleted and unlinked; a frame with no keyframe changes
// nothing.
void tonemap_c::remove_keyframe(int32_t frame) {
    for (list_node_t* node = keyframes.first; node; node = node->next) {
        if (tonemap_keyframe_c* keyframe = keyframe_at(node); keyframe->frame == frame) {
            delete keyframe;
            keyframes.remove(node);
            return;
        }
    }
}

int64_t tonemap_c::keyframe_range(int32_t& first, int32_t& last) const {
    // An empty list leaves first at INT32_MAX and last at 0 and returns 0. The count is 64-bit, so
    // frames from INT32_MIN to INT32_MAX give 2^32 without wrapping.
    first = INT32_MAX;
    last = 0;
    for (const list_node_t* node = keyframes.first; node; node = node->next) {
        first = std::min(first, keyframe_at(node)->frame);
        last = std::max(last, keyframe_at(node)->frame);
    }
    return keyframes.count ? int64_t(last) - first + 1 : 0;
}

void tonemap_c::propagate_labels() {
    for (int32_t l = 0; l < tonemap_layer_count; ++l) {
        // Labels are written between double quotes in the files.
        std::string label = current.layer(TONEMAP_SET_BLENDING, l).text(LAYER_LABEL);
        std::replace(label.begin(), label.end(), '"', '_');
        for (const list_node_t* node = keyframes.first; node; node = node->next) {
            pblock_c& block = keyframe_at(node)->layer(TONEMAP_SET_BLENDING, l);
            // Each keyframe's label is set and its control refreshed, so an open page shows the
            // new text.
            block.set_text(LAYER_LABEL, label.c_str());
            block.refresh_control(LAYER_LABEL);
        }
    }
}
