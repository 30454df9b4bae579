#include "render/frame/bloom_glare.h"

#include <algorithm>
#include <cmath>

#include "foundation/thread.h"
#include "render/material/map.h"
#include "render/scene/aperture.h"
#include "render/scene/diaphragm.h"

namespace {

using complex_t = fft2_c::complex_t;

float* float_row(const img_c& image, int32_t y) {
    return reinterpret_cast<float*>(image.buf()) + static_cast<size_t>(y) * image.w() * 3;
}

const lvx_map_c* active_map(const pblock_c& lens, int32_t value) {
    const auto* map = static_cast<const lvx_map_c*>(lens.custom_data(value));
    return map && map->active() ? map : nullptr;
}

// Calls row(y) for y = 0 .. rows - 1 over that many threads.
template <typename Row>
void each_row(int32_t rows, int32_t threads, Row row) {
    run_shares(rows, threads, [&](int32_t first, int32_t end, int32_t) {
        for (int32_t y = first; y < end; ++y) row(y);
    });
}

// The aperture of one channel into the real or the imaginary parts of a
// cleared grid: O times the grid's span across the map or the iris, centred
// on the grid's corner.
void build_aperture(fft2_c& grid, float complex_t::*part, double scale, const lvx_map_c* aperture_map,
                    const img_c& iris, const lvx_map_c* obstacle_map, int32_t threads) {
    const int32_t n = grid.width;
    const int32_t c = n / 2;
    each_row(n, threads, [&](int32_t j) {
        const double s = (0.5 - static_cast<double>(j) / n) * scale + 0.5;
        if (s < 0.0 || s > 1.0) return;
        complex_t* row = grid.row((c + j) % n);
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
    });
}

// The glare kernel's transform of one channel's aperture, or of two
// channels' as a pair (the second in the imaginary parts): forward, power
// spectrum, forward again.
void glare_transform(fft2_c& grid, bool pair) {
    grid.forward();
    if (pair) grid.power_pair();
    else grid.power();
    grid.forward();
}

}  // namespace

int32_t bloom_glare_grid_log2(int32_t width, int32_t height) {
    const int32_t t = std::max(width, height);
    int32_t log2 = 1;
    while ((int64_t{1} << log2) < t) ++log2;
    return log2;
}

bool bloom_glare_c::make_kernels(const develop_worker_t& record, const key_t& wanted) {
    const int32_t threads = wanted.bands;
    const int32_t log2 = bloom_glare_grid_log2(wanted.width, wanted.height);
    if (!ready || convolution.width != (int32_t(1) << log2) || key.bands != wanted.bands) {
        if (!convolution.create(log2, log2, 3, threads)) return false;
    }
    // The transforms that make the kernels need whole grids.
    const int32_t n = int32_t(1) << log2;
    if (!ready || work.width != n || key.bands != wanted.bands) {
        if (!bloom_grid.create(log2, log2, threads) || !work.create(log2, log2, threads)) return false;
    } else {
        work.clear();
    }
    if (!make_kernel_spectra(record, wanted)) return false;
    // Kept only while a map has the kernels made afresh every develop.
    if (!wanted.maps) {
        bloom_grid.create(-1, -1);
        work.create(-1, -1);
    }
    return true;
}

bool bloom_glare_c::make_kernel_spectra(const develop_worker_t& record, const key_t& wanted) {
    const pblock_c& lens = record.tonemap->lens[record.set];
    const int32_t threads = wanted.bands;
    const int32_t t = std::max(wanted.width, wanted.height);
    const int32_t n = work.width;

    // Bloom's transform, weighted by the 255 of its scale.
    const double bloom_weight = wanted.bloom ? 255.0 : 0.0;
    if (wanted.bloom) {
        const double x = std::pow(wanted.bloom / 100.0, 1.5);
        const double falloff = 5000.0 / (static_cast<double>(t) * t * x);
        each_row(n, threads, [&](int32_t i) {
            const double dy = 2 * i > n ? i - n : i;
            complex_t* row = bloom_grid.row(i);
            for (int32_t j = 0; j < n; ++j) {
                const double dx = 2 * j > n ? j - n : j;
                row[j] = {static_cast<float>(1.0 / (falloff * (dx * dx + dy * dy) + 1.0)), 0.0f};
            }
        });
        bloom_grid.forward();
    }

    // Glare's, weighted by the square of its scale on the way in and out.
    // Both kernels are even, so their transforms are real: the real parts
    // carry them, and the convolution keeps the columns up to n / 2.
    const double v = (wanted.glare / 100.0) * (wanted.glare / 100.0);
    const double p = v * n * n * 0.03125;
    const double glare_weight = p * p;
    const int32_t half = convolution.spectrum_width();
    // Channel c's kernel from the glare transform's real (or imaginary) parts.
    const auto compose = [&](int32_t c, float complex_t::*part) {
        float* kernel = convolution.kernel(c);
        each_row(n, threads, [&](int32_t y) {
            const complex_t* bloom = bloom_grid.row(y);
            const complex_t* glare = work.row(y);
            float* out = kernel + static_cast<size_t>(y) * half;
            for (int32_t x = 0; x < half; ++x) {
                const double b = wanted.bloom ? bloom_weight * bloom[x].re : 0.0;
                out[x] = static_cast<float>(wanted.glare ? b + glare_weight * (glare[x].*part) : b);
            }
        });
    };
    if (!wanted.glare) {
        for (int32_t c = 0; c < 3; ++c) compose(c, &complex_t::re);
        return true;
    }

    const lvx_map_c* aperture_map = active_map(lens, TONEMAP_LENS_APERTURE);
    const lvx_map_c* obstacle_map = active_map(lens, TONEMAP_LENS_OBSTACLE);
    img_c iris;
    if (!aperture_map) {
        if (!iris.create(n, n, OZMSDK_IMG_FORMAT_RGB8)) return false;
        if (record.diaphragm) draw_iris(*record.diaphragm, iris, false);
        else draw_iris(lvx_diaphragm_c(), iris, false);
    }
    double scales[3];
    for (int32_t i = 0; i < 3; ++i) scales[i] = (1.0 - (2 - i) * wanted.aberration / 1000.0) * t / 256.0;
    build_aperture(work, &complex_t::re, scales[0], aperture_map, iris, obstacle_map, threads);
    if (wanted.aberration == 0) {
        // One aperture for all channels.
        glare_transform(work, false);
        for (int32_t c = 0; c < 3; ++c) compose(c, &complex_t::re);
        return true;
    }
    // Red and green as a pair, each with its own aperture; then blue.
    build_aperture(work, &complex_t::im, scales[1], aperture_map, iris, obstacle_map, threads);
    glare_transform(work, true);
    compose(0, &complex_t::re);
    compose(1, &complex_t::im);
    work.clear();
    build_aperture(work, &complex_t::re, scales[2], aperture_map, iris, obstacle_map, threads);
    glare_transform(work, false);
    compose(2, &complex_t::re);
    return true;
}

bool bloom_glare_c::buffers(int32_t width, int32_t height, img_c*& reduced, img_c*& light) {
    reduced = light = nullptr;
    for (img_c* image : {&kept_reduced, &kept_light}) {
        if (image->buf() && image->w() == width && image->h() == height) continue;
        if (!image->create(width, height, OZMSDK_IMG_FORMAT_RGB32F)) {
            kept_reduced.destroy();
            kept_light.destroy();
            return false;
        }
    }
    reduced = &kept_reduced;
    light = &kept_light;
    return true;
}

bool bloom_glare_c::apply(develop_worker_t& record) {
    if (!record.reduced || !record.light) return false;
    const pblock_c& lens = record.tonemap->lens[record.set];
    const bool bloom = lens.get_int(TONEMAP_LENS_USE_BLOOM) != 0;
    const bool glare = lens.get_int(TONEMAP_LENS_USE_GLARE) != 0;
    if (!bloom && !glare) return false;

    const lvx_diaphragm_c defaults;
    const lvx_diaphragm_c& diaphragm = record.diaphragm ? *record.diaphragm : defaults;
    key_t wanted{};
    wanted.width = record.reduced->w();
    wanted.height = record.reduced->h();
    wanted.bands = std::max(record.bands, 1);
    wanted.bloom = bloom ? lens.limited_int(TONEMAP_LENS_BLOOM) : 0;
    if (glare) {
        wanted.glare = lens.limited_int(TONEMAP_LENS_GLARE);
        wanted.aberration = lens.limited_int(TONEMAP_LENS_GLARE_AB);
        wanted.fnumber = diaphragm.fnumber();
        wanted.iris = diaphragm.iris();
        wanted.angle = diaphragm.angle();
        wanted.maps = active_map(lens, TONEMAP_LENS_APERTURE) || active_map(lens, TONEMAP_LENS_OBSTACLE);
    }
    if (!ready || !(key == wanted) || wanted.maps) {
        if (!make_kernels(record, wanted)) {
            ready = false;
            return false;
        }
        key = wanted;
        ready = true;
    }

    if (bloom) *record.base_scale *= static_cast<float>(1.0 - 0.25 * std::pow(wanted.bloom / 100.0, 1.5));
    if (glare) *record.base_scale *= static_cast<float>(1.0 - (wanted.glare / 100.0) * (wanted.glare / 100.0));

    const img_c& reduced = *record.reduced;
    const size_t row_floats = static_cast<size_t>(reduced.w()) * 3;
    convolution.convolve(float_row(reduced, 0), float_row(*record.light, 0), 3, row_floats, reduced.w(), reduced.h(),
                         3);
    return true;
}
