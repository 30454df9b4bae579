#include "render/frame/bloom_glare.h"

#include <algorithm>
#include <cmath>

#include "foundation/fft2.h"
#include "render/material/map.h"
#include "render/scene/aperture.h"
#include "render/scene/diaphragm.h"

namespace {

float* float_row(const img_c& image, int32_t y) {
    return reinterpret_cast<float*>(image.buf()) + static_cast<size_t>(y) * image.w() * 3;
}

const lvx_map_c* active_map(const pblock_c& lens, int32_t value) {
    const auto* map = static_cast<const lvx_map_c*>(lens.custom_data(value));
    return map && map->active() ? map : nullptr;
}

// Puts colour channels of the reduced buffer, times scale, into the grid:
// the first as real parts, the second (when not negative) as imaginary
// parts. A real kernel keeps the two apart through the convolution.
void set_channels(fft2_c& grid, const img_c& reduced, int32_t real, int32_t imaginary, float scale) {
    grid.clear();
    for (int32_t y = 0; y < reduced.h(); ++y) {
        const float* p = float_row(reduced, y);
        fft2_c::complex_t* out = grid.row(y);
        for (int32_t x = 0; x < reduced.w(); ++x)
            out[x] = {p[x * 3 + real] * scale, imaginary >= 0 ? p[x * 3 + imaginary] * scale : 0.0f};
    }
}

void add_channels(const fft2_c& grid, const img_c& light, int32_t real, int32_t imaginary, float scale) {
    for (int32_t y = 0; y < light.h(); ++y) {
        float* p = float_row(light, y);
        const fft2_c::complex_t* in = grid.row(y);
        for (int32_t x = 0; x < light.w(); ++x) {
            p[x * 3 + real] += in[x].re * scale;
            if (imaginary >= 0) p[x * 3 + imaginary] += in[x].im * scale;
        }
    }
}

// Convolves channels of the reduced buffer, times scale_in, with the kernel
// whose forward transform the kernel grid holds, and adds the result times
// scale_out to the light buffer; channels go in pairs.
void convolve_into_light(fft2_c& work, const fft2_c& kernel, const develop_worker_t& record,
                         const int32_t* channels, int32_t channel_count, float scale_in, float scale_out) {
    for (int32_t i = 0; i < channel_count; i += 2) {
        const int32_t real = channels[i], imaginary = i + 1 < channel_count ? channels[i + 1] : -1;
        set_channels(work, *record.reduced, real, imaginary, scale_in);
        work.forward();
        work.mul(kernel);
        work.inverse();
        add_channels(work, *record.light, real, imaginary, scale_out);
    }
}

// The aperture of one channel into the real or the imaginary parts of a
// cleared grid: O times the grid's span across the map or the iris, centred
// on the grid's corner.
void build_aperture(fft2_c& grid, float fft2_c::complex_t::*part, double scale, const lvx_map_c* aperture_map,
                    const img_c& iris, const lvx_map_c* obstacle_map) {
    const int32_t n = grid.width;
    const int32_t c = n / 2;
    for (int32_t j = 0; j < n; ++j) {
        const double s = (0.5 - static_cast<double>(j) / n) * scale + 0.5;
        if (s < 0.0 || s > 1.0) continue;
        fft2_c::complex_t* row = grid.row((c + j) % n);
        for (int32_t k = 0; k < n; ++k) {
            const double u = (static_cast<double>(k) / n - 0.5) * scale + 0.5;
            if (u < 0.0 || u > 1.0) continue;
            const double uv[2] = {u, s};
            bool transmits;
            if (aperture_map) {
                transmits = aperture_map->sample_scalar(nullptr, nullptr, nullptr, uv) >= 0.5f;
            } else {
                const int64_t px = static_cast<int64_t>(std::floor(u * iris.w()));
                const int64_t py = static_cast<int64_t>(std::floor(iris.h() * s));
                transmits = px >= 0 && px < iris.w() && py >= 0 && py < iris.h() &&
                            iris.buf()[(static_cast<size_t>(py) * iris.w() + static_cast<size_t>(px)) * 3 + 1] > 127;
            }
            if (transmits)
                row[(c + k) % n].*part =
                    obstacle_map ? obstacle_map->sample_scalar(nullptr, nullptr, nullptr, uv) : 1.0f;
        }
    }
}

}  // namespace

int32_t bloom_glare_grid_log2(int32_t width, int32_t height) {
    const int32_t t = std::max(width, height);
    int32_t log2 = 1;
    while ((int64_t{1} << log2) < t) ++log2;
    return log2;
}

void apply_bloom(develop_worker_t& record) {
    const pblock_c& lens = record.tonemap->lens[record.set];
    if (!lens.get_int(TONEMAP_LENS_USE_BLOOM) || !record.reduced || !record.light) return;
    const double x = std::pow(lens.limited_int(TONEMAP_LENS_BLOOM) / 100.0, 1.5);
    const int32_t t = std::max(record.reduced->w(), record.reduced->h());
    const int32_t log2 = bloom_glare_grid_log2(record.reduced->w(), record.reduced->h());

    fft2_c kernel, work;
    if (!kernel.create(log2, log2, record.bands) || !work.create(log2, log2, record.bands)) return;
    *record.base_scale *= static_cast<float>(1.0 - 0.25 * x);

    const int32_t n = kernel.width;
    const double falloff = 5000.0 / (static_cast<double>(t) * t * x);
    for (int32_t i = 0; i < n; ++i) {
        const double dy = 2 * i > n ? i - n : i;
        fft2_c::complex_t* row = kernel.row(i);
        for (int32_t j = 0; j < n; ++j) {
            const double dx = 2 * j > n ? j - n : j;
            row[j] = {static_cast<float>(1.0 / (falloff * (dx * dx + dy * dy) + 1.0)), 0.0f};
        }
    }
    kernel.forward();
    // 255 on the way in, none on the way out: the grid's scale of the light.
    const int32_t channels[3] = {0, 1, 2};
    convolve_into_light(work, kernel, record, channels, 3, 255.0f, 1.0f);
}

void apply_glare(develop_worker_t& record) {
    const pblock_c& lens = record.tonemap->lens[record.set];
    if (!lens.get_int(TONEMAP_LENS_USE_GLARE) || !record.reduced || !record.light) return;
    const double strength = lens.limited_int(TONEMAP_LENS_GLARE) / 100.0;
    const double v = strength * strength;
    const int32_t aberration = lens.limited_int(TONEMAP_LENS_GLARE_AB);
    const int32_t t = std::max(record.reduced->w(), record.reduced->h());
    const int32_t log2 = bloom_glare_grid_log2(record.reduced->w(), record.reduced->h());
    const lvx_map_c* aperture_map = active_map(lens, TONEMAP_LENS_APERTURE);
    const lvx_map_c* obstacle_map = active_map(lens, TONEMAP_LENS_OBSTACLE);

    fft2_c aperture, work;
    img_c iris;
    if (!aperture.create(log2, log2, record.bands) || !work.create(log2, log2, record.bands)) return;
    const int32_t n = aperture.width;
    if (!aperture_map) {
        if (!iris.create(n, n, OZMSDK_IMG_FORMAT_RGB8)) return;
        if (record.diaphragm) draw_iris(*record.diaphragm, iris, false);
        else draw_iris(lvx_diaphragm_c(), iris, false);
    }
    *record.base_scale *= static_cast<float>(1.0 - v);

    const float p = static_cast<float>(v * n * n * 0.03125);
    double scales[3];
    for (int32_t i = 0; i < 3; ++i) scales[i] = (1.0 - (2 - i) * aberration / 1000.0) * t / 256.0;
    auto power_spectrum_of = [&](double scale) {
        aperture.clear();
        build_aperture(aperture, &fft2_c::complex_t::re, scale, aperture_map, iris, obstacle_map);
        aperture.forward();
        aperture.power();
        aperture.forward();
    };
    if (aberration == 0) {
        // One aperture for all channels.
        power_spectrum_of(scales[0]);
        const int32_t channels[3] = {0, 1, 2};
        convolve_into_light(work, aperture, record, channels, 3, p, p);
        return;
    }
    // Red and green travel as a pair, each with its own aperture; then blue.
    aperture.clear();
    build_aperture(aperture, &fft2_c::complex_t::re, scales[0], aperture_map, iris, obstacle_map);
    build_aperture(aperture, &fft2_c::complex_t::im, scales[1], aperture_map, iris, obstacle_map);
    aperture.forward();
    aperture.power_pair();
    aperture.forward();
    set_channels(work, *record.reduced, 0, 1, p);
    work.forward();
    work.multiply_pair(aperture);
    work.inverse();
    add_channels(work, *record.light, 0, 1, p);

    power_spectrum_of(scales[2]);
    const int32_t blue = 2;
    convolve_into_light(work, aperture, record, &blue, 1, p, p);
}
