/*
 * Builds the reference answers that kd-tree tests check against. brute_force tests a ray against
 * every triangle of the current frame's objects with the Möller–Trumbore test and keeps the
 * closest hit, marking near ties. plain_kdtree_t::build splits item lists recursively by a
 * surface-area cost over evenly spaced candidate planes, appending nodes in post-order and leaf
 * items in leaf order. first_difference then compares a built tree with that plain tree, first by
 * counts, then node by node, then item by item.
 */
#include "render/engine/kdtree_testing.h"

namespace {

// Whether a query of this mode sees the object.
bool counts_for(const lvx_object_c& object, int32_t mode) {
    const int32_t exclude = object.blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE);
    if (exclude == EXCLUDE_ALL) return false;
    // Ghost-material objects are seen only by camera rays (mode 0) and negative modes, whatever
    // their exclude flag short of EXCLUDE_ALL.
    if (object.material_flags & MATERIAL_GHOST) return mode <= 0;
    // Camera rays skip only EXCLUDE_CAMERA objects, and every other mode skips only EXCLUDE_GI
    // objects.
    if (mode == 0) return exclude != EXCLUDE_CAMERA;
    return exclude != EXCLUDE_GI;
}

}  // namespace

reference_hit_t brute_force(const lvx_scene_c& scene, const double o[3], const double d[3], int32_t mode,
                            double max_distance, const lvx_object_c* only) {
    reference_hit_t best;
    for (const lvx_object_c* object : scene.current()->objects) {
        if (!counts_for(*object, mode) || (only && only != object)) continue;
        for (list_node_t* node = object->meshes.first; node; node = node->next) {
            const lvx_mesh_c* mesh = *static_cast<lvx_mesh_c**>(node->data);
            // A material whose two-sided parameter is 0 shows only its front faces.
            const bool one_sided = mesh->material->blocks[MATERIAL_BLOCK_PARAMS].get_int(PARAMS_TWOSIDED) == 0;
            for (int32_t f = 0; f < mesh->face_count; ++f) {
                const double* p0 = mesh->vertices[mesh->faces[f].vertex_index[0]].position;
                const double* p1 = mesh->vertices[mesh->faces[f].vertex_index[1]].position;
                const double* p2 = mesh->vertices[mesh->faces[f].vertex_index[2]].position;
                double e1[3], e2[3], s[3];
                for (int i = 0; i < 3; ++i) e1[i] = p1[i] - p0[i], e2[i] = p2[i] - p0[i], s[i] = o[i] - p0[i];
                const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                                     d[0] * e2[1] - d[1] * e2[0]};
                const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
                // A determinant near zero means the ray runs parallel to the triangle's plane.
                if (det > -1e-10 && det < 1e-10) continue;
                const double inv = 1.0 / det;
                const double b1 = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
                // The 1e-10 slack on each side keeps hits on shared edges from slipping between
                // two neighbouring triangles.
                if (b1 < -1e-10 || b1 > 1.0000000001) continue;
                const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                                     s[0] * e1[1] - s[1] * e1[0]};
                const double b2 = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
                if (b2 < -1e-10 || b1 + b2 > 1.0000000001) continue;
                const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
                // The negated comparisons also reject a NaN distance. A negative max_distance sets
                // no far limit.
                if (!(t > 4.096e-5) || (max_distance >= 0 && !(t < max_distance))) continue;
                const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                     e1[0] * e2[1] - e1[1] * e2[0]};
                // The face normal is e1 × e2, so a positive dot product with the direction means
                // the ray meets the back face.
                if (one_sided && n[0] * d[0] + n[1] * d[1] + n[2] * d[2] > 0) continue;
                // Before the first hit best.distance is infinite, so no tie can be set. With a
                // best of 5.0, a t of 5.0 + 1e-10 sets tie but does not replace the best.
                if (std::fabs(t - best.distance) <= 1e-9 * std::max(1.0, t)) best.tie = true;
                if (t < best.distance) {
                    // The tie is cleared only when the new hit is clearly closer. With a best of 5
                    // and a t of 4, the gap of 1 exceeds 4e-9, so best becomes 4 with tie false.
                    if (best.distance - t > 1e-9 * std::max(1.0, t)) best.tie = false;
                    best = {true, t, mesh, f, b1, b2, best.tie};
                }
            }
        }
    }
    return best;
}

// Gives the surface area of the box; the unit cube gives 6.
double plain_kdtree_t::area(const double lo[3], const double hi[3]) {
    const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    return 2.0 * (dx * dy + dx * dz + dy * dz);
}

int32_t plain_kdtree_t::build(const double lo[3], const double hi[3], const std::vector<int32_t>& list, int32_t depth) {
    const auto n = static_cast<int32_t>(list.size());
    kd_node_t node{};
    node.left = node.right = -1;
    // Nodes split only with at least two items below depth 20, or with more than 20 items below
    // depth 24.
    if (n > 1 && (depth < 20 || (n > 20 && depth < 24))) {
        int32_t axis = -1;
        double best = 0, split = 0;
        for (int32_t a = 0; a < 3; ++a) {
            mins.clear();
            maxs.clear();
            for (int32_t p : list) {
                const double* c = &corners[static_cast<size_t>(p) * 9];
                mins.push_back(std::min({c[a], c[3 + a], c[6 + a]}));
                maxs.push_back(std::max({c[a], c[3 + a], c[6 + a]}));
            }
            std::sort(mins.begin(), mins.end());
            std::sort(maxs.begin(), maxs.end());
            // Candidate planes scale with the node's share of the root extent: 32768 across the
            // whole root, 16384 for a node half as wide, and never fewer than 64.
            auto candidates = static_cast<int32_t>((hi[a] - lo[a]) / root_extent[a] * 32768.0);
            candidates = std::max(candidates, 64);
            auto plane = [&](int32_t j) { return lo[a] + (hi[a] - lo[a]) * j / (candidates + 1); };
            // The counts change only at the first candidate above a
            // bound; between such changes the cost is linear in the
            // position, so only the first and the last candidate of each
            // run are weighed.
            starts.assign(1, 1);
            for (const std::vector<double>* bounds : {&mins, &maxs})
                for (double v : *bounds) {
                    // The binary search finds the first candidate index whose plane lies strictly
                    // above v. The result ranges over 1 to candidates + 1, and index 1 is already
                    // seeded.
                    int32_t low = 1, high = candidates + 1;
                    while (low < high) {
                        const int32_t mid = (low + high) / 2;
                        if (v < plane(mid)) high = mid;
                        else low = mid + 1;
                    }
                    if (low > 1 && low <= candidates) starts.push_back(low);
                }
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            weighed.clear();
            for (size_t r = 0; r < starts.size(); ++r) {
                // Each run reaches the candidate before the next start; the last run ends at the
                // final candidate.
                const int32_t last = r + 1 < starts.size() ? starts[r + 1] - 1 : candidates;
                weighed.push_back(starts[r]);
                if (last > starts[r]) weighed.push_back(last);
            }
            for (int32_t j : weighed) {
                const double w = plane(j);
                // below_min counts triangles starting below the plane, which go left. list.size()
                // - below_max counts triangles reaching the plane or beyond, which go right.
                const auto below_min = size_t(std::lower_bound(mins.begin(), mins.end(), w) - mins.begin());
                const auto below_max = size_t(std::lower_bound(maxs.begin(), maxs.end(), w) - maxs.begin());
                double left_hi[3] = {hi[0], hi[1], hi[2]}, right_lo[3] = {lo[0], lo[1], lo[2]};
                left_hi[a] = right_lo[a] = w;
                // For the unit cube with two triangles on each side of its middle x plane, each
                // half's area ratio is 4/6. The cost is then 16·(4/6·2 + 4/6·2) + 1 ≈ 43.7.
                const double cost = 16.0 * (area(lo, left_hi) / area(lo, hi) * static_cast<int32_t>(below_min) +
                                            area(right_lo, hi) / area(lo, hi) *
                                                static_cast<int32_t>(list.size() - below_max)) +
                                    1.0;
                // A split must undercut the leaf cost 16n; for four items that is 64. Strict <
                // keeps the earliest candidate on equal cost, in axis and weighed order.
                if (cost < 16.0 * n && (axis < 0 || cost < best)) axis = a, best = cost, split = w;
            }
        }
        if (axis >= 0) {
            std::vector<int32_t> sides[2];
            for (int32_t p : list) {
                bool left = false, right = false;
                for (int32_t k = 0; k < 3; ++k) {
                    const double e = corners[static_cast<size_t>(p) * 9 + static_cast<size_t>(k * 3 + axis)] - split;
                    // Corners within 1e-10 of the plane decide no side.
                    if (std::fabs(e) > 1e-10) (e < 0 ? left : right) = true;
                }
                // A triangle straddling the plane goes to both sides, and so does one lying in the
                // plane.
                if (left || !right) sides[0].push_back(p);
                if (right || !left) sides[1].push_back(p);
            }
            double left_hi[3] = {hi[0], hi[1], hi[2]}, right_lo[3] = {lo[0], lo[1], lo[2]};
            left_hi[axis] = right_lo[axis] = split;
            // Children are built before their parent is pushed, which gives post-order. An empty
            // side leaves its child index at -1.
            if (!sides[0].empty()) node.left = build(lo, left_hi, sides[0], depth + 1);
            if (!sides[1].empty()) node.right = build(right_lo, hi, sides[1], depth + 1);
            node.axis_or_count = axis;
            node.split = split;
            nodes.push_back(node);
            return static_cast<int32_t>(nodes.size()) - 1;
        }
    }
    // A leaf keeps its item count in axis_or_count and its offset into items in first.
    node.axis_or_count = n;
    node.first = static_cast<int32_t>(items.size());
    items.insert(items.end(), list.begin(), list.end());
    nodes.push_back(node);
    return static_cast<int32_t>(nodes.size()) - 1;
}

std::string first_difference(const lvx_kdtree_c& tree, const plain_kdtree_t& plain,
                             const std::function<int32_t(int32_t)>& item_at) {
    if (tree.nodes->cnt() != static_cast<int32_t>(plain.nodes.size()))
        return "node count " + std::to_string(tree.nodes->cnt()) + ", plainly " + std::to_string(plain.nodes.size());
    if (tree.items->cnt() != static_cast<int32_t>(plain.items.size()))
        return "item count " + std::to_string(tree.items->cnt()) + ", plainly " + std::to_string(plain.items.size());
    for (int32_t i = 0; i < tree.nodes->cnt(); ++i) {
        const kd_node_t built = static_cast<const kd_node_t*>(tree.nodes->buf())[i];
        const kd_node_t& want = plain.nodes[static_cast<size_t>(i)];
        // A node with no children is a leaf, so its first is compared; an inner node's split is
        // compared instead.
        const bool leaf = want.left < 0 && want.right < 0;
        if (built.left != want.left || built.right != want.right || built.axis_or_count != want.axis_or_count ||
            (leaf ? built.first != want.first : built.split != want.split))
            return "node " + std::to_string(i);
    }
    // item_at maps each tree item to the triangle index that the plain tree stores.
    for (int32_t k = 0; k < tree.items->cnt(); ++k)
        if (item_at(k) != plain.items[static_cast<size_t>(k)]) return "item " + std::to_string(k);
    // An empty string means the two trees match.
    return {};
}
