#pragma once
// The material editor's render host: the test room's frame with colour
// channel 0 only (every light layer adds into it), developed into the
// preview image in use, the material's own 152 x 152 or the popup's
// 512 x 512. Worker 0 keeps the progress and asks for the stop once the
// kernel's passes are done; the GUI thread reads the progress, the status
// line and the developed pixels on its own timer, so no window changes from
// a render thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/image/img.h"
#include "foundation/str.h"
#include "render/engine/context.h"
#include "render/frame/frame.h"

class lvx_kernel_c;
class lvx_scene_c;

// "Passes: %d.%d  ::  Running time: %02dh %02dm %02ds", passes from tenths.
str_c material_preview_status(int64_t passes_x10, int64_t elapsed_ms);

class material_preview_host_c : public lvx_context_c {
public:
    // Before a start, while no worker runs: the scene whose kernel and
    // tonemapping the render uses, the image developed into (size x size
    // RGB8, not owned) and whether "SS" asks for supersampling.
    void configure(lvx_scene_c* scene, img_c* target, bool supersample);
    // Another image to develop into and copy from, while no worker runs:
    // the one before is about to go.
    void set_target(img_c* image);

    bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) override;
    void add_color(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override;
    void add_splat(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override;
    void add_weight(int32_t worker, int32_t x, int32_t y, float weight) override;
    void set_vector(int32_t, FRAME_CHANNEL, int32_t, int32_t, float, float, float) override {}
    void set_scalar(int32_t, FRAME_CHANNEL, int32_t, int32_t, float) override {}
    void sample_done(int32_t worker, int32_t x, int32_t y) override;
    frame_c* frame() override { return buffer.get(); }
    void flush_output(int32_t elapsed_ms) override;
    int32_t set_state(int32_t state) override;
    // The kernel's "Max passes": the engine ends the render there.
    render_limits_t limits() override;
    void samples_exhausted() override;

    // Called once per render from a worker when the passes are done; it must
    // hand the stop to another thread (stopping joins the workers).
    std::function<void()> request_stop;
    // Called with every state change, from the thread that starts or stops.
    std::function<void(int32_t)> state_changed;

    std::atomic<int32_t> render_state{RENDER_STATE_IDLE};
    std::atomic<int32_t> progress{0};         // 0..100
    std::atomic<uint32_t> developed{0};       // develops so far
    uint64_t samples() const { return samples_done.load(std::memory_order_relaxed); }
    int32_t supersampling() const { return buffer ? buffer->supersampling() : 1; }
    // The status line of the last progress update; empty before the first.
    str_c status() const;
    // The target's pixels under the develop's lock.
    void copy_image(img_c& out) const;

private:
    lvx_scene_c* scene = nullptr;
    lvx_kernel_c* kernel = nullptr;
    img_c* target = nullptr;
    bool supersample = false;
    std::unique_ptr<frame_c> buffer;

    // Worker 0's bookkeeping; the counter is shared by every worker.
    std::atomic<uint64_t> samples_done{0};
    std::atomic<bool> stopping{false};
    int32_t render_start = -1, last_update = -1;
    int32_t updates_since_develop = 0, passes_at_develop = 0;

    mutable std::mutex lock;  // the target's pixels and the status line
    str_c status_line;
};
