// Moving between the frames of an animation.

#include <algorithm>

#include "foundation/trace.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"

void lvx_scene_c::switch_frame(int32_t t) {
    std::lock_guard<std::mutex> hold(frame_mutex);
    if (lvx_frame_c* frame = current()) frame->deactivate();
    current_frame = std::max(std::min(t, frames.cnt() - 1), 0);
    current()->activate();
}

void lvx_scene_c::set_frame(int32_t selector) {
    if (!frames.cnt() || selector == current_frame) return;
    int32_t t = selector;
    switch (selector) {
    case FRAME_SELECT_FIRST: t = 0; break;
    case FRAME_SELECT_PREVIOUS: t = current_frame - 1; break;
    case FRAME_SELECT_NEXT: t = current_frame + 1; break;
    case FRAME_SELECT_LAST: t = frames.cnt() - 1; break;
    case FRAME_SELECT_SEQUENCE: t = sequence.next_number() - 1; break;
    default: break;
    }
    switch_frame(t);
}

bool lvx_scene_c::next_animation_frame() {
    if (!frames.cnt()) return false;
    switch (output_block.get_int(OUTPUT_ANIMATION)) {
    case ANIMATION_SINGLE: return false;
    case ANIMATION_FULL_RANGE:
        if (current_frame + 1 >= frames.cnt()) return false;
        set_frame(FRAME_SELECT_NEXT);
        return true;
    default:
        if (sequence.cursor >= sequence.numbers.cnt()) return false;
        set_frame(FRAME_SELECT_SEQUENCE);
        return true;
    }
}

void lvx_scene_c::build_sequence() {
    str_c text;
    switch (output_block.get_int(OUTPUT_ANIMATION)) {
    case ANIMATION_SINGLE: text.set("1"); break;
    case ANIMATION_FULL_RANGE: text.printf("1-%d", frames.cnt()); break;
    default: text = output_block.value(OUTPUT_SEQUENCE)->value.get_text(); break;
    }
    sequence.parse(text.c_str());
    const int32_t index = sequence.next_number() - 1;
    if (index == current_frame || !frames.cnt()) return;
    switch_frame(index);
}

bool lvx_scene_c::current_frame_ready(trace_c* trace) const {
    const lvx_frame_c* frame = current();
    if (!frame || frame->error.empty()) return true;
    if (trace) trace->error("frame %d cannot be rendered: %s", current_frame + 1, frame->error.c_str());
    return false;
}
