/*
 * Eases the blending set of the current state between keyframes. evaluate_keyframes finds the
 * nearest keyframe at or before the frame and the nearest after it and copies the earlier one, or
 * the later when nothing comes before, into current. With both present it blends each layer's
 * colour levels, Kelvin, density and power and the master power gain on a quadratic ease-in-out; a
 * layer's power is then replaced by a transition curve when some keyframe's window holds the
 * frame.
 */
#include <cmath>
#include <cstdint>

#include "render/frame/tonemap.h"
#include "render/material/map.h"

namespace {

constexpr TONEMAP_SET blending = TONEMAP_SET_BLENDING;

float blend(float from, float to, float a, float m) { return from * a + to * m; }

// The power of a layer on the transition curve of the first keyframe whose
// window (frame, frame + length) holds the frame; false when none does.
bool transition_power(const tonemap_c& tonemap, int32_t layer, int32_t frame, float& power) {
    for (const list_node_t* node = tonemap.keyframes.first; node; node = node->next) {
        const tonemap_keyframe_c* k = tonemap_c::keyframe_at(node);
        const pblock_c& block = k->layer(blending, layer);
        int64_t length = block.get_int(LAYER_LENGTH);
        // Lengths below 2 count as 1, which leaves no whole since strictly between 0 and length,
        // so such a keyframe never supplies a transition.
        if (length < 2) length = 1;
        // 64 bits: frames and lengths come from files unchecked.
        const int64_t since = int64_t(frame) - k->frame;
        if (since <= 0 || since >= length || !k->transition_active(blending, layer)) continue;
        const auto* map = static_cast<const lvx_map_c*>(block.custom_data(LAYER_MAP));
        // u lies in the middle of step since out of length steps: length 4 and since 1 give 3/8.
        const double uv[2] = {double(2 * since + 1) / double(2 * length), 0.1};
        power = block.get_float(LAYER_POWER) * map->sample_scalar(nullptr, nullptr, nullptr, uv);
        return true;
    }
    return false;
}

}  // namespace

void tonemap_c::evaluate_keyframes(int32_t frame) {
    const tonemap_keyframe_c* prev = nullptr;
    const tonemap_keyframe_c* next = nullptr;
    for (const list_node_t* node = keyframes.first; node; node = node->next) {
        const tonemap_keyframe_c* k = keyframe_at(node);
        if (k->frame <= frame) {
            // Among keyframes with the same frame the first in list order is kept, since only a
            // strictly greater frame replaces prev.
            if (!prev || k->frame > prev->frame) prev = k;
        } else if (!next || k->frame < next->frame) {
            next = k;
        }
    }
    if (!prev && !next) return;
    // With only a later keyframe its values hold before it, and with only an earlier one after it;
    // blending needs both.
    current.copy_set(prev ? *prev : *next, blending);
    if (!prev || !next) return;

    const float t = float(int64_t(frame) - prev->frame) / float(int64_t(next->frame) - prev->frame);
    // t = 0.25 gives m = 0.125, t = 0.5 gives 0.5 and t = 0.75 gives 0.875; t stays in [0, 1)
    // because next lies after the frame.
    const float m = t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    const float a = 1.0f - m;

    for (int32_t l = 0; l < tonemap_layer_count; ++l) {
        pblock_c& state = current.layer(blending, l);
        const pblock_c& from = prev->layer(blending, l);
        const pblock_c& to = next->layer(blending, l);
        // Active, label, length and map stay those of prev, as copied.
        if (!next->transition_active(blending, l)) {
            state.set_float(LAYER_POWER, blend(from.get_float(LAYER_POWER), to.get_float(LAYER_POWER), a, m));
        }
        for (int32_t v : {LAYER_RED, LAYER_GREEN, LAYER_BLUE}) {
            state.set_float(v, blend(from.get_float(v), to.get_float(v), a, m));
        }
        for (int32_t v : {LAYER_KELVIN, LAYER_DENSITY}) {
            // Kelvin and density are rounded half up to whole numbers after blending.
            state.set_float(v, std::floor(blend(from.get_float(v), to.get_float(v), a, m) + 0.5f));
        }
        if (float power; transition_power(*this, l, frame, power)) {
            state.set_float(LAYER_POWER, power);
        }
    }
    pblock_c& gain = current.master[blending];
    gain.set_float(MASTER_POWER_GAIN, blend(prev->master[blending].get_float(MASTER_POWER_GAIN),
                                            next->master[blending].get_float(MASTER_POWER_GAIN), a, m));
}
