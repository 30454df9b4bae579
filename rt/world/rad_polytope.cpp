/*
 * Cuts one mesh triangle into the pieces that fall into each texel of an N x N radiance map,
 * keeping every vertex in the triangle's own (s, t) and mapping to second-UV space only to test
 * and cut. clip_to_texels builds the affine UV map and its inverse, clamps the triangle's UV
 * bounds to the map and hands that texel rectangle to clipper_t::block. block recurses like a
 * quadtree: it clips the triangle to the rectangle with clip_line, emits plain texel squares when
 * the rectangle lies wholly inside, emits the clipped piece for a single texel and otherwise
 * splits in four. emit turns each piece into one fragment.
 */
#include "rt/world/rad_polytope.h"

#include <algorithm>
#include <cmath>

#include "foundation/mat4.h"
#include "rt/world/model_mesh.h"

namespace {

// The affine map from (s, t) to the second UVs and back.
struct uv_map_t {
    ozmsdk_vec2_c c0, e1, e2;  // UV = c0 + s e1 + t e2
    // Filled by clip_to_texels with the matrix whose first two rows are (e1.x, e2.x, 0, c0.x) and
    // (e1.y, e2.y, 0, c0.y), then inverted in place; st reads only its first two rows.
    float inv[16];             // its inverse, row-major

    ozmsdk_vec2_c uv(const float* st) const { return c0 + e1 * st[0] + e2 * st[1]; }
    void st(float u, float v, float* out) const {
        out[0] = inv[0] * u + inv[1] * v + inv[3];
        out[1] = inv[4] * u + inv[5] * v + inv[7];
    }
};

struct clipper_t {
    const uv_map_t& map;
    const rad_polytope_c& whole;
    ozmsdk_vec2_c corner[3];  // the triangle's second UVs
    int32_t n;
    std::vector<rad_spot_c>& out;

    // Keeps the side of the line (coordinate axis, value l) asked for;
    // false when fewer than 3 vertices remain.
    bool clip_line(rad_polytope_c& p, int32_t axis, float l, bool keep_above) const {
        // Each half-plane cut adds at most one vertex to a convex piece, so a triangle cut four
        // times has at most 3 + 4 = 7 in exact arithmetic.
        float kept[8][2];
        int32_t count = 0;
        const auto add = [&](float s, float t) {
            if (count < 8) kept[count][0] = s, kept[count][1] = t, ++count;
        };
        for (int32_t i = 0; i < p.count; ++i) {
            const float* a = p.st[i];
            const float* b = p.st[(i + 1) % p.count];
            const float ca = map.uv(a)[axis], cb = map.uv(b)[axis];
            // A vertex within 1e-6 of the line counts as on it: it is kept on either side, and an
            // edge with an end on the line adds no crossing, so that point is not entered twice.
            const bool on = std::fabs(ca - l) <= 1e-6f;
            if (on || (ca > l) == keep_above) add(a[0], a[1]);
            const bool b_on = std::fabs(cb - l) <= 1e-6f;
            if (!on && !b_on && (ca < l) != (cb < l)) {
                // Example: l = 0.25, ca = 0.2, cb = 0.3 gives f = 0.5, the edge's midpoint;
                // interpolating s and t directly is exact because the UV map is affine.
                const float f = (l - ca) / (cb - ca);
                add(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f);
            }
        }
        p.count = count;
        std::copy_n(&kept[0][0], 2 * count, &p.st[0][0]);
        return count > 2;
    }

    // Each edge's cross product with the point must be non-negative, which holds only inside a
    // counter-clockwise triangle; a clockwise one never passes, so it is cut texel by texel.
    bool inside(float u, float v) const {
        for (int32_t j = 0; j < 3; ++j) {
            const ozmsdk_vec2_c edge = corner[(j + 1) % 3] - corner[j];
            if ((edge ^ (ozmsdk_vec2_c(u, v) - corner[j])) < 0) return false;
        }
        return true;
    }

    void emit(const rad_polytope_c& p) const {
        float area = 0;
        const ozmsdk_vec2_c p0 = map.uv(p.st[0]);
        // A fan from vertex 0 sums twice the piece's UV area; a full texel of side 1/n gives
        // 2/n^2, which 0.5 n^2 turns into weight 1.
        for (int32_t i = 2; i < p.count; ++i)
            area += std::fabs((map.uv(p.st[i - 1]) - p0) ^ (map.uv(p.st[i]) - p0));
        const float weight = 0.5f * static_cast<float>(n) * static_cast<float>(n) * area;
        if (weight < 1e-6f) return;
        // The plain mean of the vertices, not the area centroid, picks the texel and becomes the
        // fragment's s and t.
        float mean[2] = {0, 0};
        for (int32_t i = 0; i < p.count; ++i) mean[0] += p.st[i][0], mean[1] += p.st[i][1];
        mean[0] /= static_cast<float>(p.count);
        mean[1] /= static_cast<float>(p.count);
        const ozmsdk_vec2_c uv = map.uv(mean);
        const float fx = std::floor(static_cast<float>(n) * uv.x), fy = std::floor(static_cast<float>(n) * uv.y);
        if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(n) && fy < static_cast<float>(n))) return;
        rad_spot_c spot = p.spot;
        spot.texel = static_cast<int32_t>(fx) + n * static_cast<int32_t>(fy);
        spot.weight = weight;
        spot.s = mean[0];
        spot.t = mean[1];
        out.push_back(spot);
    }

    void block(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        // Splitting a span of one gives an empty half (x0 = 4, x1 = 5 makes xm = 4), which ends
        // here.
        if (x0 >= x1 || y0 >= y1) return;
        const float fn = static_cast<float>(n);
        // Clips from the whole polytope each time; fewer than three vertices left means the
        // rectangle misses the triangle and the branch ends.
        rad_polytope_c p = whole;
        if (!clip_line(p, 0, static_cast<float>(x0) / fn, true) ||
            !clip_line(p, 1, static_cast<float>(y0) / fn, true) ||
            !clip_line(p, 0, static_cast<float>(x1) / fn, false) || !clip_line(p, 1, static_cast<float>(y1) / fn, false))
            return;
        const float u0 = static_cast<float>(x0) / fn, v0 = static_cast<float>(y0) / fn;
        const float u1 = static_cast<float>(x1) / fn, v1 = static_cast<float>(y1) / fn;
        // Tested against the triangle's corners, so this shortcut assumes the polytope is the
        // whole triangle.
        if (inside(u0, v0) && inside(u0, v1) && inside(u1, v0) && inside(u1, v1)) {
            for (int32_t x = x0; x < x1; ++x) {
                for (int32_t y = y0; y < y1; ++y) {
                    rad_polytope_c texel = whole;
                    texel.count = 4;
                    const int32_t cx[4] = {x, x, x + 1, x + 1}, cy[4] = {y, y + 1, y + 1, y};
                    for (int32_t i = 0; i < 4; ++i)
                        map.st(static_cast<float>(cx[i]) / fn, static_cast<float>(cy[i]) / fn, texel.st[i]);
                    emit(texel);
                }
            }
            return;
        }
        if (x1 - x0 == 1 && y1 - y0 == 1) {
            emit(p);
            return;
        }
        const int32_t xm = (x0 + x1) >> 1, ym = (y0 + y1) >> 1;
        block(x0, y0, xm, ym);
        block(xm, y0, x1, ym);
        block(x0, ym, xm, y1);
        block(xm, ym, x1, y1);
    }
};

}  // namespace

void rad_polytope_c::clip_to_texels(std::vector<rad_spot_c>& fragments, int32_t n) const {
    const mdl_tri_t& tri = spot.mesh->tris[spot.triangle];
    const ozmsdk_vec2_c c[3] = {spot.mesh->verts[tri.v[0]].uv2, spot.mesh->verts[tri.v[1]].uv2,
                                spot.mesh->verts[tri.v[2]].uv2};
    uv_map_t map{c[0], c[1] - c[0], c[2] - c[0], {}};
    const float m[16] = {map.e1.x, map.e2.x, 0, c[0].x, map.e1.y, map.e2.y, 0, c[0].y,
                         0, 0, 1, 0, 0, 0, 0, 1};
    std::copy_n(m, 16, map.inv);
    // A UV map that mat4_invert cannot invert adds no fragment.
    if (!mat4_invert(map.inv)) return;
    const float fn = static_cast<float>(n);
    const float lo_u = std::min({c[0].x, c[1].x, c[2].x}), hi_u = std::max({c[0].x, c[1].x, c[2].x});
    const float lo_v = std::min({c[0].y, c[1].y, c[2].y}), hi_v = std::max({c[0].y, c[1].y, c[2].y});
    // Only texels of the map can hold fragments, so the block stays inside it.
    const auto texel = [&](float f) { return f > 0 ? static_cast<int32_t>(std::min(f, fn)) : 0; };
    const clipper_t clipper{map, *this, {c[0], c[1], c[2]}, n, fragments};
    // Example, n = 16: u from -0.5 to 0.5 gives columns 0 to 8; u from 1.5 to 2.5 gives 16 to 16,
    // an empty rectangle.
    clipper.block(texel(std::floor(fn * lo_u)), texel(std::floor(fn * lo_v)), texel(std::ceil(fn * hi_u)),
                  texel(std::ceil(fn * hi_v)));
}
