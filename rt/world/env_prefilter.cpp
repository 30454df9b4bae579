/*
 * Prefilters the panorama into cube levels. env_prefilter_level starts one thread per face, and
 * each thread runs env_prefilter_face. For each sample, that function gets a direction from
 * env_face_direction. At roughness 0 it reads the single panorama cell under each of 4 x 4 samples
 * (lookup). Above 0 it weights the whole panorama with a cosine-power lobe (integrate), using row
 * and column sines and cosines computed once per face. env_levels gives the list of sizes and
 * roughnesses the generator walks through.
 */
#include "rt/world/env_prefilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/thread.h"
#include "render/material/brdf.h"

namespace {

// With a = centre and b = row axis, env_face_direction moves along b with the row index and along
// a x b with the column index.
struct face_axes_t {
    double a[3], b[3];  // centre direction and row axis; the column axis is a x b
};

// For face 0, a x b = (1,0,0) x (0,-1,0) = (0,0,-1), so its columns run toward -Z.
constexpr face_axes_t face_axes[6] = {
    {{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}},
};

// Row-major, three floats per texel.
const float* texel(const img_c& panorama, int32_t row, int32_t column) {
    return reinterpret_cast<const float*>(panorama.buf()) + (size_t(row) * size_t(panorama.w()) + size_t(column)) * 3;
}

// The panorama texel whose cell holds d; black outside the image.
void lookup(const img_c& panorama, const double d[3], double rgb[3]) {
    const int32_t w = panorama.w(), h = panorama.h();
    // pi/2 - atan2(x, y) is the azimuth from +X toward +Y, up to a whole turn, so u and v are
    // negative fractions of a turn and of the polar range. Example with w = 8: an azimuth just
    // above 0 gives k = -1, which wraps to 7, so column = 8 - 7 - 1 = 0.
    const double u = (std::numbers::pi / 2 - std::atan2(d[0], d[1])) / (-2 * std::numbers::pi);
    const double v = std::acos(std::clamp(d[2], -1.0, 1.0)) / -std::numbers::pi;
    int64_t k = int64_t(std::floor(w * u));
    if (k < 0) k += w;
    int64_t o = int64_t(std::floor(h * v));
    if (o < 0) o += h;
    const int64_t column = w - k - 1, row = h - o - 1;
    // Indices that land outside the image read as black instead of reading out of bounds.
    if (column < 0 || column >= w || row < 0 || row >= h) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const float* t = texel(panorama, int32_t(row), int32_t(column));
    for (int c = 0; c < 3; ++c) rgb[c] = t[c];
}

// Sines and cosines of the panorama's row and column centres: the centre
// direction of (row r, column c) is (st[r] cp[c], st[r] sp[c], ct[r]).
struct panorama_angles_t {
    // Filled once per face, so integrate does no sin or cos for its W x H cells on every sample.
    std::vector<double> st, ct, cp, sp;

    // Uses the cell centres (r + 0.5) and (c + 0.5), the same centres the resampler's cells are
    // built around.
    panorama_angles_t(int32_t w, int32_t h) {
        for (int32_t r = 0; r < h; ++r) {
            const double theta = (r + 0.5) * std::numbers::pi / h;
            st.push_back(std::sin(theta));
            ct.push_back(std::cos(theta));
        }
        for (int32_t c = 0; c < w; ++c) {
            const double phi = (c + 0.5) * 2 * std::numbers::pi / w;
            cp.push_back(std::cos(phi));
            sp.push_back(std::sin(phi));
        }
    }
};

// The lobe-weighted mean of the whole panorama around d.
void integrate(const img_c& panorama, const panorama_angles_t& angles, const double d[3], int32_t roughness,
               double exponent, double rgb[3]) {
    double sum[3] = {}, weights = 0;
    for (int32_t r = 0; r < panorama.h(); ++r) {
        // The cell's cosine to d is st cp d0 + st sp d1 + dz; dz is taken out because it depends
        // only on the row.
        const double st = angles.st[size_t(r)], dz = d[2] * angles.ct[size_t(r)];
        const float* t = texel(panorama, r, 0);
        for (int32_t c = 0; c < panorama.w(); ++c, t += 3) {
            double w = st * (d[0] * angles.cp[size_t(c)] + d[1] * angles.sp[size_t(c)]) + dz;
            // Cells facing away from d are skipped, so the lobe covers only the hemisphere around
            // d.
            if (w <= 0) continue;
            // At roughness 100 the weight is the cosine itself, and the exponent is not used.
            if (roughness < 100) w = std::pow(w, exponent);
            for (int k = 0; k < 3; ++k) sum[k] += w * t[k];
            weights += w;
        }
    }
    // A panorama with no cells gives zero total weight, and the result is black.
    for (int k = 0; k < 3; ++k) rgb[k] = weights > 0 ? sum[k] / weights : 0;
}

// One per face thread; out points at that face's slice of the level.
struct face_work_t {
    const img_c* panorama;
    int32_t face, n, roughness;
    float* out;
    const std::atomic<bool>* stop;
};

// Adapts the face call to create_thread's single void* argument.
uintptr_t face_thread(void* argument) {
    const face_work_t& work = *static_cast<const face_work_t*>(argument);
    env_prefilter_face(*work.panorama, work.face, work.n, work.roughness, work.out, work.stop);
    return 0;
}

}  // namespace

void env_face_direction(int32_t face, int32_t n, int32_t i, int32_t j, double a, double b, double dir[3]) {
    const face_axes_t& f = face_axes[face];
    const double c[3] = {f.a[1] * f.b[2] - f.a[2] * f.b[1], f.a[2] * f.b[0] - f.a[0] * f.b[2],
                         f.a[0] * f.b[1] - f.a[1] * f.b[0]};
    // u and t run from -1 to 1 across the face. For n = 2, i = 0, a = 0.5: u = -0.5.
    const double half = n / 2.0;
    const double u = (i + a - half) / half, t = (j + b - half) / half;
    double length = 0;
    for (int k = 0; k < 3; ++k) {
        dir[k] = f.a[k] + u * f.b[k] + t * c[k];
        length += dir[k] * dir[k];
    }
    length = std::sqrt(length);
    for (int k = 0; k < 3; ++k) dir[k] /= length;
}

void env_prefilter_face(const img_c& panorama, int32_t face, int32_t n, int32_t roughness, float* out,
                        const std::atomic<bool>* stop) {
    // Roughness 0 averages 4 x 4 samples per texel; any other roughness takes one sample at the
    // texel centre.
    const int32_t s = roughness == 0 ? 4 : 1;
    double exponent = 1;
    if (roughness > 0 && roughness < 100) roughness_to_exponent(exponent, float(roughness));
    // Only the wider lobes integrate over the panorama.
    const panorama_angles_t angles(roughness > 0 ? panorama.w() : 0, roughness > 0 ? panorama.h() : 0);
    for (int32_t i = 0; i < n; ++i) {
        // stop is checked before each row i, so a stopped face keeps the rows it had already
        // written.
        if (stop && stop->load(std::memory_order_relaxed)) return;
        for (int32_t j = 0; j < n; ++j) {
            double mean[3] = {};
            for (int32_t m = 0; m < s; ++m) {
                for (int32_t q = 0; q < s; ++q) {
                    double d[3], rgb[3];
                    env_face_direction(face, n, i, j, (m + 0.5) / s, (q + 0.5) / s, d);
                    if (roughness == 0) {
                        lookup(panorama, d, rgb);
                    } else {
                        integrate(panorama, angles, d, roughness, exponent, rgb);
                    }
                    for (int k = 0; k < 3; ++k) mean[k] += rgb[k];
                }
            }
            // Row i of the face, then column j, three floats each.
            float* t = out + (size_t(i) * size_t(n) + size_t(j)) * 3;
            for (int k = 0; k < 3; ++k) t[k] = float(mean[k] / (s * s));
        }
    }
}

void env_prefilter_level(const img_c& panorama, int32_t n, int32_t roughness, float* level,
                         const std::atomic<bool>* stop) {
    // work and threads stay on this function's stack, so every thread is joined before the
    // function returns.
    face_work_t work[6];
    thread_handle_t threads[6];
    const size_t face_floats = size_t(3) * size_t(n) * size_t(n);
    for (int32_t f = 0; f < 6; ++f) {
        // Face f's slice starts f x 3 n n floats into the level, the file's face order.
        work[f] = {&panorama, f, n, roughness, level + face_floats * size_t(f), stop};
        threads[f] = create_thread(face_thread, &work[f]);
        // A face whose thread cannot be started is made here instead.
        if (!threads[f]) face_thread(&work[f]);
    }
    for (thread_handle_t thread : threads) {
        join_thread(thread);
        close_thread(thread);
    }
}

std::vector<env_level_t> env_levels(int32_t n0) {
    std::vector<env_level_t> levels;
    // n halves and r grows by 20 up to 100. n0 = 3 gives (3, 0), (1, 20); n0 <= 0 gives none.
    for (int32_t n = n0, r = 0; n > 0; n >>= 1, r = std::min(r + 20, 100)) levels.push_back({n, r});
    return levels;
}
