#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/clock.h"
#include "foundation/cpu.h"
#include "foundation/image/img.h"
#include "foundation/thread.h"
#include "foundation/trace.h"
#include "foundation/vector.h"
#include "render/engine/kdtree.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/scene/custom_map.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

constexpr int32_t vector_step = 32768;
constexpr double plane_tolerance = 1e-10;
// Candidate planes per axis at the root's full extent, and the fewest.
constexpr double root_candidates = 32768.0;
constexpr int32_t min_candidates = 64;
// Smaller subtrees build faster than a thread starts.
constexpr int32_t min_spawn_items = 4096;
// Nodes whose axes are searched on threads of their own.
constexpr int32_t min_axis_thread_items = 65536;

double box_area(double dx, double dy, double dz) { return 2.0 * (dx * dy + dx * dz + dy * dz); }

// Room for `extra` more elements, growing by half again so that big
// builds do not copy their arrays once per growth step.
void reserve_more(vector_c& v, int32_t extra) {
    const int32_t count = v.cnt();
    if (count + extra <= v.capacity()) return;
    const int64_t wanted = std::max<int64_t>(int64_t(count) + extra, int64_t(v.capacity()) * 3 / 2);
    v.resize(int32_t(std::min<int64_t>(wanted, INT32_MAX)));
    v.resize(count);
}

}  // namespace

// Per item, the first candidate plane above its minimum and above its
// maximum on the axis being searched.
struct lvx_kdtree_c::scratch_t {
    std::vector<int32_t> above_min;
    std::vector<int32_t> above_max;
    std::vector<int32_t> tally;
};

struct lvx_kdtree_c::thread_block_t {
    lvx_kdtree_c* tree;
    double lo[3];
    double hi[3];
    int32_t* list;
    int32_t count;
    int32_t depth;
    int32_t result;
};

lvx_kdtree_c::lvx_kdtree_c() = default;

lvx_kdtree_c::~lvx_kdtree_c() {
    delete nodes;
    delete items;
    delete[] prims;
    delete[] placed;
    delete heightfield;
}

size_t lvx_kdtree_c::query_bytes() const {
    return tris.size() * sizeof(tri_t) + item_tris.size() * sizeof(int32_t) + mesh_infos.size() * sizeof(mesh_info_t);
}

int32_t lvx_kdtree_c::append_node(const kd_node_t& node) {
    mutex.wait();
    reserve_more(*nodes, 1);
    const int32_t index = nodes->add(&node);
    mutex.release();
    return index;
}

int32_t lvx_kdtree_c::make_leaf(const int32_t* list, int32_t count) {
    mutex.wait();
    kd_node_t leaf{};
    leaf.left = -1;
    leaf.right = -1;
    leaf.axis_or_count = count;
    leaf.first = items->cnt();
    reserve_more(*nodes, 1);
    const int32_t index = nodes->add(&leaf);
    ++leaf_count;
    reserve_more(*items, count);
    const int32_t first = items->cnt();
    items->resize(first + count);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t p = list[k];
        if (!placed[p]) {
            placed[p] = 1;
            ++placed_count;
            while (progress_steps < int64_t(placed_count) * 100 / prim_count) {
                trace->step();
                ++progress_steps;
            }
        }
        if (heightfield) static_cast<int32_t*>(items->buf())[first + k] = p;
        else static_cast<kd_prim_t*>(items->buf())[first + k] = prims[p];
    }
    if (!heightfield) item_prims.insert(item_prims.end(), list, list + count);
    mutex.release();
    return index;
}

uintptr_t lvx_kdtree_c::build_thread(void* argument) {
    auto* block = static_cast<thread_block_t*>(argument);
    block->result = block->tree->build_node(block->lo, block->hi, block->list, block->count, block->depth, nullptr);
    return 0;
}

int32_t lvx_kdtree_c::build_node(const double lo[3], const double hi[3], int32_t* list, int32_t count,
                                 int32_t depth, scratch_t* scratch) {
    std::unique_ptr<int32_t[]> owned_list(list);
    if (!may_split(count, depth)) return make_leaf(list, count);

    std::unique_ptr<scratch_t> own_scratch;
    if (!scratch) {
        own_scratch = std::make_unique<scratch_t>();
        scratch = own_scratch.get();
    }

    // Surface-area cost of the candidate planes. Between two planes where
    // an item bound lies the counts on either side stay the same and the
    // cost is linear in the position, so only the first and the last
    // candidate of each such run can be the cheapest: those are evaluated,
    // in candidate order, and nothing else. The counts come from each
    // item's first candidate above its bounds, sorted. Each axis keeps its
    // own cheapest candidate, the earliest among equals; the axes then
    // compare in order, so ties keep x before y before z.
    const double leaf_cost = 16.0 * count;
    const double area = box_area(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    struct axis_best_t {
        bool found = false;
        double cost = 0, split = 0;
    };
    axis_best_t axis_best[3];
    auto search_axis = [&](int32_t a, scratch_t& space) {
        std::vector<int32_t>& above_min = space.above_min;
        std::vector<int32_t>& above_max = space.above_max;
        above_min.resize(size_t(count));
        above_max.resize(size_t(count));
        axis_best_t& best = axis_best[a];
        int32_t n = int32_t((hi[a] - lo[a]) / (box_max[a] - box_min[a]) * root_candidates);
        if (n < min_candidates) n = min_candidates;
        const double origin = lo[a], extent = hi[a] - lo[a];
        auto plane = [&](int32_t j) { return origin + extent * j / (n + 1); };
        const double scale = extent > 0 ? (n + 1) / extent : 0;
        // The first candidate j (1..n) with x < plane(j), or n + 1.
        auto first_above = [&](double x) {
            const double guess = (x - origin) * scale;
            int32_t j = guess >= 0 && guess < n ? int32_t(guess) + 1 : (guess >= n ? n + 1 : 1);
            if ((j == n + 1 || x < plane(j)) && (j == 1 || !(x < plane(j - 1)))) return j;
            int32_t low = 1, high = n + 1;  // planes never decrease with j
            while (low < high) {
                const int32_t mid = low + (high - low) / 2;
                if (x < plane(mid)) high = mid;
                else low = mid + 1;
            }
            return low;
        };
        for (int32_t k = 0; k < count; ++k) {
            double bounds_space[6];
            const double* b = item_bounds(list[k], bounds_space);
            above_min[size_t(k)] = first_above(b[a]);
            above_max[size_t(k)] = first_above(b[3 + a]);
        }
        // Many items over few candidates sort faster by counting.
        if (count > n / 4) {
            std::vector<int32_t>& tally = space.tally;
            for (std::vector<int32_t>* keys : {&above_min, &above_max}) {
                tally.assign(size_t(n) + 2, 0);
                for (int32_t key : *keys) ++tally[size_t(key)];
                auto out = keys->begin();
                for (int32_t key = 1; key <= n + 1; ++key) out = std::fill_n(out, tally[size_t(key)], key);
            }
        } else {
            std::sort(above_min.begin(), above_min.end());
            std::sort(above_max.begin(), above_max.end());
        }
        double dims[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
        size_t next_min = 0, next_max = 0;
        int32_t left_count = 0, gone_right = 0;
        auto evaluate = [&](int32_t j) {
            while (next_min < size_t(count) && above_min[next_min] <= j) ++next_min, ++left_count;
            while (next_max < size_t(count) && above_max[next_max] <= j) ++next_max, ++gone_right;
            const double s = plane(j);
            dims[a] = s - lo[a];
            const double left_area = box_area(dims[0], dims[1], dims[2]);
            dims[a] = hi[a] - s;
            const double right_area = box_area(dims[0], dims[1], dims[2]);
            const int32_t right_count = count - gone_right;
            const double cost = 16.0 * (left_area / area * left_count + right_area / area * right_count) + 1.0;
            if (cost < leaf_cost && (!best.found || cost < best.cost)) best = {true, cost, s};
        };
        // Runs start at 1 and after every change of the counts.
        int32_t j = 1;
        while (j <= n) {
            evaluate(j);
            int32_t change = n + 1;
            if (next_min < size_t(count)) change = std::min(change, above_min[next_min]);
            if (next_max < size_t(count)) change = std::min(change, above_max[next_max]);
            if (change - 1 > j) evaluate(change - 1);
            j = change;
        }
    };
    // Near the root, where one node holds most of the scene and the other
    // threads have nothing to build yet, the axes are searched side by side.
    const int32_t limit = spawn_limit < 0 ? logical_processor_count() : spawn_limit;
    if (count >= min_axis_thread_items && limit > 0) {
        scratch_t more[2];
        run_shares(3, 3, [&](int32_t a, int32_t, int32_t) { search_axis(a, a ? more[a - 1] : *scratch); });
    } else {
        for (int32_t a = 0; a < 3; ++a) search_axis(a, *scratch);
    }
    int32_t best_axis = -1;
    double best_cost = 0, best_split = 0;
    for (int32_t a = 0; a < 3; ++a)
        if (axis_best[a].found && (best_axis < 0 || axis_best[a].cost < best_cost)) {
            best_axis = a;
            best_cost = axis_best[a].cost;
            best_split = axis_best[a].split;
        }
    if (best_axis < 0) return make_leaf(list, count);

    // Straddling triangles and triangles in the plane go to both sides; a
    // triangle touching the plane from one side goes to that side only.
    auto sides = [&](int32_t p, bool& left, bool& right) {
        double space[9];
        const double* c = item_corners(p, space);
        bool any_left = false, any_right = false;
        for (int32_t k = 0; k < 3; ++k) {
            const double e = c[k * 3 + best_axis] - best_split;
            if (std::fabs(e) <= plane_tolerance) continue;
            if (e < 0) any_left = true;
            else any_right = true;
        }
        left = any_left || !any_right;
        right = any_right || !any_left;
    };
    int32_t left_n = 0, right_n = 0;
    for (int32_t k = 0; k < count; ++k) {
        bool l, r;
        sides(list[k], l, r);
        left_n += l;
        right_n += r;
    }
    int32_t* left_list = left_n ? new int32_t[size_t(left_n)] : nullptr;
    int32_t* right_list = right_n ? new int32_t[size_t(right_n)] : nullptr;
    for (int32_t k = 0, li = 0, ri = 0; k < count; ++k) {
        bool l, r;
        sides(list[k], l, r);
        if (l) left_list[li++] = list[k];
        if (r) right_list[ri++] = list[k];
    }
    owned_list.reset();  // the children's lists replace it

    double left_hi[3] = {hi[0], hi[1], hi[2]};
    double right_lo[3] = {lo[0], lo[1], lo[2]};
    left_hi[best_axis] = best_split;
    right_lo[best_axis] = best_split;

    int32_t left = -1, right = -1;
    bool spawn = false;
    if (left_n >= min_spawn_items && right_n) {
        int32_t outstanding = spawned_threads.load();
        while (outstanding < limit && !spawned_threads.compare_exchange_weak(outstanding, outstanding + 1)) {
        }
        spawn = outstanding < limit;
    }
    thread_handle_t thread = nullptr;
    thread_block_t block{this, {lo[0], lo[1], lo[2]}, {left_hi[0], left_hi[1], left_hi[2]}, left_list, left_n,
                         depth + 1, -1};
    if (spawn) {
        thread = create_thread(&build_thread, &block);
        if (!thread) --spawned_threads;
    }
    if (thread) {
        right = build_node(right_lo, hi, right_list, right_n, depth + 1, scratch);
        --spawned_threads;
        join_thread(thread);
        close_thread(thread);
        left = block.result;
    } else {
        if (left_n) left = build_node(lo, left_hi, left_list, left_n, depth + 1, scratch);
        if (right_n) right = build_node(right_lo, hi, right_list, right_n, depth + 1, scratch);
    }

    kd_node_t node{};
    node.left = left;
    node.right = right;
    node.axis_or_count = best_axis;
    node.split = best_split;
    return append_node(node);
}

int32_t lvx_kdtree_c::compact(int32_t index, vector_c* new_nodes, vector_c* new_items,
                              std::vector<int32_t>& new_prims, int32_t depth) {
    if (index < 0) return -1;
    kd_node_t node;
    std::memcpy(&node, nodes->buf(index), sizeof node);
    if (node.left < 0 && node.right < 0) {
        const int32_t first = new_items->cnt();
        reserve_more(*new_items, node.axis_or_count);
        new_items->resize(first + node.axis_or_count);
        std::memcpy(new_items->buf(first), items->buf(node.first),
                    size_t(node.axis_or_count) * size_t(items->element_size()));
        if (!heightfield)
            new_prims.insert(new_prims.end(), item_prims.begin() + node.first,
                             item_prims.begin() + node.first + node.axis_or_count);
        node.first = first;
    } else {
        node.left = compact(node.left, new_nodes, new_items, new_prims, depth + 1);
        node.right = compact(node.right, new_nodes, new_items, new_prims, depth + 1);
    }
    reserve_more(*new_nodes, 1);
    return new_nodes->add(&node);
}

void lvx_kdtree_c::make_empty() {
    delete nodes;
    delete items;
    nodes = new vector_c(int32_t(sizeof(kd_node_t)), vector_step);
    items = new vector_c(int32_t(sizeof(kd_prim_t)), vector_step);
    kd_node_t leaf{};
    leaf.left = -1;
    leaf.right = -1;
    nodes->add(&leaf);
    nodes->zap();
    items->zap();
    tris.clear();
    item_tris.clear();
    mesh_infos.clear();
    memory_bytes = uint32_t(sizeof(kd_node_t));
}

void lvx_kdtree_c::collect_mesh_info(lvx_mesh_c* mesh) {
    mesh_info_t info{mesh, mesh->object, nullptr, 0, 0, 0};
    const lvx_object_c* object = mesh->object;
    const int32_t exclude = object ? object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE) : EXCLUDE_NONE;
    const bool ghost = object && (object->material_flags & MATERIAL_GHOST);
    if (ghost) info.classes = 1 | 4;
    else info.classes = uint8_t((exclude == EXCLUDE_CAMERA ? 0 : 1) | (exclude == EXCLUDE_GI ? 0 : 2 | 4));
    // A shell's triangles only lead the ray into it: the shell decides what
    // is hit. A mesh without a material shows both faces and cuts nothing
    // out.
    if (mesh->shell) {
        info.shell = 1;
    } else if (const material_c* material = mesh->material) {
        info.one_sided = material->blocks[MATERIAL_BLOCK_PARAMS].get_int(PARAMS_TWOSIDED) == 0;
        const pvalue_c* row = material->blocks[MATERIAL_BLOCK_PARAMS].value(PARAMS_OPACITY);
        if (row && row->custom == &custom_map) {
            const auto* map = static_cast<const lvx_map_c*>(row->custom_data);
            if (map && map->active()) info.opacity = map;
        }
    }
    mesh_infos.push_back(info);
}

bool lvx_kdtree_c::build_scene(trace_c* sink, lvx_scene_c* of, int32_t capacity) {
    trace = sink;
    scene = of;
    tris.clear();
    item_tris.clear();
    mesh_infos.clear();
    std::vector<lvx_mesh_c*> meshes;
    int64_t total = 0;
    if (const lvx_frame_c* frame = scene ? scene->current() : nullptr) {
        for (lvx_object_c* object : frame->objects) {
            if (object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE) == EXCLUDE_ALL) continue;
            for (list_node_t* node = object->meshes.first; node; node = node->next) {
                lvx_mesh_c* mesh = *static_cast<lvx_mesh_c**>(node->data);
                meshes.push_back(mesh);
                total += mesh->geometry().face_count;
            }
        }
    }
    if (total > std::max(capacity, 0)) {
        trace->error("The scene holds %lld triangles, more than the %d prepared for; nothing will be hit",
                     static_cast<long long>(total), capacity);
        make_empty();
        return false;
    }

    const int32_t n = int32_t(total);
    delete[] prims;
    prims = new kd_prim_t[size_t(std::max(capacity, 1))]();
    corners.resize(size_t(n) * 9);
    bounds.resize(size_t(n) * 6);
    prim_info.resize(size_t(n));
    int32_t p = 0;
    for (lvx_mesh_c* mesh : meshes) {
        const mesh_geometry_t g = mesh->geometry();
        if (!g.face_count) continue;
        const auto info = int32_t(mesh_infos.size());
        collect_mesh_info(mesh);
        for (int32_t k = 0; k < g.face_count; ++k, ++p) {
            prims[p] = {mesh, nullptr, k};
            prim_info[size_t(p)] = info;
            double* c = &corners[size_t(p) * 9];
            double* b = &bounds[size_t(p) * 6];
            for (int32_t v = 0; v < 3; ++v)
                std::memcpy(c + v * 3, g.vertices[g.faces[k].vertex_index[v]].position, 3 * sizeof(double));
            for (int32_t a = 0; a < 3; ++a) {
                b[a] = std::min({c[a], c[3 + a], c[6 + a]});
                b[3 + a] = std::max({c[a], c[3 + a], c[6 + a]});
            }
        }
    }
    if (n) {
        for (int32_t a = 0; a < 3; ++a) {
            box_min[a] = bounds[size_t(a)];
            box_max[a] = bounds[size_t(3 + a)];
        }
        for (int32_t q = 1; q < n; ++q)
            for (int32_t a = 0; a < 3; ++a) {
                box_min[a] = std::min(box_min[a], bounds[size_t(q) * 6 + size_t(a)]);
                box_max[a] = std::max(box_max[a], bounds[size_t(q) * 6 + 3 + size_t(a)]);
            }
        for (int32_t a = 0; a < 3; ++a) {
            box_min[a] -= kd_root_padding;
            box_max[a] += kd_root_padding;
        }
    }

    const int32_t elapsed = build_tree(n, int32_t(sizeof(kd_prim_t)));
    std::vector<int32_t> new_prims;
    new_prims.swap(item_prims);

    // Triangles in the order the leaves first use them, so that a leaf's
    // triangles mostly lie side by side.
    std::vector<int32_t> order(size_t(n), -1);
    tris.reserve(size_t(n));
    item_tris.resize(new_prims.size());
    for (size_t k = 0; k < new_prims.size(); ++k) {
        const int32_t q = new_prims[k];
        if (order[size_t(q)] < 0) {
            order[size_t(q)] = int32_t(tris.size());
            const double* c = &corners[size_t(q) * 9];
            tri_t t;
            for (int32_t a = 0; a < 3; ++a) {
                t.p0[a] = c[a];
                t.e1[a] = c[3 + a] - c[a];
                t.e2[a] = c[6 + a] - c[a];
            }
            t.info = prim_info[size_t(q)];
            t.face = prims[q].face;
            tris.push_back(t);
        }
        item_tris[k] = order[size_t(q)];
    }
    trace->end("Warm up time: %.1fs", elapsed / 1000.0);

    delete[] placed;
    placed = nullptr;
    delete[] prims;
    prims = nullptr;
    std::vector<double>().swap(corners);
    std::vector<double>().swap(bounds);
    std::vector<int32_t>().swap(prim_info);
    std::vector<int32_t>().swap(item_prims);
    return true;
}

const double* lvx_kdtree_c::item_bounds(int32_t p, double space[6]) const {
    if (!heightfield) return &bounds[size_t(p) * 6];
    double c[9];
    item_corners(p, c);
    for (int32_t a = 0; a < 3; ++a) {
        space[a] = std::min({c[a], c[3 + a], c[6 + a]});
        space[3 + a] = std::max({c[a], c[3 + a], c[6 + a]});
    }
    return space;
}

const double* lvx_kdtree_c::item_corners(int32_t p, double space[9]) const {
    if (!heightfield) return &corners[size_t(p) * 9];
    for (int32_t k = 0; k < 3; ++k) heightfield_corner(space + 3 * k, p, k);
    return space;
}

// The build both kinds share, over items 0 .. n-1 inside the root box:
// subtrees, compaction and the final shrink. Answers the milliseconds it
// took; the scene kind finds the triangle behind each item in item_prims.
int32_t lvx_kdtree_c::build_tree(int32_t n, int32_t item_size) {
    const int32_t t0 = get_tick_count();
    auto* list = new int32_t[size_t(std::max(n, 1))];
    for (int32_t k = 0; k < n; ++k) list[k] = k;
    delete[] placed;
    placed = new uint8_t[size_t(std::max(n, 1))]();
    delete nodes;
    delete items;
    nodes = new vector_c(int32_t(sizeof(kd_node_t)), vector_step);
    items = new vector_c(item_size, vector_step);
    // Typical trees hold two to three items per triangle.
    items->resize(int32_t(std::min<int64_t>(std::max(n, 1) * int64_t(2), INT32_MAX)));
    items->resize(0);
    item_prims.clear();
    if (!heightfield) item_prims.reserve(size_t(n) * 2);
    progress_steps = 0;
    placed_count = 0;
    leaf_count = 0;
    spawned_threads = 0;
    prim_count = n;
    trace->start(100, "Warming up...");

    build_node(box_min, box_max, list, n, 0, nullptr);
    auto* new_nodes = new vector_c(int32_t(sizeof(kd_node_t)), vector_step);
    auto* new_items = new vector_c(item_size, vector_step);
    new_nodes->resize(nodes->cnt());
    new_nodes->resize(0);
    new_items->resize(std::max(items->cnt(), 1));
    new_items->resize(0);
    std::vector<int32_t> new_prims;
    new_prims.reserve(item_prims.size());
    compact(nodes->cnt() - 1, new_nodes, new_items, new_prims, 0);
    delete nodes;
    delete items;
    nodes = new_nodes;
    items = new_items;
    item_prims.swap(new_prims);

    const int32_t t1 = get_tick_count();
    nodes->zap();
    items->zap();
    memory_bytes = uint32_t(nodes->cnt()) * uint32_t(sizeof(kd_node_t)) + uint32_t(items->cnt()) * uint32_t(item_size);
    return t1 - t0;
}
