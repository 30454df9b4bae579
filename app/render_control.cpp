#include "app/render_control.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/channel_selector.h"
#include "app/context.h"
#include "app/context_commands.h"
#include "app/doc.h"
#include "render/engine/context.h"
#include "render/engine/kernel.h"
#include "render/frame/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

// A display this small is the placeholder, or too small to be worth a
// question.
constexpr int32_t unasked_size = 24;

// What a channel is called in a question: "light layer #3", "the Alpha
// channel".
std::string channel_name(int32_t channel) {
    if (channel < frame_light_layers) return "light layer #" + std::to_string(channel);
    return std::string("the ") + lx_channel_entries[channel - FRAME_CHANNEL_ALPHA + 1];
}

// The channels of the list, named and joined: "a", "a and b", "a, b and c".
std::string channel_list(const std::vector<int32_t>& channels) {
    std::string list;
    for (size_t i = 0; i < channels.size(); ++i)
        list += (i == 0 ? "" : i + 1 == channels.size() ? " and " : ", ") + channel_name(channels[i]);
    return list;
}

const char* storage_name(FRAME_STORAGE storage) { return storage == FRAME_STORAGE_FULL ? "full" : "compact"; }

// How the frame differs from the one a render of the scene's frame of that
// index asks the host for, a sentence for each way; empty when the host
// keeps it, as its create_frame decides.
std::string layout_differences(const frame_c& frame, lvx_scene_c& scene, int32_t frame_index) {
    const auto* resolution = static_cast<const lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    const lvx_kernel_c* kernel = scene.kernels[lx_kernel_index(scene.render_block)];
    if (!resolution || !kernel) return {};
    // As the render asks for its frame: sizes up to multiples of 4.
    const int32_t factor = resolution->supersampling();
    const int64_t w = (int64_t{resolution->width()} + 3) / 4 * 4 * factor;
    const int64_t h = (int64_t{resolution->height()} + 3) / 4 * 4 * factor;
    const FRAME_STORAGE storage = kernel->frame_storage();
    channel_enables_t enables{};
    scene.render_channels(&enables, frame_index);
    if (w <= INT32_MAX && h <= INT32_MAX && frame.same_layout(storage, int32_t(w), int32_t(h), factor, &enables))
        return {};

    std::string said;
    if (w != frame.width() || h != frame.height() || factor != frame.supersampling()) {
        const int32_t held = std::max(frame.supersampling(), 1);
        said += str_c("The frame buffer is %d x %d at supersampling %d; the scene renders %d x %d at supersampling "
                      "%d.\n",
                      int(frame.width() / held), int(frame.height() / held), int(frame.supersampling()),
                      int(resolution->width()), int(resolution->height()), int(factor))
                    .c_str();
    }
    if (storage != frame.storage())
        said += str_c("The frame buffer keeps its pixels in %s storage; the scene's kernel renders into %s storage.\n",
                      storage_name(frame.storage()), storage_name(storage))
                    .c_str();
    std::vector<int32_t> missing, extra;
    for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        const bool held = frame.channel(FRAME_CHANNEL(c)) != nullptr;
        if (enables.channel[c] && !held) missing.push_back(c);
        if (!enables.channel[c] && held) extra.push_back(c);
    }
    if (!missing.empty())
        said += "The scene renders " + channel_list(missing) + ", which the frame buffer does not hold.\n";
    if (!extra.empty())
        said += "The frame buffer holds " + channel_list(extra) + ", which the scene does not render.\n";
    return said;
}

// What Resume asks before it starts, and whether the frame's samples go.
struct resume_plan_t {
    str_c question;      // empty: none
    bool drops = false;  // the render starts from an empty frame buffer
};

resume_plan_t plan_resume(lx_context_c& host) {
    const frame_c* frame = host.frame();
    lvx_scene_c* scene = host.scene();
    if (!frame || frame->total_samples() == 0 || !scene || scene->frames.cnt() == 0) return {};
    const int32_t frames = scene->frames.cnt();
    const int32_t held = host.held_frame();
    const int32_t shown = scene->current_frame + 1;  // the animation bar's
    if (held >= frames)
        return {str_c("The frame buffer holds frame %lld of an animation; the scene has %d frame%s, so Resume starts "
                      "an empty frame buffer with frame %d.\n\n%s",
                      static_cast<long long>(int64_t{held} + 1), int(frames), frames == 1 ? "" : "s", int(shown),
                      LX_ASK_OVERWRITE_FRAME_BUFFER),
                true};
    // Resume goes on with the held frame (doc.resume_render).
    const std::string differences = layout_differences(*frame, *scene, held >= 0 ? held : scene->current_frame);
    if (!differences.empty())
        return {str_c("%sResume therefore starts an empty frame buffer.\n\n%s", differences.c_str(),
                      LX_ASK_OVERWRITE_FRAME_BUFFER),
                true};
    if (held < 0 && frames > 1) {
        // That frame's outputs, finished before, are replaced.
        const str_c again = host.frame_written(shown)
                                ? str_c(" Frame %d is finished: its outputs are written again.", int(shown))
                                : str_c();
        return {str_c("The frame buffer does not say which frame of the animation its samples belong to. Resume adds "
                      "them to frame %d, the frame the animation bar shows, and goes on with the frames after it.%s"
                      "\n\nResume with frame %d?",
                      int(shown), again.c_str(), int(shown)),
                false};
    }
    return {};
}

}  // namespace

bool lx_render_can_start(int32_t render_state) { return render_state == 0; }

bool lx_render_can_stop(int32_t render_state) {
    // A frame being finished may still be followed by the sequence's next
    // one, which a stop asked for now keeps from starting.
    return render_state > 0 || render_state == RENDER_STATE_STARTING || render_state == RENDER_STATE_FINISHED;
}

bool lx_render_can_stop(lx_context_c& host) {
    return lx_render_can_stop(host.render_state()) || host.start_pending();
}

bool lx_render_can_force(int32_t render_state) { return render_state > 0; }

bool lx_render_start_asks(lx_context_c& host) {
    // Read without the image lock, which a sync or a save may hold for
    // seconds.
    int32_t w = 0, h = 0;
    host.display_size(w, h);
    return w > unasked_size && h > unasked_size;
}

LX_START_RESULT lx_render_start(lx_doc_c& doc, lx_context_c& host, const std::function<bool()>& confirm) {
    if (lx_render_start_asks(host) && !(confirm && confirm())) return LX_START_KEPT;
    // The frame is emptied on the start's thread: the window goes on.
    host.clear_at_next_start();
    if (doc.start_render(true)) return LX_START_STARTED;
    host.clear_later();
    return LX_START_FAILED;
}

str_c lx_resume_question(lx_context_c& host) { return plan_resume(host).question; }

LX_START_RESULT lx_render_resume(lx_doc_c& doc, lx_context_c& host, const std::function<bool(const char*)>& confirm) {
    const resume_plan_t plan = plan_resume(host);
    if (!plan.question.empty() && !(confirm && confirm(plan.question.c_str()))) return LX_START_KEPT;
    // As Start: emptied on the start's thread, or at once when none starts.
    if (plan.drops) host.clear_at_next_start();
    if (doc.resume_render()) return LX_START_STARTED;
    if (plan.drops) host.clear_later();
    return LX_START_FAILED;
}

int32_t lx_kernel_index(const pblock_c& render_block) {
    return std::clamp(render_block.limited_int(RENDER_KERNEL), 0, 1);
}

pblock_c* lx_kernel_block(lvx_scene_c& scene) {
    lvx_kernel_c* kernel = scene.kernels[lx_kernel_index(scene.render_block)];
    return kernel ? &kernel->settings : nullptr;
}
