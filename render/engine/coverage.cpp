#include "render/engine/thread.h"

#include <algorithm>
#include <cmath>

#include "render/engine/context.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/render_sample.h"
#include "render/engine/render_setup.h"

bool lvx_thread_c::start() {
    // A thread still running would share this worker's state with the new one.
    join();
    close_thread(thread);
    thread = create_thread([](void* worker) -> uintptr_t {
        return static_cast<uintptr_t>(static_cast<lvx_thread_c*>(worker)->run());
    }, this);
    return thread != nullptr;
}

int32_t lvx_thread_c::run() {
    coverage.worker = this;
    while (!drained && !host->stop.load(std::memory_order_relaxed)) {
        if (host->pause.load(std::memory_order_relaxed)) break;
        if (coverage.sample_pixel()) continue;
        // The render's numbers are all handed out: the worker that leaves
        // last has seen every sample done, and tells the host.
        drained = true;
        if (blocks->retire()) host->samples_exhausted();
    }
    return 0;
}

bool lvx_coverage_c::sample_pixel() {
    const frame_c* frame = worker->host->frame();
    const int32_t width = frame->width();
    const int32_t height = frame->height();
    if (width < 1 || height < 1) return true;
    lvx_rqmc_c& sampler = worker->sampler;
    // Blocks of a sixty-fourth of a pass at most: the workers' blocks are
    // then never far apart, so every pixel has had its passes but the
    // current one, whichever worker stopped where.
    const int64_t pixels = int64_t{width} * height;
    if (!sampler.next_sample(static_cast<int32_t>(std::clamp<int64_t>(pixels / 64, 1, sample_block_size))))
        return false;
    // The render's plan was made for the frame at the start; a host that
    // lays its frame out anew while paused (the ray-traced preview) gets
    // plain passes over the new one.
    const pixel_passes_c* plan = &worker->setup->plan.passes;
    if (plan->width() != width || plan->height() != height) {
        if (passes.width() != width || passes.height() != height || passes.key() != plan->key())
            passes.reset(width, height, plan->key());
        plan = &passes;
    }
    const film_sample_t film = plan->sample(sampler.sample_number());
    sampler.set_pixel(film.pass, film.pixel_key);
    const double px = std::floor(film.x);
    const double py = std::floor(film.y);
    pixel_sample_t sample;
    sample.film_x = film.x;
    sample.film_y = film.y;
    sample.pixel_x = static_cast<int32_t>(px);
    sample.pixel_y = static_cast<int32_t>(py);
    frame->prefetch(sample.pixel_x, sample.pixel_y);
    sample.frame_width = width;
    sample.frame_height = height;
    render_sample(*worker, sample);
    return true;
}
