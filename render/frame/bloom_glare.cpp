#include "render/frame/bloom_glare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>

#include "foundation/fft_even.h"
#include "foundation/task_team.h"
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

// Calls row(y) for y = 0 .. rows - 1 over that many of the team's threads.
template <typename Row>
void each_row(task_team_c& team, int32_t rows, int32_t threads, Row row) {
    team.run_shares(rows, threads, [&](int32_t first, int32_t end, int32_t) {
        for (int32_t y = first; y < end; ++y) row(y);
    });
}

// What one channel's aperture transmits, drawn for an n-grid at scale O:
// row j and column k of the grid are the point (U, S) of the map or the
// iris, and the aperture's centre lands on the grid's corner, each cell
// offset by j - n / 2 and k - n / 2 from it.
struct aperture_t {
    int32_t n;
    double scale;
    const lvx_map_c* aperture_map;
    const iris_pixels_c& iris;
    const lvx_map_c* obstacle_map;

    double s(int32_t j) const { return (0.5 - static_cast<double>(j) / n) * scale + 0.5; }
    double u(int32_t k) const { return (static_cast<double>(k) / n - 0.5) * scale + 0.5; }
    static bool inside(double v) { return v >= 0.0 && v <= 1.0; }
    // The transmission at (U, S) = uv, both inside [0, 1]: 0 where it is closed.
    float at(const double uv[2]) const {
        bool transmits;
        if (aperture_map) {
            transmits = aperture_map->sample_scalar(nullptr, nullptr, nullptr, uv) >= 0.5f;
        } else {
            // The iris drawn n x n; its pixels are white in the opening.
            const int64_t px = static_cast<int64_t>(std::floor(uv[0] * n));
            const int64_t py = static_cast<int64_t>(std::floor(n * uv[1]));
            transmits = px >= 0 && px < n && py >= 0 && py < n &&
                        iris.level(static_cast<int32_t>(px), static_cast<int32_t>(py)) > 127;
        }
        if (!transmits) return 0.0f;
        return obstacle_map ? obstacle_map->sample_scalar(nullptr, nullptr, nullptr, uv) : 1.0f;
    }
    // Calls cell(j, k, transmission) for every cell of rows first .. end - 1
    // on the map or the iris.
    template <typename Cell>
    void each_cell(int32_t first, int32_t end, Cell cell) const {
        for (int32_t j = first; j < end; ++j) {
            const double sj = s(j);
            if (!inside(sj)) continue;
            for (int32_t k = 0; k < n; ++k) {
                const double uv[2] = {u(k), sj};
                if (inside(uv[0])) cell(j, k, at(uv));
            }
        }
    }

    // The farthest any transmitting cell of rows first .. end - 1 lies from
    // the corner along either axis, or at_least when that is farther.
    int32_t reach(int32_t first, int32_t end, int32_t at_least) const {
        each_cell(first, end, [&](int32_t j, int32_t k, float value) {
            if (value != 0.0f) at_least = std::max({at_least, std::abs(j - n / 2), std::abs(k - n / 2)});
        });
        return at_least;
    }

    // Rows first .. end - 1 into the real or the imaginary parts of a
    // cleared grid of m <= n, offsets taken modulo m.
    void draw(int32_t first, int32_t end, fft2_c& grid, float complex_t::*part) const {
        const int32_t m = grid.width;
        const auto cell = [m](int32_t offset) { return ((offset % m) + m) % m; };
        each_cell(first, end, [&](int32_t j, int32_t k, float value) {
            if (value != 0.0f) grid.row(cell(j - n / 2))[cell(k - n / 2)].*part = value;
        });
    }
};

// The glare kernel's transform of one channel's aperture, or of two
// channels' as a pair (the second in the imaginary parts): forward, power
// spectrum, forward again. That is the aperture's autocorrelation, which
// reaches twice as far from the corner as the aperture itself; on a grid
// of m points a side it is the n-grid's times (m / n)^4 while the aperture
// reaches less than a quarter of the way across both grids.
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

bool bloom_glare_c::make_kernels(const develop_worker_t& record, const key_t& wanted, task_team_c& team) {
    const int32_t log2 = bloom_glare_grid_log2(wanted.width, wanted.height);
    if (!ready || convolution.width != (int32_t(1) << log2) || key.bands != wanted.bands) {
        if (!convolution.create(log2, log2, 3, wanted.bands)) return false;
    }
    return make_kernel_spectra(record, wanted, team);
}

bool bloom_glare_c::make_kernel_spectra(const develop_worker_t& record, const key_t& wanted, task_team_c& team) {
    const pblock_c& lens = record.tonemap->lens[record.set];
    const int32_t threads = wanted.bands;
    const int32_t t = std::max(wanted.width, wanted.height);
    const int32_t n = convolution.width;
    const int32_t log2_n = bloom_glare_grid_log2(wanted.width, wanted.height);
    const int32_t half = convolution.spectrum_width();

    // Bloom's transform, real since its kernel is even both ways, into
    // blue's kernel; the other channels' are made from it before blue's.
    float* bloom = convolution.kernel(2);
    if (wanted.bloom) {
        const double x = std::pow(wanted.bloom / 100.0, 1.5);
        const double falloff = 5000.0 / (static_cast<double>(t) * t * x);
        try {
            quadrant.resize(static_cast<size_t>(half) * half);
        } catch (const std::bad_alloc&) {
            return false;
        }
        each_row(team, half, threads, [&](int32_t i) {
            float* row = quadrant.data() + static_cast<size_t>(i) * half;
            for (int32_t j = 0; j < half; ++j)
                row[j] = static_cast<float>(1.0 / (falloff * (double(j) * j + double(i) * i) + 1.0));
        });
        if (!even_spectrum(log2_n, quadrant.data(), bloom, static_cast<size_t>(half), threads, &team))
            return false;
    }

    // Glare's, weighted by the square of its scale on the way in and out,
    // worked out on a grid just large enough for the apertures'
    // autocorrelations. Both kernels are even, so their transforms are
    // real: the real parts carry them, and the convolution keeps the
    // columns up to n / 2.
    const double v = (wanted.glare / 100.0) * (wanted.glare / 100.0);
    const double p = v * n * n * 0.03125;
    double scales[3];
    for (int32_t i = 0; i < 3; ++i) scales[i] = (1.0 - (2 - i) * wanted.aberration / 1000.0) * t / 256.0;
    const lvx_map_c* aperture_map = active_map(lens, TONEMAP_LENS_APERTURE);
    const lvx_map_c* obstacle_map = active_map(lens, TONEMAP_LENS_OBSTACLE);
    const lvx_diaphragm_c defaults;
    const lvx_diaphragm_c& diaphragm = record.diaphragm ? *record.diaphragm : defaults;
    const iris_pixels_c iris(aperture_shape(diaphragm), diaphragm.fnumber(), n, n);
    const aperture_t apertures[3] = {{n, scales[0], aperture_map, iris, obstacle_map},
                                     {n, scales[1], aperture_map, iris, obstacle_map},
                                     {n, scales[2], aperture_map, iris, obstacle_map}};
    // Red and green travel as a pair, each with its own aperture, blue on
    // its own; without aberration all share red's.
    const int32_t channels = wanted.aberration ? 3 : 1;
    int32_t m = n;
    if (wanted.glare) {
        int32_t share_reach[most_shares] = {};
        team.run_shares(n, threads, [&](int32_t first, int32_t end, int32_t share) {
            for (int32_t c = 0; c < channels; ++c) share_reach[share] = apertures[c].reach(first, end, share_reach[share]);
        });
        const int32_t reach = *std::max_element(std::begin(share_reach), std::end(share_reach));
        m = 2;
        while (m < n && m < 4 * reach + 1) m *= 2;
        // Small grids are quicker on one thread than shared.
        const int32_t grid_threads = m >= 1024 ? threads : 1;
        const int32_t log2_m = bloom_glare_grid_log2(m, m);
        for (int32_t g = 0; g < (channels == 3 ? 2 : 1); ++g) {
            if (work[g].width == m && work[g].threads() == grid_threads) {
                work[g].clear();
            } else if (!work[g].create(log2_m, log2_m, grid_threads)) {
                return false;
            }
        }
        team.run_shares(n, threads, [&](int32_t first, int32_t end, int32_t) {
            apertures[0].draw(first, end, work[0], &complex_t::re);
            if (channels == 3) {
                apertures[1].draw(first, end, work[0], &complex_t::im);
                apertures[2].draw(first, end, work[1], &complex_t::re);
            }
        });
        glare_transform(work[0], channels == 3);
        if (channels == 3) glare_transform(work[1], false);
    }
    const double shrink = static_cast<double>(m) / n;
    const double glare_weight = p * p * shrink * shrink * shrink * shrink;
    // Each channel's kernel: bloom's plus glare's from the real (or
    // imaginary) parts of its transform; blue's last, in the place of
    // bloom's.
    const struct {
        const fft2_c* grid;
        float complex_t::*part;
    } sources[3] = {{&work[0], &complex_t::re},
                    {&work[0], channels == 3 ? &complex_t::im : &complex_t::re},
                    {channels == 3 ? &work[1] : &work[0], &complex_t::re}};
    each_row(team, n, threads, [&](int32_t y) {
        const float* b = bloom + static_cast<size_t>(y) * half;
        const int32_t lag_y = 2 * y > n ? y - n : y;
        const bool glare_row = wanted.glare && 2 * std::abs(lag_y) < m;
        for (int32_t c = 0; c < 3; ++c) {
            float* out = convolution.kernel(c) + static_cast<size_t>(y) * half;
            const complex_t* glare = glare_row ? sources[c].grid->row((lag_y + m) % m) : nullptr;
            const auto part = sources[c].part;
            for (int32_t x = 0; x < half; ++x) {
                const double bx = wanted.bloom ? 255.0 * b[x] : 0.0;
                out[x] = static_cast<float>(glare && 2 * x < m ? bx + glare_weight * (glare[x].*part) : bx);
            }
        }
    });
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
    // One team of threads for every pass of the kernels and the
    // convolution: they start once, not once per pass.
    task_team_c team(wanted.bands);
    if (!ready || !(key == wanted) || wanted.maps) {
        if (!make_kernels(record, wanted, team)) {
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
                         3, &team);
    return true;
}
