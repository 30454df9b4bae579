#pragma once
// The ray-traced preview's render host: one colour channel that every light
// layer adds into, and the sample count since the last restart, from which
// the preview's progress line and its block size follow, and the depth of
// the surfaces the camera rays meet, which hides the helper lines behind
// them. Workers add and count from their own threads; the frame is laid
// out, cleared or restarted only while no worker runs (the back end pauses
// the render job for that).

#include <atomic>
#include <cstdint>
#include <memory>

#include "render/engine/context.h"
#include "render/frame/frame.h"

class rtrt_context_c : public lvx_context_c {
public:
    // A colour-only frame of full floats, empty, and a restart. Sizes of 0
    // or less are refused: the frame stays as it was.
    bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) override;
    // The preview shows the sum of the light: every light layer adds into
    // channel 0, the only one the frame has.
    void add_color(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override;
    void add_splat(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override;
    void add_weight(int32_t worker, int32_t x, int32_t y, float weight) override;
    void set_vector(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy, float vz) override;
    // The depth channel's values (1 at the render's near distance falling
    // to 0 at its far one) are averaged per pixel; the rest is dropped.
    void set_scalar(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) override;
    void sample_done(int32_t worker, int32_t x, int32_t y) override;
    frame_c* frame() override { return &buffer; }
    // Nothing is written: the preview has no outputs.
    void flush_output(int32_t elapsed_ms) override;
    int32_t set_state(int32_t state) override;

    // Clears the frame and starts counting again from now.
    void restart();
    // Samples since the restart, in tenths of a pass over the frame (a
    // frame of fewer than 2 pixels counts as 1).
    int64_t passes_x10() const;
    // Thousands of samples per second since the restart, in tenths: samples
    // per millisecond; the plain count times 10 while no millisecond passed.
    int64_t ksamples_x10(int32_t now_ms) const;
    uint64_t samples() const { return sample_count.load(std::memory_order_relaxed); }
    int32_t restart_tick() const { return restart_ms; }
    // Restarts since the host was made.
    int32_t restarts() const { return restart_count; }
    // The mean depth value of the surfaces met at a pixel since the
    // restart; -1 where none was (no sample yet, or only the sky).
    float surface_depth(int32_t x, int32_t y) const;

private:
    std::atomic<uint64_t> sample_count{0};
    frame_c buffer;  // the same object for the host's life, so workers never see another
    int32_t restart_ms = 0;
    int32_t restart_count = 0;
    // Per pixel of the frame, row after row.
    struct depth_sum_t {
        std::atomic<float> sum{0};
        std::atomic<uint32_t> count{0};
    };
    std::unique_ptr<depth_sum_t[]> depths;
};
