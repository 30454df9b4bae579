#include "render/engine/thread.h"

#include <algorithm>
#include <cmath>

#include "render/engine/context.h"

lvx_thread_c::lvx_thread_c(sample_block_counter_c* blocks, int32_t seed, lvx_scene_c* scene, lvx_context_c* host,
                           const render_setup_t* setup, int32_t index)
    : host(host),
      blocks(blocks),
      sampler(blocks, seed, setup ? setup->plan.passes.key() : 0, setup ? setup->plan.earlier_samples : 0),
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
// along one axis, folded at the frame's edges: a pixel beyond an edge gives
// its weight to its mirror image inside. Every pixel's filter then
// integrates to one over the frame, border pixels included, and the weights
// of one record still sum to one. The weights cover the 2s + 1 pixels from
// `first` on (sizes are multiples of 4s, so one fold reaches every pixel).
struct tent_axis_t {
    int32_t first = 0;
    double w[7] = {};
};

tent_axis_t tent_axis(double film, int32_t pixel, int32_t s, int32_t size) {
    tent_axis_t t;
    const double c = film - 0.5;
    const int32_t span = 2 * s + 1;
    t.first = std::max(0, std::min(pixel - s, size - span));
    for (int32_t x = pixel - s; x <= pixel + s; ++x) {
        const double v = s - std::fabs(x - c);
        if (v < 1e-10) continue;
        const int32_t inside = x < 0 ? -1 - x : x >= size ? 2 * size - 1 - x : x;
        t.w[inside - t.first] += v;
    }
    return t;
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
    const tent_axis_t tx = tent_axis(record.film_x, record.pixel_x, s, frame->width());
    const tent_axis_t ty = tent_axis(record.film_y, record.pixel_y, s, frame->height());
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
                if (tx.w[k] > 0 && ty.w[j] > 0) add(tx.first + k, ty.first + j, tx.w[k] * ty.w[j]);
        return;
    }
    // Each output pixel takes the weights of the stored pixels it covers:
    // after the develop's box downsampling the light is where the stored
    // tent would have put it.
    double ox[3] = {}, oy[3] = {};
    const int32_t out_x0 = tx.first / s, out_y0 = ty.first / s;
    for (int32_t k = 0; k <= 2 * s; ++k) {
        ox[(tx.first + k) / s - out_x0] += tx.w[k];
        oy[(ty.first + k) / s - out_y0] += ty.w[k];
    }
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t k = 0; k < 3; ++k)
            if (ox[k] > 0 && oy[j] > 0) add(out_x0 + k, out_y0 + j, ox[k] * oy[j]);
}

void lvx_thread_c::splat_sample_weight(const pixel_sample_t& sample) {
    const frame_c* frame = host->frame();
    const int32_t s = std::clamp(frame->supersampling(), 1, 3);
    const double s4 = static_cast<double>(s) * s * s * s;
    const tent_axis_t tx = tent_axis(sample.film_x, sample.pixel_x, s, frame->width());
    const tent_axis_t ty = tent_axis(sample.film_y, sample.pixel_y, s, frame->height());
    for (int32_t j = 0; j <= 2 * s; ++j)
        for (int32_t k = 0; k <= 2 * s; ++k)
            if (tx.w[k] > 0 && ty.w[j] > 0)
                host->add_weight(index, tx.first + k, ty.first + j, static_cast<float>(tx.w[k] * ty.w[j] / s4));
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
