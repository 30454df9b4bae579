#include "app/render_control.h"

#include <algorithm>

#include "app/context.h"
#include "app/doc.h"
#include "app/context_commands.h"
#include "render/engine/context.h"
#include "render/engine/kernel.h"
#include "render/frame/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

// A display this small is the placeholder, or too small to be worth a
// question.
constexpr int32_t unasked_size = 24;

}  // namespace

bool lx_render_can_start(int32_t render_state) { return render_state == 0; }

bool lx_render_can_stop(int32_t render_state) { return render_state > 0 || render_state == RENDER_STATE_STARTING; }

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

str_c lx_resume_question(lx_context_c& host) {
    const frame_c* frame = host.frame();
    const lvx_scene_c* scene = host.scene();
    if (!frame || frame->total_samples() == 0 || !scene) return {};
    const auto* resolution = static_cast<const lvx_resolution_c*>(scene->output_block.custom_data(OUTPUT_RESOLUTION));
    if (!resolution) return {};
    // As the render asks for its frame: sizes up to multiples of 4.
    const int32_t factor = resolution->supersampling();
    const int64_t w = (int64_t{resolution->width()} + 3) / 4 * 4, h = (int64_t{resolution->height()} + 3) / 4 * 4;
    if (w * factor == frame->width() && h * factor == frame->height() && factor == frame->supersampling()) return {};
    const int32_t held = std::max(frame->supersampling(), 1);
    return str_c("The frame buffer is %d x %d at supersampling %d; the scene renders %d x %d at supersampling %d, "
                 "so Resume starts an empty frame buffer.\n\n%s",
                 int(frame->width() / held), int(frame->height() / held), int(frame->supersampling()),
                 int(resolution->width()), int(resolution->height()), int(factor), LX_ASK_OVERWRITE_FRAME_BUFFER);
}

LX_START_RESULT lx_render_resume(lx_doc_c& doc, lx_context_c& host, const std::function<bool(const char*)>& confirm) {
    const str_c question = lx_resume_question(host);
    if (!question.empty() && !(confirm && confirm(question.c_str()))) return LX_START_KEPT;
    return doc.resume_render() ? LX_START_STARTED : LX_START_FAILED;
}

int32_t lx_kernel_index(const pblock_c& render_block) {
    return std::clamp(render_block.limited_int(RENDER_KERNEL), 0, 1);
}

pblock_c* lx_kernel_block(lvx_scene_c& scene) {
    lvx_kernel_c* kernel = scene.kernels[lx_kernel_index(scene.render_block)];
    return kernel ? &kernel->settings : nullptr;
}
