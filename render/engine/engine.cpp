#include "render/engine/engine.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/os.h"
#include "foundation/str.h"
#include "foundation/trace.h"
#include "render/engine/context.h"
#include "render/engine/kernel.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

int32_t round_up_to_4(int32_t size) { return (size + 3) & ~3; }

constexpr const char* stopped_before_start = "[B]Stopped before the render began";

// A fresh render's key: the seed in the low half, and never 0, which a
// frame without a render of its own holds.
uint64_t fresh_render_key(int32_t seed) { return uint64_t{1} << 32 | static_cast<uint32_t>(seed); }

// A frame that holds samples is continued: with its key, each pixel from
// its own count on (samples counted evenly, from files without the pixels'
// counts, give every pixel its share), the pixels a sample short first. Any
// other starts afresh. The render ends where the host's limits say.
render_plan_t plan_render(frame_c* host_frame, int32_t seed, const render_limits_t& limits) {
    uint64_t key = fresh_render_key(seed);
    render_plan_t plan;
    plan.samples = sample_block_counter_c::no_end;
    if (!host_frame) {
        plan.passes.reset(0, 0, key);
        return plan;
    }
    frame_c& frame = *host_frame;
    // A frame read from an older file holds samples without a key: they
    // count, under a key of this render.
    if (frame.total_samples() == 0 || frame.render_key() == 0) frame.set_render_key(key);
    key = frame.render_key();
    const int32_t width = frame.width(), height = frame.height();
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const uint64_t earlier = frame.total_samples();
    pixel_passes_c::counts_t counts;
    if (earlier > 0 && pixels > 0) {
        const uint64_t even = frame.evenly_counted_samples() / pixels;
        counts = [&frame, width, even](uint64_t p) {
            const auto x = static_cast<int32_t>(p % uint64_t(width)), y = static_cast<int32_t>(p / uint64_t(width));
            return static_cast<uint32_t>(std::min<uint64_t>(frame.pixel_samples(x, y) + even, UINT32_MAX));
        };
    }
    plan.passes.reset(width, height, key, counts, earlier);
    plan.earlier_samples = earlier;
    if (limits.passes > 0) plan.samples = plan.passes.samples_until(limits.passes);
    if (limits.samples > 0) plan.samples = std::min(plan.samples, limits.samples);
    return plan;
}

}  // namespace

str_c format_running_time(int64_t elapsed_ms) {
    const int64_t ms = std::max<int64_t>(elapsed_ms, 0);
    return str_c("%02lld:%02d:%02d", static_cast<long long>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                 static_cast<int>(ms / 1000 % 60));
}

lvx_engine_c::lvx_engine_c() : owned_scene(std::make_unique<lvx_scene_c>()) {}

lvx_engine_c::~lvx_engine_c() { stop("nopath", true); }

int32_t lvx_engine_c::start(const char* path, trace_c* render_trace, lvx_context_c* context) {
    // A second start would orphan the running workers.
    if (running) return 0;
    lvx_scene_c& render_scene = *owned_scene;
    const pblock_c& rows = render_scene.render_block;
    render_seed = rows.get_int(RENDER_USE_SEED) ? rows.limited_int(RENDER_SEED) : os_tick_ms();
    const int32_t count = std::clamp(rows.limited_int(RENDER_CPU_THREADS), 1, max_workers);

    trace = render_trace;
    host = context;
    start_time = std::chrono::steady_clock::now();
    host->aborted.store(false, std::memory_order_relaxed);
    host->stop.store(false, std::memory_order_relaxed);
    host->set_state(RENDER_STATE_STARTING);

    trace->reset();
    trace->printf("Quorvane LUMIVEXON");
    trace->printf("Physically-based render engine");
    trace->printf("Spectral bidirectional path tracing, 16 bands");
    trace->printf("Quasi-random sampling over the whole frame");
    trace->printf("Up to %d render threads", max_workers);
    trace->printf(" ");

    // The frame and the plan first, from the settings, the frame and the
    // host's limits alone: a frame that holds its limits already is said to
    // at once, without preparing the scene (a big one takes seconds).
    channel_enables_t enables{};
    render_scene.render_channels(&enables);
    const auto* resolution =
        static_cast<const lvx_resolution_c*>(render_scene.output_block.custom_data(OUTPUT_RESOLUTION));
    const bool framed =
        host->create_frame(round_up_to_4(resolution->width()), round_up_to_4(resolution->height()), enables);
    if (host->start_cancelled()) return abandon_start(stopped_before_start);
    if (!framed) {
        trace->error("The render cannot start: no frame of %d x %d could be made", resolution->width(),
                     resolution->height());
        return abandon_start();
    }
    render_plan_t plan = plan_render(host->frame(), render_seed, host->limits());
    if (plan.samples == 0) {
        // Stopped by the host as any render at its limits, with no worker;
        // the outputs it writes again take the camera's exposure as ever.
        render_scene.hand_over_film_iso(host);
        running = true;
        workers_started = 0;
        host->samples_exhausted();
        host->aborted.store(false, std::memory_order_relaxed);
        host->stop.store(false, std::memory_order_relaxed);
        return host->set_state(RENDER_STATE_RUNNING);
    }

    // The rest the render takes from the scene as prepared for this frame:
    // the preparation works out the cameras' exposure, this frame's and the
    // next one's alone.
    render_scene.prepare_render(trace, &enables, host);
    if (host->start_cancelled()) return abandon_start(stopped_before_start);
    setup = read_render_setup(render_scene, std::move(plan));
    trace->printf("[B]Rendering frame #%03d...", render_scene.current_frame + 1);
    // The light layers' weights follow the filter their colour is spread with.
    if (frame_c* frame = host->frame()) frame->set_filter_radius(setup.tent_filter ? frame->supersampling() : 0);
    setup.kernel->begin_render();
    for (int32_t i = 0; i < count; ++i) {
        // The seed wraps rather than overflows: a tick count may be near the top.
        const auto seed = static_cast<int32_t>(static_cast<uint32_t>(render_seed) + static_cast<uint32_t>(i));
        workers[i] = std::make_unique<lvx_thread_c>(&blocks, seed, &render_scene, host, &setup, i);
    }
    // After the samplers, whose making starts the numbers afresh.
    blocks.reset(setup.plan.samples, count);
    // Threads start in order while the system gives them: worker 0, whose
    // calls drive the host's progress, is always among those that run.
    int32_t started = 0;
    while (started < count && start_worker(*workers[started])) ++started;
    if (started == 0) {
        trace->error("The render cannot start: no render thread could be started");
        return abandon_start();
    }
    running = true;
    workers_started = started;
    if (started < count) {
        trace->warning("Only %d of %d render threads could be started", started, count);
        // The others leave before taking any number: those that run render
        // them all, and the last to leave, which may be one of these, tells
        // the host when the render has limits.
        bool last = false;
        for (int32_t i = started; i < count; ++i) {
            workers[i].reset();
            last = blocks.retire();
        }
        if (last) host->samples_exhausted();
    }

    host->aborted.store(false, std::memory_order_relaxed);
    host->stop.store(false, std::memory_order_relaxed);
    return host->set_state(RENDER_STATE_RUNNING);
}

void lvx_engine_c::stop(const char* path, bool abort) {
    if (!host) return;
    if (!running) {
        // Between the frames of an animation the host is about to start the
        // next one: an abort ends the animation here instead.
        if (abort) detach();
        return;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_time).count();
    host->aborted.store(abort, std::memory_order_relaxed);
    host->stop.store(true, std::memory_order_relaxed);
    host->set_state(abort ? RENDER_STATE_ABORTED : RENDER_STATE_FINISHED);

    for (std::unique_ptr<lvx_thread_c>& worker : workers) worker.reset();  // joins first
    workers_started = 0;
    // A pause left standing would end the next render's workers at once.
    if (paused) {
        host->pause.store(false, std::memory_order_relaxed);
        paused = false;
    }
    running = false;

    trace->printf(" ");
    trace->printf("[B]Flushing output...");
    host->flush_output(static_cast<int32_t>(std::min<int64_t>(elapsed, std::numeric_limits<int32_t>::max())));
    owned_scene->release_render_data();
    trace->printf(" ");
    // The time of the image the outputs hold; this render's beside it when
    // it added to earlier ones.
    const int64_t frame_ms = host->frame_time_ms(elapsed);
    if (frame_ms == elapsed)
        trace->printf("Running time: %s", format_running_time(elapsed).c_str());
    else
        trace->printf("Running time: %s (this render %s)", format_running_time(frame_ms).c_str(),
                      format_running_time(elapsed).c_str());

    // A frame whose geometry cannot be read ends the animation there.
    if (!host->aborted.load(std::memory_order_relaxed) && owned_scene->next_animation_frame() &&
        owned_scene->current_frame_ready(trace)) {
        host->next_frame();
        return;
    }
    detach();
}

int32_t lvx_engine_c::abandon_start(const char* why) {
    if (why) trace->printf("%s", why);
    // Nothing runs that a stop would end.
    for (std::unique_ptr<lvx_thread_c>& worker : workers) worker.reset();
    owned_scene->release_render_data();
    host->aborted.store(false, std::memory_order_relaxed);
    host->stop.store(false, std::memory_order_relaxed);
    const int32_t state = host->set_state(RENDER_STATE_IDLE);
    host = nullptr;
    return state;
}

void lvx_engine_c::detach() {
    host->aborted.store(false, std::memory_order_relaxed);
    host->stop.store(false, std::memory_order_relaxed);
    host->set_state(RENDER_STATE_IDLE);
    host = nullptr;
}

void lvx_engine_c::pause() {
    if (!host || !running || paused) return;
    host->pause.store(true, std::memory_order_relaxed);
    for (std::unique_ptr<lvx_thread_c>& worker : workers)
        if (worker) worker->join();
    paused = true;
}

void lvx_engine_c::resume() {
    // Without a pause the workers' threads still run, and a second thread
    // would share each worker's state.
    if (!host || !running || !paused) return;
    host->pause.store(false, std::memory_order_relaxed);
    paused = false;
    for (std::unique_ptr<lvx_thread_c>& worker : workers)
        if (worker && !start_worker(*worker))
            trace->error("Render thread %d could not be started again", worker->index + 1);
}

bool lvx_engine_c::start_worker(lvx_thread_c& worker) { return worker.start(); }
