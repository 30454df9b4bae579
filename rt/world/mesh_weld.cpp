// Welding of a model mesh: equal vertices found through an octree of fixed
// depth over the box of the vertices, then chart splitting and vertex-cache order.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "rt/hal/hal.h"
#include "rt/world/model_mesh.h"

namespace {

// Seven levels split the root box into 128 cells per axis; a root 12.8 wide gives leaves 0.1 wide.
// Only nodes at this depth hold index lists.
constexpr int32_t leaf_depth = 7;
// Distances of at most 1e-6, compared squared (no root per candidate).
constexpr float same_within2 = 1e-6f * 1e-6f;

// Only position, UV and normal are compared. Tangents, bitangents and uv2 are not, so the first
// kept vertex's values win for them.
bool same(const mdl_v_t& a, const mdl_v_t& b) {
    return (a.p - b.p).length2() <= same_within2 && (a.uv - b.uv).length2() <= same_within2 &&
           (a.n - b.n).length2() <= same_within2;
}

// Nodes in one pool, children by index (0 none); leaves list new indices.
class weld_octree_c {
public:
    // The tree refers to the mesh's vertices and to the kept list, which grows during the weld, so
    // it must not outlive either. Node 0 is the root over box.
    weld_octree_c(const ozmsdk_box3_c& box, const std::vector<mdl_v_t>& source_, const std::vector<int32_t>& kept_)
        : source(source_), kept(kept_) {
        nodes.push_back({box.minimum, box.maximum, {}, {}});
    }

    // Searches every leaf whose box overlaps a cube of half size mesh_box_margin around v's
    // position. It returns the first matching kept index in child order, not the nearest, or -1.
    int32_t find(const mdl_v_t& v) const {
        const ozmsdk_vec3_c lo = v.p - ozmsdk_vec3_c(mesh_box_margin), hi = v.p + ozmsdk_vec3_c(mesh_box_margin);
        return find(0, 0, v, lo, hi);
    }

    // Descends by the octant of p, creating missing children on the way, and appends index at the
    // leaf. Each insert adds at most leaf_depth nodes.
    void insert(const ozmsdk_vec3_c& p, int32_t index) {
        int32_t at = 0;
        for (int32_t depth = 0; depth < leaf_depth; ++depth) {
            // These are copies, not references, because the push_back below can reallocate nodes.
            const ozmsdk_vec3_c lo = nodes[at].lo, hi = nodes[at].hi, mid = (lo + hi) * 0.5f;
            int32_t octant = 0;
            for (int32_t k = 0; k < 3; ++k)
                if (p[k] > mid[k]) octant |= 1 << k;
            if (nodes[at].child[octant] == 0) {
                node_t child{lo, hi, {}, {}};
                // When octant bit k is set, the child is the upper half on axis k, so its lo takes
                // mid; when it is clear, its hi takes mid.
                for (int32_t k = 0; k < 3; ++k) (octant >> k & 1 ? child.lo[k] : child.hi[k]) = mid[k];
                // Index 0 is the root, which is never a child, so 0 in child means none.
                nodes[at].child[octant] = static_cast<int32_t>(nodes.size());
                nodes.push_back(std::move(child));
            }
            at = nodes[at].child[octant];
        }
        nodes[at].list.push_back(index);
    }

private:
    struct node_t {
        ozmsdk_vec3_c lo, hi;
        std::array<int32_t, 8> child;
        std::vector<int32_t> list;
    };

    int32_t find(int32_t at, int32_t depth, const mdl_v_t& v, const ozmsdk_vec3_c& lo,
                 const ozmsdk_vec3_c& hi) const {
        const node_t& node = nodes[at];
        if (depth == leaf_depth) {
            for (int32_t k : node.list)
                if (same(source[kept[k]], v)) return k;
            return -1;
        }
        for (int32_t c : node.child) {
            if (c == 0) continue;
            const node_t& child = nodes[c];
            bool overlap = true;
            for (int32_t k = 0; k < 3 && overlap; ++k)
                overlap = std::max(child.lo[k], lo[k]) < std::min(child.hi[k], hi[k]);
            if (!overlap) continue;
            const int32_t found = find(c, depth + 1, v, lo, hi);
            if (found >= 0) return found;
        }
        return -1;
    }

    const std::vector<mdl_v_t>& source;
    const std::vector<int32_t>& kept;
    std::vector<node_t> nodes;
};

}  // namespace

int32_t ozm_entity_model_mesh_c::weld(bool split_charts, bool optimize) {
    const int32_t nv = uvw_nv();
    // remap gives each old vertex its new index; kept lists, by new index, the old vertex that
    // represents it.
    std::vector<int32_t> remap(static_cast<size_t>(nv)), kept;
    {
        // The vertices' own box: bbox is only current after a compile, and
        // vertices outside the octree's box are never found again.
        weld_octree_c tree(vertex_box(), verts, kept);
        // The old order is kept. The first of each group of equal vertices becomes the kept one;
        // for example, if vertices 0 and 5 are equal, both map to new index 0.
        for (int32_t j = 0; j < nv; ++j) {
            const int32_t k = tree.find(verts[j]);
            if (k >= 0) {
                remap[j] = k;
                continue;
            }
            remap[j] = static_cast<int32_t>(kept.size());
            kept.push_back(j);
            tree.insert(verts[j].p, remap[j]);
        }
    }
    // The tree refers to verts but is already gone when verts is replaced here.
    std::vector<mdl_v_t> welded(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) welded[i] = verts[kept[i]];
    verts = std::move(welded);
    // Every triangle index is rewritten, so duplicates of a vertex now share one index.
    for (mdl_tri_t& tri : tris)
        for (int32_t& v : tri.v) v = remap[v];

    if (split_charts) {
        std::vector<rad_component_t> charts;
        find_uv_charts(charts, true);
        // With a single chart, the welded vertices stay as they are.
        if (charts.size() > 1) {
            std::vector<mdl_v_t> copies;
            copies.reserve(std::max<size_t>(16, verts.size()));
            std::vector<int32_t> copy_of(verts.size());
            for (const rad_component_t& chart : charts) {
                // copy_of is reset for each chart. A vertex used by two charts is therefore copied
                // once for each chart, yet shared within a chart. Vertices that no triangle uses
                // are dropped.
                std::fill(copy_of.begin(), copy_of.end(), -1);
                for (int32_t t : chart.triangles) {
                    for (int32_t& v : tris[t].v) {
                        if (copy_of[v] < 0) {
                            copy_of[v] = static_cast<int32_t>(copies.size());
                            copies.push_back(verts[v]);
                        }
                        v = copy_of[v];
                    }
                }
            }
            verts = std::move(copies);
        }
    }

    if (optimize && !tris.empty()) {
        const int32_t nt = uvw_nt(), n = uvw_nv();
        std::vector<uint32_t> face_order(static_cast<size_t>(nt)), vertex_order(static_cast<size_t>(n));
        // face_order[i] is taken as the old triangle at new place i and vertex_order[i] as the old
        // vertex at new place i. On false, both orders stay unchanged.
        if (hal_c::optimize_mesh(tris.data(), nt, n, true, face_order.data(), vertex_order.data())) {
            std::vector<mdl_tri_t> faces(tris.size());
            for (int32_t i = 0; i < nt; ++i) faces[i] = tris[face_order[i]];
            std::vector<mdl_v_t> ordered(verts.size());
            std::vector<int32_t> place(verts.size());
            for (int32_t i = 0; i < n; ++i) {
                ordered[i] = verts[vertex_order[i]];
                // place inverts vertex_order, so the triangle indices follow their vertices to the
                // new places.
                place[vertex_order[i]] = i;
            }
            for (mdl_tri_t& tri : faces)
                for (int32_t& v : tri.v) v = place[v];
            tris = std::move(faces);
            verts = std::move(ordered);
        }
    }

    // Without triangles nothing is shared or not: counted as 100.
    efficacy = tris.empty() ? 100.0f : static_cast<float>(uvw_nv()) * 100 / static_cast<float>(3 * uvw_nt());
    // Returns the index count. For efficacy: a quad of two triangles welded to 4 vertices gives 4
    // * 100 / 6 ≈ 66.7.
    return 3 * uvw_nt();
}
