#pragma once
// The host of a render: where the render core gets its frame, delivers every
// value and finished sample, and reports its state. The program's frame-buffer
// page, the material preview and the ray-traced back end each implement it.

#include "render/frame/frame.h"
#include "render/frame/frame_format.h"
#include "render/frame/tonemap.h"
#include "render/material/color.h"

#include <atomic>
#include <cstdint>

enum RENDER_STATE : int32_t {
    RENDER_STATE_FINISHED = -3,  // stop without abort
    RENDER_STATE_ABORTED = -2,   // stop with abort
    RENDER_STATE_STARTING = -1,  // start, before the scene is prepared
    RENDER_STATE_IDLE = 0,       // stop, when no animation frame follows
    RENDER_STATE_RUNNING = 1,    // start, after the workers started
};

// Where a render ends by itself: the passes every pixel of the frame is to
// hold (its samples from earlier renders counted), the samples of this
// render; 0 for no limit. The render ends at exactly the nearer one, every
// sample whole, whichever worker is where.
struct render_limits_t {
    uint64_t passes = 0;
    uint64_t samples = 0;
};

// Threads: add_color, add_splat, add_weight, set_vector, set_scalar,
// sample_done and frame come from every worker at once, without a lock in
// the render core. A host makes each add lossless (frame_channel_c does),
// counts samples atomically (frame_c
// does), and creates, clears or replaces its frame only while no worker runs.
// create_frame, flush_output, next_frame and set_state come from the thread
// that starts or stops the render. Progress work inside sample_done runs on
// worker 0 and must never stop the render there (stopping joins worker 0):
// it starts a thread for that, which waits until the start has returned (a
// limit can be reached while the start still starts workers; the answer to
// RENDER_STATE_RUNNING is the start's last call).
class lvx_context_c {
public:
    virtual ~lvx_context_c() = default;

    // Once per render, before any worker exists, with sizes that are
    // multiples of 4; frame() must then return a frame with every enabled
    // channel, at these sizes times the host's supersampling factor.
    virtual bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) = 0;
    // A light layer's CIE XYZ from the light-sample splat, or channel 0 from
    // the toon kernel; the pixel lies inside the frame.
    virtual void add_color(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) = 0;
    // A light layer's CIE XYZ that a light subpath brought through the film,
    // at output pixel (x, y) of the frame's splat layer (frame_c::add_splat).
    virtual void add_splat(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) = 0;
    // The filter weight a sample gives stored pixel (x, y) (frame_c::add_weight).
    virtual void add_weight(int32_t worker, int32_t x, int32_t y, float weight) = 0;
    // Normal, object id, material id or velocity, components in -1..1.
    virtual void set_vector(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy,
                            float vz) = 0;
    // Alpha, matte, depth, mask or occlusion.
    virtual void set_scalar(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) = 0;
    // After every sample that reached the kernel, with the pixel it was
    // taken for.
    virtual void sample_done(int32_t worker, int32_t x, int32_t y) = 0;
    // Asked once per render, after create_frame, before any worker exists.
    virtual render_limits_t limits() { return {}; }
    // The last sample within the limits is done and every worker has left
    // its loop, on the last one's thread (the start's, when workers whose
    // threads could not start leave last): the host stops the render, from
    // a thread of its own, once the start has returned. Never called for a
    // render without limits.
    virtual void samples_exhausted() {}
    // The same object for as long as workers run.
    virtual frame_c* frame() { return nullptr; }
    // After the workers are joined: develop and write the outputs.
    virtual void flush_output(int32_t elapsed_ms) = 0;
    // The render time of the frame just flushed, given this render's: a
    // host whose frame kept the samples of earlier renders counts theirs.
    virtual int64_t frame_time_ms(int64_t run_ms) { return run_ms; }
    // A complete render of an animation frame is followed by another; the
    // host starts it on a thread of its own once the stop has returned.
    virtual void next_frame() {}
    virtual int32_t camera_index() { return 0; }
    // The scene's preparation hands over the current camera's ISO for the
    // "ISO film" rows of the scene's tonemapping, on the thread that starts
    // the render. A host whose tonemapping another thread edits takes it
    // over on that thread.
    virtual void take_film_iso(tonemap_c& tonemap, int32_t iso) { tonemap.set_film_iso(iso); }
    // The answer to RENDER_STATE_RUNNING is the result of the start.
    virtual int32_t set_state(int32_t state) = 0;
    // Asked by the start on its thread, after the frame (whose making the
    // host may give up: create_frame false) and after the scene's
    // preparation: true gives the start up there, quietly, the host idle
    // again and nothing rendered or written.
    virtual bool start_cancelled() { return false; }

    // Written by controlling threads, read by every worker before each sample.
    std::atomic<bool> stop{false};
    std::atomic<bool> aborted{false};
    std::atomic<bool> pause{false};
};
