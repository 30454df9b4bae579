// Moving between the frames of an animation.

#include <algorithm>
#include <string>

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
    default: {
        // The entries ascend: the next frame is the first entry past the
        // current frame; clamped, nothing lies past the last.
        const int32_t* numbers = sequence.numbers.begin();
        const int32_t* end = sequence.numbers.end();
        const int32_t* next = end;
        if (current_frame + 1 < frames.cnt())
            next = std::upper_bound(numbers + std::clamp(sequence.cursor, 0, sequence.numbers.cnt()), end,
                                    current_frame + 1);
        sequence.cursor = int32_t(next - numbers);
        if (next == end) return false;
        set_frame(FRAME_SELECT_SEQUENCE);
        return true;
    }
    }
}

void lvx_scene_c::fill_sequence(trace_c* trace) {
    const int32_t animation = output_block.get_int(OUTPUT_ANIMATION);
    str_c text;
    switch (animation) {
    case ANIMATION_SINGLE: text.set("1"); break;
    case ANIMATION_FULL_RANGE: text.printf("1-%d", frames.cnt()); break;
    default: text = output_block.value(OUTPUT_SEQUENCE)->value.get_text(); break;
    }
    const bool named = sequence.parse(text.c_str());
    if (!trace || animation == ANIMATION_SINGLE || animation == ANIMATION_FULL_RANGE) return;
    // What a typed text comes to is not always what was meant ("3 - 5"
    // leaves out 4, "5-1" is 5 alone, numbers past the end are the last
    // frame): the log says.
    if (!named) {
        trace->warning("frame sequence \"%s\" names no frame; frame 1 renders", text.c_str());
        return;
    }
    const std::string rendered = sequence.frames_text(frames.cnt());
    const bool several = rendered.find_first_of(",-") != std::string::npos;
    trace->printf("Frame sequence \"%s\": %s %s", text.c_str(), several ? "frames" : "frame", rendered.c_str());
}

void lvx_scene_c::build_sequence(trace_c* trace) {
    fill_sequence(trace);
    const int32_t index = sequence.next_number() - 1;
    if (index == current_frame || !frames.cnt()) return;
    switch_frame(index);
}

void lvx_scene_c::resume_sequence(int32_t frame, trace_c* trace) {
    fill_sequence(trace);
    // Every entry up to the frame is passed over by the next frame's search.
    if (frame == current_frame || !frames.cnt()) return;
    switch_frame(frame);
}

bool lvx_scene_c::current_frame_ready(trace_c* trace) const {
    const lvx_frame_c* frame = current();
    if (!frame || frame->error.empty()) return true;
    if (trace) trace->error("frame %d cannot be rendered: %s", current_frame + 1, frame->error.c_str());
    return false;
}
