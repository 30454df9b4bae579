#pragma once
// The render job: owns the render scene, prepares it, asks the host for a
// frame and runs up to 64 workers on it until the host stops the render.
// start, stop, pause and resume of one engine never overlap (the hosts
// serialise them), and stop never runs on a worker.

#include <chrono>
#include <cstdint>
#include <memory>

#include "render/engine/render_setup.h"
#include "render/engine/sample_block_counter.h"
#include "render/engine/thread.h"

class lvx_context_c;
class lvx_scene_c;
class str_c;
class trace_c;

// "hh:mm:ss", hours not wrapped.
str_c format_running_time(int64_t elapsed_ms);

class lvx_engine_c {
public:
    static constexpr int32_t max_workers = 64;

    lvx_engine_c();
    virtual ~lvx_engine_c();  // stops a render still running, with abort
    lvx_engine_c(const lvx_engine_c&) = delete;
    lvx_engine_c& operator=(const lvx_engine_c&) = delete;

    // Begins a render of the scene's current frame; the path plays no part.
    // A frame that holds samples is continued, its pixels a sample short
    // first. The host's limits end the render exactly: the workers leave
    // once its last sample number is handed out, and the last to leave
    // tells the host, which stops it.
    // Returns the host's answer to RENDER_STATE_RUNNING, or, when the host
    // cannot make the frame or no worker's thread can be started, an error
    // on trace and RENDER_STATE_IDLE (the host told so); the same without
    // an error, the trace saying so, when the host stops the start
    // (lvx_context_c::start_cancelled). When only some
    // threads start (workers 0 on, in order), a warning on trace: those
    // render every sample and end the render at its limits.
    int32_t start(const char* path, trace_c* trace, lvx_context_c* host);
    // Ends the render: joins the workers, lets the host write its outputs,
    // and moves to the next animation frame unless aborted; a next frame
    // whose geometry cannot be read ends the animation with an error in the
    // trace. Between the frames of an animation only an abort does
    // something: the animation ends idle. Nothing happens without a render.
    void stop(const char* path, bool abort);
    // Halts the workers and keeps them; resume continues their sequences.
    // A worker whose thread cannot be started again stays halted, with an
    // error on trace: the numbers it holds are not rendered, so a render
    // with limits would not end (the hosts that pause have none).
    void pause();
    void resume();

    lvx_scene_c& scene() { return *owned_scene; }
    bool rendering() const { return host != nullptr; }
    // From a pause to the resume or the stop: every worker has left its
    // loop, and no sample is added.
    bool workers_paused() const { return paused; }
    int32_t seed() const { return render_seed; }
    int32_t worker_count() const { return workers_started; }
    const lvx_thread_c* worker(int32_t index) const { return workers[index].get(); }

protected:
    // Starts the worker's thread (lvx_thread_c::start); false when the
    // system cannot.
    virtual bool start_worker(lvx_thread_c& worker);

private:
    // A start that cannot render: why (when given) in the trace, no
    // workers, the render data released, the host idle and detached;
    // returns its answer.
    int32_t abandon_start(const char* why = nullptr);
    // The render is over: the host's flags cleared, its state idle.
    void detach();

    std::unique_ptr<lvx_scene_c> owned_scene;
    trace_c* trace = nullptr;
    lvx_context_c* host = nullptr;
    sample_block_counter_c blocks;
    std::chrono::steady_clock::time_point start_time;
    render_setup_t setup;
    int32_t render_seed = 0;
    int32_t workers_started = 0;
    bool running = false;  // from the workers' creation to the stop that ends them
    bool paused = false;
    std::unique_ptr<lvx_thread_c> workers[max_workers];
};
