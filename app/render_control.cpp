#include "app/render_control.h"

#include <algorithm>

#include "app/context.h"
#include "app/doc.h"
#include "render/engine/kernel.h"
#include "render/scene/scene.h"

namespace {

// A display this small is the placeholder, or too small to be worth a
// question.
constexpr int32_t unasked_size = 24;

}  // namespace

bool lx_render_can_start(int32_t render_state) { return render_state == 0; }

bool lx_render_can_stop(int32_t render_state) { return render_state > 0; }

bool lx_render_start_asks(lx_context_c& host) {
    auto lock = host.lock_images();
    const img_c* image = host.display_image();
    return image && image->w() > unasked_size && image->h() > unasked_size;
}

LX_START_RESULT lx_render_start(lx_doc_c& doc, lx_context_c& host, const std::function<bool()>& confirm) {
    // The question waits for the user: the image lock is not held meanwhile.
    if (lx_render_start_asks(host) && !(confirm && confirm())) return LX_START_KEPT;
    host.clear(true);
    return doc.start_render(true) ? LX_START_STARTED : LX_START_FAILED;
}

int32_t lx_kernel_index(const pblock_c& render_block) {
    return std::clamp(render_block.limited_int(RENDER_KERNEL), 0, 1);
}

pblock_c* lx_kernel_block(lvx_scene_c& scene) {
    lvx_kernel_c* kernel = scene.kernels[lx_kernel_index(scene.render_block)];
    return kernel ? &kernel->settings : nullptr;
}
