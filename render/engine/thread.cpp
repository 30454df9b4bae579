#include "render/engine/thread.h"

#include <algorithm>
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

namespace {

// The tent of radius s (stored pixels) centred on film position `film`
// along one axis, over the 2s + 1 pixels from `first` on; 0 outside 0..size-1
// and where the tent vanishes.
void tent_axis(double film, int32_t pixel, int32_t s, int32_t size, double (&w)[7], int32_t& first) {
    const double c = film - 0.5;
    first = pixel - s;
    for (int32_t k = 0; k <= 2 * s; ++k) {
        const int32_t x = first + k;
        const double v = s - std::fabs(x - c);
        w[k] = x >= 0 && x < size && v >= 1e-10 ? v : 0.0;
    }
}

}  // namespace

void lvx_thread_c::splat_light_sample(const light_sample_t& record) {
    color3_t xyz;
    spectrum_to_xyz(record.value, xyz);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(xyz[i])) return;
    if (xyz[1] < 1e-6f) return;
    const frame_c* frame = host->frame();
    const int32_t s = std::clamp(frame->supersampling(), 1, 3);
    const double s4 = static_cast<double>(s) * s * s * s;
    const FRAME_CHANNEL layer = static_cast<FRAME_CHANNEL>(record.layer);
    double wx[7], wy[7];
    int32_t x0 = 0, y0 = 0;
    tent_axis(record.film_x, record.pixel_x, s, frame->width(), wx, x0);
    tent_axis(record.film_y, record.pixel_y, s, frame->height(), wy, y0);
    const auto add = [&](int32_t x, int32_t y, double w) {
        const auto f = static_cast<float>(w / s4);
        const color3_t c{{xyz[0] * f, xyz[1] * f, xyz[2] * f}};
        if (record.through_film)
            host->add_splat(index, layer, x, y, c);
        else
            host->add_color(index, layer, x, y, c);
    };
    if (!record.through_film) {
        for (int32_t j = 0; j <= 2 * s; ++j)
            for (int32_t k = 0; k <= 2 * s; ++k)
                if (wx[k] > 0 && wy[j] > 0) add(x0 + k, y0 + j, wx[k] * wy[j]);
        return;
    }
    // Each output pixel takes the weights of the stored pixels it covers:
    // after the develop's box downsampling the light is where the stored
    // tent would have put it.
    double ox[3] = {}, oy[3] = {};
    const int32_t out_x0 = std::max(x0, 0) / s, out_y0 = std::max(y0, 0) / s;
    for (int32_t k = 0; k <= 2 * s; ++k) {
        if (wx[k] > 0) ox[(x0 + k) / s - out_x0] += wx[k];
        if (wy[k] > 0) oy[(y0 + k) / s - out_y0] += wy[k];
    }
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t k = 0; k < 3; ++k)
            if (ox[k] > 0 && oy[j] > 0) add(out_x0 + k, out_y0 + j, ox[k] * oy[j]);
}

void lvx_thread_c::splat_sample_weight(const pixel_sample_t& sample) {
    const frame_c* frame = host->frame();
    const int32_t s = std::clamp(frame->supersampling(), 1, 3);
    const double s4 = static_cast<double>(s) * s * s * s;
    double wx[7], wy[7];
    int32_t x0 = 0, y0 = 0;
    tent_axis(sample.film_x, sample.pixel_x, s, frame->width(), wx, x0);
    tent_axis(sample.film_y, sample.pixel_y, s, frame->height(), wy, y0);
    for (int32_t j = 0; j <= 2 * s; ++j)
        for (int32_t k = 0; k <= 2 * s; ++k)
            if (wx[k] > 0 && wy[j] > 0) host->add_weight(index, x0 + k, y0 + j, static_cast<float>(wx[k] * wy[j] / s4));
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
