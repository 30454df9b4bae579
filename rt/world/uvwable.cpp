/*
 * Supports UV mapping of a mesh seen through the ozm_uvwable_c accessors: preparing it for a
 * mapper, building per-edge triangle adjacency, and drawing its UV layout. Adjacency is measured
 * while the mesh is welded, before it is unwelded. The picture goes through uvw_view, which fixes
 * centre and scale once, and place, which maps each UV to a pixel. display_uvw then draws
 * background, grid, optional fill and wire, each over the last.
 */
#include "rt/world/uvwable.h"

#include <algorithm>
#include <cmath>
#include <vector>

void ozm_uvwable_c::create_uvwmapper_structs(int32_t graph) {
    uvw_clear_uv();
    if (graph == OZMSDK_UVW_GRAPH_NONE) return;
    if (graph == OZMSDK_UVW_GRAPH_ADJACENCY) {
        // Adjacency matches edges by vertex index, so it is taken while welded, when a shared
        // position is a single vertex.
        weld();
        adjacency = triangle_adjacency();
    }
    unweld();
}

std::unique_ptr<int32_t[]> ozm_uvwable_c::triangle_adjacency() const {
    const int32_t nv = uvw_nv(), nt = uvw_nt();
    // The triangles of every vertex, in triangle and corner order.
    std::vector<int32_t> first(static_cast<size_t>(nv) + 1, 0);
    // Counting pass: first[v + 1] counts v's uses, and the prefix sum below turns first[v] into
    // the start of v's run in users; e.g. uses 2, 1, 3 give first = 0, 2, 3, 6.
    for (int32_t t = 0; t < nt; ++t)
        for (int32_t v : uvw_t(t).v) ++first[v + 1];
    for (int32_t v = 0; v < nv; ++v) first[v + 1] += first[v];
    std::vector<int32_t> users(first[nv]), fill(first.begin(), first.end() - 1);
    // Filling in triangle order leaves each run ascending, so a triangle naming a vertex twice
    // sits in two neighbouring slots.
    for (int32_t t = 0; t < nt; ++t)
        for (int32_t v : uvw_t(t).v) users[fill[v]++] = t;

    auto out = std::make_unique<int32_t[]>(3 * static_cast<size_t>(nt));
    std::fill_n(out.get(), 3 * static_cast<size_t>(nt), -1);
    for (int32_t t = 0; t < nt; ++t) {
        const mdl_tri_t& tri = uvw_t(t);
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t a = tri.v[k], b = tri.v[(k + 1) % 3];
            int32_t common = 0, found[2] = {-1, -1};
            for (int32_t i = first[a]; i < first[a + 1]; ++i) {
                const int32_t u = users[i];
                // A triangle listed twice under a (a degenerate one) counts once.
                if (i > first[a] && users[i - 1] == u) continue;
                if (std::find(users.begin() + first[b], users.begin() + first[b + 1], u) ==
                    users.begin() + first[b + 1])
                    continue;
                if (common < 2) found[common] = u;
                ++common;
            }
            // Exactly two sharers means t and one other. E.g. with triangles 0 = (0,1,2) and 1 =
            // (2,1,3), edge 1 to 2 of triangle 0 finds both in each run, so entry 1 is 1. A border
            // edge or one of three or more triangles keeps -1.
            if (common == 2) out[3 * t + k] = found[0] == t ? found[1] : found[0];
        }
    }
    return out;
}

namespace {

// Far outside any picture, and 0 for NaN, so that any UV converts.
int32_t pixels(float f) { return f > -1e6f ? static_cast<int32_t>(std::min(f, 1e6f)) : 0; }

}  // namespace

void uvw_view_t::place(const ozmsdk_vec2_c& uv, int32_t& x, int32_t& y) const {
    const float u = zero_mode ? uv.x - 0.5f : uv.x, v = zero_mode ? uv.y - 0.5f : uv.y;
    x = width / 2 + pixels(u * scale);
    y = height / 2 - pixels(v * scale) - 1;
}

uvw_view_t uvw_view(const ozm_uvwable_c& mesh, int32_t width, int32_t height, int32_t uv_set) {
    uvw_view_t view{width, height, uv_set == 0, 0};
    if (view.zero_mode) {
        // The unit square fills 96% of the shorter side: at 100 x 100 the scale is 96, so UV (0,0)
        // lands at (2,97) and (1,1) at (98,1).
        view.scale = static_cast<float>(std::min(width, height)) * 0.96f;
        return view;
    }
    ozmsdk_vec2_c lo(0), hi(0);
    if (mesh.uvw_nv() > 0) lo = hi = mesh.uvw_v(0).uv;
    for (int32_t i = 1; i < mesh.uvw_nv(); ++i) {
        const ozmsdk_vec2_c& uv = mesh.uvw_v(i).uv;
        lo = {std::min(lo.x, uv.x), std::min(lo.y, uv.y)};
        hi = {std::max(hi.x, uv.x), std::max(hi.y, uv.y)};
    }
    // Scaling by the largest absolute coordinate keeps UV (0,0) at the centre, with each axis
    // reaching at most 48% of the size either side; a zero extent, as for an empty mesh, is taken
    // as 1.
    float du = std::max(std::fabs(hi.x), std::fabs(lo.x)), dv = std::max(std::fabs(hi.y), std::fabs(lo.y));
    if (du < 1e-6f) du = 1;
    if (dv < 1e-6f) dv = 1;
    view.scale = std::min(static_cast<float>(width) / du, static_cast<float>(height) / dv) * 0.48f;
    return view;
}

namespace {

// The angle between two edge directions; cosines past +-1 are clamped.
float turn(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b) {
    return std::acos(std::clamp(a.unit() * b.unit(), -1.0f, 1.0f));
}

ozmsdk_vec3_c flat(const ozmsdk_vec2_c& v) { return {v.x, v.y, 0}; }

// 1 for a triangle whose radiance-map UVs keep the angles of its
// positions, down to 0 as the summed angle differences reach 1.
float stretch_keep(const mdl_v_t& a, const mdl_v_t& b, const mdl_v_t& c) {
    const ozmsdk_vec3_c p[3] = {b.p - a.p, c.p - b.p, a.p - c.p};
    const ozmsdk_vec3_c q[3] = {flat(b.uv2 - a.uv2), flat(c.uv2 - b.uv2), flat(a.uv2 - c.uv2)};
    float x = 0;
    // Sums, in radians, the absolute differences between the angles of consecutive edges in
    // positions and in uv2; e.g. three corners each off by 0.1 give 0.7.
    for (int32_t i = 0; i < 3; ++i) x += std::fabs(turn(p[i], p[(i + 1) % 3]) - turn(q[i], q[(i + 1) % 3]));
    return 1 - std::min(x, 1.0f);
}

}  // namespace

void ozm_uvwable_c::display_uvw(img_c& image, int32_t uv_set, bool fill, const uvw_colors_t& colors) const {
    const int32_t w = image.w(), h = image.h();
    const uvw_view_t view = uvw_view(*this, w, h, uv_set);
    const rgb8_t minor{static_cast<uint8_t>(colors.grid.r / 2), static_cast<uint8_t>(colors.grid.g / 2),
                       static_cast<uint8_t>(colors.grid.b / 2)};
    const rgb8_t plain{200, 250, 215};
    rgb8_t wire = colors.wire;
    image.fill(&colors.background);

    // Grid tenths lie more than 4 pixels apart only above scale 40; the & ~3 rounds each position
    // down to a multiple of 4, e.g. 53 to 52.
    if (view.scale > 40) {
        for (int32_t i = -64; i <= 64; ++i) {
            const float at = view.zero_mode ? static_cast<float>(i) / 10 - 0.5f : static_cast<float>(i) / 10;
            const int32_t m = static_cast<int32_t>(at * view.scale);
            const rgb8_t* color = i % 10 == 0 ? &img_black : &minor;
            const int32_t y = (h / 2 + m) & ~3, x = (w / 2 + m) & ~3;
            if (y >= 0 && y < h) image.draw_line(0, y, w - 1, y, color, 1);
            if (x >= 0 && x < w) image.draw_line(x, 0, x, h - 1, color, 1);
        }
    }

    const auto corner = [&](const mdl_v_t& v, int32_t& x, int32_t& y) {
        view.place(view.zero_mode ? v.uv2 : v.uv, x, y);
    };
    if (fill) {
        for (int32_t t = 0; t < uvw_nt(); ++t) {
            const mdl_tri_t& tri = uvw_t(t);
            const mdl_v_t &a = uvw_v(tri.v[0]), &b = uvw_v(tri.v[1]), &c = uvw_v(tri.v[2]);
            int32_t x[3], y[3];
            corner(a, x[0], y[0]);
            corner(b, x[1], y[1]);
            corner(c, x[2], y[2]);
            rgb8_t color = plain;
            if (view.zero_mode) {
                const float f = stretch_keep(a, b, c);
                // Blends from the plain colour at f = 1 to (0,0,255) at f = 0; f = 0.5 gives
                // (100,125,235).
                color = {static_cast<uint8_t>(200 * f), static_cast<uint8_t>(250 * f),
                         static_cast<uint8_t>(215 * f + 255 * (1 - f))};
            }
            image.fill_triangle(x[0], y[0], x[1], y[1], x[2], y[2], &color);
        }
        // Over filled triangles the wire is drawn black instead of in the theme colour.
        wire = img_black;
    }
    for (int32_t t = 0; t < uvw_nt(); ++t) {
        const mdl_tri_t& tri = uvw_t(t);
        for (int32_t j = 0; j < 3; ++j) {
            int32_t x0, y0, x1, y1;
            corner(uvw_v(tri.v[j]), x0, y0);
            corner(uvw_v(tri.v[(j + 1) % 3]), x1, y1);
            image.draw_line(x0, y0, x1, y1, &wire, 2);
        }
    }
}
