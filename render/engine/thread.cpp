#include "render/engine/thread.h"

#include <cmath>

#include "render/engine/context.h"

lvx_thread_c::lvx_thread_c(sample_block_counter_c* blocks, int32_t seed, lvx_scene_c* scene, lvx_context_c* host,
                           const render_setup_t* setup, int32_t index)
    : host(host),
      blocks(blocks),
      sampler(blocks, seed, setup ? setup->passes.key() : 0, setup ? setup->earlier_samples : 0),
      scene(scene),
      setup(setup),
      index(index) {
    eye_vertices.reserve(256);
    light_vertices.reserve(256);
}

lvx_thread_c::~lvx_thread_c() {
    join();
    close_thread(thread);
}

void lvx_thread_c::join() { join_thread(thread); }

void lvx_thread_c::splat_light_sample(const light_sample_t& record) {
    color3_t xyz;
    spectrum_to_xyz(record.value, xyz);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(xyz[i])) return;
    if (xyz[1] < 1e-6f) return;
    const frame_c* frame = host->frame();
    const int32_t width = frame->width();
    const int32_t height = frame->height();
    const int32_t s = frame->supersampling();
    const double cx = record.film_x - 0.5;
    const double cy = record.film_y - 0.5;
    const double s4 = static_cast<double>(s) * s * s * s;
    const FRAME_CHANNEL layer = static_cast<FRAME_CHANNEL>(record.layer);
    for (int32_t y = record.pixel_y - s; y <= record.pixel_y + s; ++y) {
        if (y < 0 || y >= height) continue;
        const double wy = s - std::fabs(y - cy);
        if (wy < 1e-10) continue;
        for (int32_t x = record.pixel_x - s; x <= record.pixel_x + s; ++x) {
            if (x < 0 || x >= width) continue;
            const double wx = s - std::fabs(x - cx);
            if (wx < 1e-10) continue;
            const float w = static_cast<float>(wx * wy / s4);
            host->add_color(index, layer, x, y, color3_t{{xyz[0] * w, xyz[1] * w, xyz[2] * w}});
        }
    }
}

void lvx_thread_c::flush_light_samples() {
    for (const light_sample_t& record : light_samples) splat_light_sample(record);
}

void lvx_thread_c::add_color(const pixel_sample_t& sample, const color3_t& value) {
    host->add_color(index, FRAME_CHANNEL_LAYER0, sample.pixel_x, sample.pixel_y, value);
}

void lvx_thread_c::set_vector(const pixel_sample_t& sample, FRAME_CHANNEL channel, float x, float y, float z) {
    host->set_vector(index, channel, sample.pixel_x, sample.pixel_y, x, y, z);
}

void lvx_thread_c::set_scalar(const pixel_sample_t& sample, FRAME_CHANNEL channel, float value) {
    host->set_scalar(index, channel, sample.pixel_x, sample.pixel_y, value);
}

void lvx_thread_c::sample_done(const pixel_sample_t& sample) { host->sample_done(index, sample.pixel_x, sample.pixel_y); }
