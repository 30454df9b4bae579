/*
 * Samples the map for render workers. Each call samples a copy of uv through sample_at, and scalar
 * requests read channel 1. threshold_test keys a hash on the bits of uv. bump_normal decodes a
 * normal map or takes finite differences of scalar samples. sample_spectrum converts RGB, scaled
 * when the luminance exceeds 1. Path gathering and relocation reach the submap only while the map
 * is active.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/hash.h"
#include "render/material/map.h"
#include "render/material/rgb_spectrum.h"

namespace {

// Every operation samples a copy: the caller's coordinates stay as given.
color3_t sample_at(const lvx_submap_c& submap, lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit,
                   double u, double v, bool scalar) {
    double uv[2] = {u, v};
    color3_t c{};
    submap.sample(thread, kdtree, hit, uv, c, scalar);
    return c;
}

// The stored bits of the coordinates summed as 32-bit words: a point's
// fixed identity for the threshold hash.
uint32_t uv_key(const double uv[2]) {
    uint32_t words[4];
    // Sixteen bytes of the two doubles as four words, so equal coordinates always give the same
    // key.
    std::memcpy(words, uv, sizeof words);
    return words[0] + words[1] + words[2] + words[3];
}

// trunc(100 x) as an unsigned 32-bit number: a negative x wraps around to a
// large limit, so it always passes.
uint32_t threshold_limit(float x) {
    const float f = 100.0f * x;
    // Not-a-number gives 0, which never passes. With x = -0.5, f = -50 wraps to 4294967246, above
    // any remainder of 100.
    if (!(f > -2147483648.0f)) return std::isnan(f) ? 0u : 0x80000000u;
    if (f >= 4294967295.0f) return 0xffffffffu;
    return static_cast<uint32_t>(static_cast<int64_t>(f));
}

}  // namespace

bool lvx_map_c::threshold_test(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit,
                               const double uv[2]) const {
    const float x = sample_at(*submap, thread, kdtree, hit, uv[0], uv[1], true)[1];
    // A remainder below the limit passes. x = 0.3 gives limit 30, so about 30 of 100 keys pass.
    return hash_uint32(uv_key(uv)) % 100u < threshold_limit(x);
}

float lvx_map_c::sample_scalar(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit,
                               const double uv[2]) const {
    return sample_at(*submap, thread, kdtree, hit, uv[0], uv[1], true)[1];
}

void lvx_map_c::bump_normal(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                            float normal[3]) const {
    const float strength = factor() / 100.0f;
    // A factor of 0.5 gives strength 0.005, below 0.01, so the normal stays flat.
    if (std::fabs(strength) < 0.01f) {
        normal[0] = 0.0f, normal[1] = 0.0f, normal[2] = 1.0f;
        return;
    }
    float x, y, z;
    if (submap->is_normal_map()) {
        const color3_t c = sample_at(*submap, thread, kdtree, hit, uv[0], uv[1], false);
        // Channels from 0..1 are mapped to -1..1.
        x = 2.0f * c[0] - 1.0f, y = 2.0f * c[1] - 1.0f, z = 2.0f * c[2] - 1.0f;
    } else {
        // An empty image still steps by one texel of a 1 x 1 one.
        const float w = float(std::max(1, submap->get_width())), h = float(std::max(1, submap->get_height()));
        const float s0 = sample_at(*submap, thread, kdtree, hit, uv[0], uv[1], true)[1];
        const float su = sample_at(*submap, thread, kdtree, hit, uv[0] + 1.0 / w, uv[1], true)[1];
        const float sv = sample_at(*submap, thread, kdtree, hit, uv[0], uv[1] + 1.0 / h, true)[1];
        // One-texel differences, with z = 40 / (w h). For 256 x 256 that is 40 / 65536.
        x = -(su - s0) / h, y = -(sv - s0) / w, z = 40.0f / (w * h);
    }
    if (strength > 0.0f) {
        // A larger strength shrinks z and so tilts the normal more: a strength of 2 halves z.
        normal[0] = x, normal[1] = y, normal[2] = z / strength;
    } else {
        // A negative strength negates x and y, while -(z / strength) keeps z's sign.
        normal[0] = -x, normal[1] = -y, normal[2] = -(z / strength);
    }
}

void lvx_map_c::sample_spectrum(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit,
                                const double uv[2], spectrum_t& out) const {
    const float luminance = submap->get_max_luminance();
    color3_t c = sample_at(*submap, thread, kdtree, hit, uv[0], uv[1], false);
    // The flag tells rgb_to_spectrum the colour was scaled beyond 1.
    if (luminance > 1.0f) {
        for (float& x : c.v) x *= luminance;
        rgb_to_spectrum(out, c, true);
    } else {
        rgb_to_spectrum(out, c, false);
    }
}

void lvx_map_c::gather_paths(std::vector<str_c>& paths) const {
    // An inactive map adds no paths, and relocate_paths below leaves position unchanged.
    if (active()) submap->gather_paths(paths);
}

void lvx_map_c::relocate_paths(const std::vector<str_c>& paths, int32_t& position, bool restore) {
    if (active()) submap->relocate_paths(paths, position, restore);
}
