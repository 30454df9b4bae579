/*
 * Receives the preview render's samples into a frame that sums every light layer into one channel,
 * and develops that frame into the target image. configure and set_target choose scene, kernel and
 * image before a start; create_frame resets the per-render counters; sample_done lets worker 0
 * refresh the progress, the status line and, now and then, the developed image. The lock guards
 * the target pixels and the status line between the develop and the GUI's copy_image and status
 * calls, and developed counts each new develop.
 */
#include "render/editors/material_preview_host.h"

#include <algorithm>

#include "foundation/os.h"
#include "render/engine/kernel.h"
#include "render/frame/develop.h"
#include "render/material/material.h"
#include "render/scene/scene.h"

str_c material_preview_status(int64_t passes_x10, int64_t elapsed_ms) {
    // For example, passes_x10 of 37 with 3725000 ms gives 3725 s, shown as "Passes: 3.7  ::
    // Running time: 01h 02m 05s".
    const int64_t seconds = elapsed_ms / 1000;
    return str_c("Passes: %d.%d  ::  Running time: %02dh %02dm %02ds", int32_t(passes_x10 / 10),
                 int32_t(passes_x10 % 10), int32_t(seconds / 3600), int32_t(seconds / 60 % 60), int32_t(seconds % 60));
}

void material_preview_host_c::configure(lvx_scene_c* render_scene, img_c* image, bool ss) {
    scene = render_scene;
    target = image;
    supersample = ss;
    // The clamp keeps an out-of-range kernel setting on index 0 or 1.
    kernel = scene->kernels[std::clamp(scene->render_block.limited_int(RENDER_KERNEL), 0, 1)];
}

void material_preview_host_c::set_target(img_c* image) {
    std::lock_guard<std::mutex> guard(lock);
    target = image;
}

bool material_preview_host_c::create_frame(int32_t width, int32_t height, const channel_enables_t&) {
    // Supersampling is 2 when asked for, or when the larger side exceeds material_preview_size.
    const int32_t ss = supersample || std::max(width, height) > material_preview_size ? 2 : 1;
    buffer = std::make_unique<frame_c>();
    if (!buffer->create(FRAME_STORAGE_FULL, width, height, ss, nullptr)) return false;
    {
        std::lock_guard<std::mutex> guard(lock);
        target->clear();
        status_line = str_c();
    }
    // The cleared target counts as a develop too.
    developed.fetch_add(1, std::memory_order_release);
    progress.store(0, std::memory_order_relaxed);
    samples_done.store(0, std::memory_order_relaxed);
    stopping.store(false, std::memory_order_relaxed);
    render_start = last_update = -1;
    updates_since_develop = passes_at_develop = 0;
    flush_output(0);
    return true;
}

// The preview shows the sum of the light: every layer adds into channel 0.
void material_preview_host_c::add_color(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) {
    // Channels past the light layers are dropped.
    if (channel < 0 || channel >= frame_light_layers) return;
    buffer->channel(FRAME_CHANNEL_LAYER0)->add(x, y, value);
}

void material_preview_host_c::add_splat(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) {
    if (channel >= 0 && channel < frame_light_layers) buffer->add_splat(FRAME_CHANNEL_LAYER0, x, y, value);
}

void material_preview_host_c::add_weight(int32_t, int32_t x, int32_t y, float weight) { buffer->add_weight(x, y, weight); }

void material_preview_host_c::sample_done(int32_t worker, int32_t x, int32_t y) {
    buffer->count_sample(x, y);
    const uint64_t n = samples_done.fetch_add(1, std::memory_order_relaxed) + 1;
    // Every worker counts samples; only worker 0, and only until the stop is asked, does the
    // timing.
    if (worker != 0 || stopping.load(std::memory_order_relaxed)) return;
    const int32_t now = os_tick_ms();
    if (render_start == -1) render_start = now;
    const uint64_t pixels = uint64_t(buffer->width()) * uint64_t(buffer->height());
    const uint64_t limit = uint64_t(std::max(kernel->max_passes(), 0)) * pixels;
    if (last_update == -1) {
        last_update = now;
        return;
    }
    // At most one update per 250 ms, and the first call only sets the clocks.
    if (now - last_update <= 250) return;
    int64_t passes = 0;
    if (limit > 0) {
        // For example, 152 x 152 = 23104 pixels at 10 max passes gives a limit of 231040; n =
        // 115520 yields progress 50 and 50 tenths, so passes is 5. With no pass limit, neither
        // progress nor status moves.
        progress.store(int32_t(n * 100 / limit), std::memory_order_relaxed);
        const int64_t tenths = int64_t(n * 10 / pixels);
        passes = tenths / 10;
        std::lock_guard<std::mutex> guard(lock);
        status_line = material_preview_status(tenths, now - render_start);
    }
    last_update = now;
    // A develop needs eight updates, so at least 2 s, and a whole pass more than the last develop.
    if (++updates_since_develop >= 8 && passes > passes_at_develop) {
        flush_output(0);
        updates_since_develop = 0;
        passes_at_develop = int32_t(passes);
    }
}

render_limits_t material_preview_host_c::limits() { return {uint64_t(std::max(kernel->max_passes(), 0)), 0}; }

void material_preview_host_c::samples_exhausted() {
    stopping.store(true, std::memory_order_relaxed);
    if (request_stop) request_stop();
}

void material_preview_host_c::flush_output(int32_t) {
    develop_settings_t settings;
    settings.tonemap = &scene->tonemap;
    settings.cpu_threads = 1;
    {
        std::lock_guard<std::mutex> guard(lock);
        develop_frame(settings, *buffer, *target, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN);
    }
    developed.fetch_add(1, std::memory_order_release);
    // stop comes from lvx_context_c; once it is set, the progress reads 0 again.
    if (stop.load()) progress.store(0, std::memory_order_relaxed);
}

int32_t material_preview_host_c::set_state(int32_t state) {
    render_state.store(state);
    if (state_changed) state_changed(state);
    return state;
}

str_c material_preview_host_c::status() const {
    std::lock_guard<std::mutex> guard(lock);
    return status_line;
}

void material_preview_host_c::copy_image(img_c& out) const {
    std::lock_guard<std::mutex> guard(lock);
    out = *target;
}
