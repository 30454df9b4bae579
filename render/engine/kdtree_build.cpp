#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/clock.h"
#include "foundation/cpu.h"
#include "foundation/image/img.h"
#include "foundation/task_team.h"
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
constexpr double split_plane_tolerance = 1e-10;
// Candidate planes per axis at the root's full extent, and the fewest.
constexpr double root_candidates = 32768.0;
constexpr int32_t min_candidates = 64;
// Most threads a node's items are shared among.
constexpr int32_t max_node_shares = 64;
// Smaller sides build faster than another thread takes them up.
constexpr int32_t min_handoff_items = 4096;

// Shares of a loop over per-triangle records: one below a size where
// handing shares to other threads costs more than it saves.
constexpr int32_t min_share_items = 65536;
int32_t item_shares(int32_t count, int32_t threads) { return count >= min_share_items ? threads : 1; }

double box_area(double dx, double dy, double dz) { return 2.0 * (dx * dy + dx * dz + dy * dz); }

// A triangle's bounds (min x y z, max x y z) from its three corners.
void corner_bounds(const double* const c[3], double* b) {
    for (int32_t a = 0; a < 3; ++a) {
        b[a] = std::min({c[0][a], c[1][a], c[2][a]});
        b[3 + a] = std::max({c[0][a], c[1][a], c[2][a]});
    }
}

// run_shares for a node's items, called in place for a single share: most
// nodes are small, and a call through threads' machinery costs more than
// their work.
template <class part_t>
void node_shares(task_team_c& team, int32_t count, int32_t shares, part_t&& part) {
    if (shares > 1) team.run_shares(count, shares, part);
    else part(0, count, 0);
}

}  // namespace

// The candidate planes of one axis of a node: j = 1 .. n at
// origin + extent * j / (n + 1).
struct axis_planes_t {
    int32_t n = 0;
    double origin = 0, extent = 0;
    double scale = 0;  // (n + 1) / extent, to guess an item's place
    // How far the guess may stray from the exact place in units of planes,
    // for coordinates within the root box, with a wide margin: a guess
    // farther than this from a whole number needs no check against the
    // planes. Infinite for a box without extent.
    double slack = 0;

    double plane(int32_t j) const { return origin + extent * j / (n + 1); }
    // The first candidate j (1..n) with x < plane(j), or n + 1.
    int32_t first_above(double x) const {
        const double guess = (x - origin) * scale;
        const int32_t j = guess >= 0 && guess < n ? int32_t(guess) + 1 : (guess >= n ? n + 1 : 1);
        if ((j == n + 1 || guess < j - slack) && (j == 1 || guess > j - 1 + slack)) return j;
        if ((j == n + 1 || x < plane(j)) && (j == 1 || !(x < plane(j - 1)))) return j;
        int32_t low = 1, high = n + 1;  // planes never decrease with j
        while (low < high) {
            const int32_t mid = low + (high - low) / 2;
            if (x < plane(mid)) high = mid;
            else low = mid + 1;
        }
        return low;
    }
};

// Per axis and candidate j, how many items have j as their first candidate
// above their minimum (even entries) and above their maximum (odd ones),
// with a bit per j that has any, and the lowest and highest such j. The
// sweep visits the set bits in order and leaves all zeroed again, so a
// node's work grows with its items and their spread rather than with its
// candidates.
struct key_tally_t {
    std::vector<int32_t> counts;
    std::vector<uint64_t> used;
    int32_t low = INT32_MAX, high = -1;

    // Room for keys 0 .. n + 1, everything zero.
    void reserve(int32_t n) {
        if (counts.size() < 2 * (size_t(n) + 2)) counts.resize(2 * (size_t(n) + 2), 0);
        if (used.size() < (size_t(n) + 1) / 64 + 1) used.resize((size_t(n) + 1) / 64 + 1, 0);
    }
    // The caller widens the range once for many keys.
    void add(int32_t above_min, int32_t above_max) {
        ++counts[2 * size_t(above_min)];
        ++counts[2 * size_t(above_max) + 1];
        used[size_t(above_min) >> 6] |= uint64_t{1} << (above_min & 63);
        used[size_t(above_max) >> 6] |= uint64_t{1} << (above_max & 63);
    }
    void widen(int32_t lowest, int32_t highest) {
        low = std::min(low, lowest);
        high = std::max(high, highest);
    }
    // Calls visit(j, above_min, above_max) for every key j that has any, in
    // increasing order, zeroing them.
    template <class visit_t>
    void drain(visit_t&& visit) {
        for (int32_t w = low >> 6; w <= high >> 6; ++w) {
            for (uint64_t bits = std::exchange(used[size_t(w)], 0); bits; bits &= bits - 1) {
                const size_t j = size_t(w) * 64 + size_t(std::countr_zero(bits));
                visit(int32_t(j), std::exchange(counts[2 * j], 0), std::exchange(counts[2 * j + 1], 0));
            }
        }
        low = INT32_MAX;
        high = -1;
    }
    // Adds another tally and zeroes it.
    void take(key_tally_t& other) {
        widen(other.low, other.high);
        other.drain([this](int32_t j, int32_t above_min, int32_t above_max) {
            counts[2 * size_t(j)] += above_min;
            counts[2 * size_t(j) + 1] += above_max;
            used[size_t(j) >> 6] |= uint64_t{1} << (j & 63);
        });
    }
};

struct lvx_kdtree_c::scratch_t {
    key_tally_t tally[3];
    std::vector<uint8_t> sides;  // per item: bit 0 left, bit 1 right
};

// A node as the build leaves it. Interior: its children in their arenas
// (node -1 for an empty side), split axis and position. Leaf: both
// children -1, item count and its first item in the arena's items.
// nodes and items count the whole subtree.
struct build_node_t {
    int32_t child_arena[2];
    int32_t child[2];
    int32_t nodes, items;
    int32_t axis_or_count;
    union {
        double split;
        int32_t first;
    };
};

struct lvx_kdtree_c::arena_t {
    int32_t index;
    int32_t leaves = 0;
    large_vector_t<build_node_t> nodes;
    large_vector_t<int32_t> items;  // build items of the leaves
    std::unique_ptr<scratch_t> scratch;  // while its thread builds
    // Progress: triangles placed for the first time and not yet counted in
    // placed_count, which threads update only every so many, since every
    // update makes the others fetch the tree's shared fields anew.
    uint8_t* placed;
    int32_t unreported = 0, report_every = 1;
};

struct lvx_kdtree_c::job_t final : task_team_c::task_c {
    lvx_kdtree_c* tree = nullptr;
    double lo[3] = {}, hi[3] = {};
    int32_t* list = nullptr;
    int32_t count = 0, depth = 0;
    subtree_t result;

    // On a thread that took it: in an arena of its own.
    void run() override {
        arena_t& arena = tree->new_arena();
        result = tree->build_node(lo, hi, list, count, depth, arena);
        tree->finish_arena(arena);  // the arena itself lives on until the layout
    }
};

// Where a subtree goes in the final arrays: its first node and first item.
struct lvx_kdtree_c::placement_t {
    int32_t arena, node;
    int32_t node_base, item_base;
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
    return tris.size() * sizeof(tri_t) + walk_words.size() * sizeof(int32_t) + mesh_infos.size() * sizeof(mesh_info_t);
}

lvx_kdtree_c::arena_t& lvx_kdtree_c::new_arena() {
    auto arena = std::make_unique<arena_t>();
    mutex.wait();
    if (spare_scratch.empty()) {
        arena->scratch = std::make_unique<scratch_t>();
    } else {
        arena->scratch = std::move(spare_scratch.back());
        spare_scratch.pop_back();
    }
    arena->placed = placed;
    arena->report_every = std::max(prim_count / 256, 1);
    arena->index = int32_t(arenas.size());
    arenas.push_back(std::move(arena));
    arena_t& made = *arenas.back();
    mutex.release();
    return made;
}

void lvx_kdtree_c::report_placed(arena_t& arena) {
    const int32_t newly = std::exchange(arena.unreported, 0);
    if (!newly) return;
    // Only a thread that crosses a percent takes the lock to report it.
    const int64_t now = placed_count.fetch_add(newly, std::memory_order_relaxed) + int64_t{newly};
    const int64_t percent = now * 100 / prim_count;
    if (percent != (now - newly) * 100 / prim_count) {
        mutex.wait();
        for (; progress_steps < percent; ++progress_steps) trace->step();
        mutex.release();
    }
}

void lvx_kdtree_c::finish_arena(arena_t& arena) {
    report_placed(arena);
    mutex.wait();
    spare_scratch.push_back(std::move(arena.scratch));
    mutex.release();
}

int32_t lvx_kdtree_c::build_threads() const {
    return 1 + std::max(spawn_limit < 0 ? logical_processor_count() : spawn_limit, 0);
}

lvx_kdtree_c::subtree_t lvx_kdtree_c::make_leaf(const int32_t* list, int32_t count, arena_t& arena) {
    build_node_t leaf{};
    leaf.child[0] = leaf.child[1] = -1;
    leaf.nodes = 1;
    leaf.items = count;
    leaf.axis_or_count = count;
    leaf.first = int32_t(arena.items.size());
    arena.items.insert(arena.items.end(), list, list + count);
    arena.nodes.push_back(leaf);
    ++arena.leaves;
    // Progress counts the triangles placed in a leaf for the first time.
    for (int32_t k = 0; k < count; ++k) {
        std::atomic_ref<uint8_t> mark(arena.placed[list[k]]);
        if (!mark.load(std::memory_order_relaxed) && !mark.exchange(1, std::memory_order_relaxed)) ++arena.unreported;
    }
    if (arena.unreported >= arena.report_every) report_placed(arena);
    return {arena.index, int32_t(arena.nodes.size()) - 1, 1, count};
}

lvx_kdtree_c::subtree_t lvx_kdtree_c::build_node(const double lo[3], const double hi[3], int32_t* list,
                                                 int32_t count, int32_t depth, arena_t& arena) {
    std::unique_ptr<int32_t[]> owned_list(list);
    // A thread's first node sizes its arena for the subtree, so that the
    // arena's records are not copied as they grow; the reserved pages are
    // only touched as they fill.
    if (arena.nodes.empty()) {
        arena.nodes.reserve(size_t(count));
        arena.items.reserve(size_t(count) + size_t(count) / 2);
    }
    if (!may_split(count, depth)) return make_leaf(list, count, arena);

    // Surface-area cost of the candidate planes. Between two planes where
    // an item bound lies the counts on either side stay the same and the
    // cost is linear in the position, so only the first and the last
    // candidate of each such run can be the cheapest: those are evaluated,
    // in candidate order, and nothing else. The counts come from each
    // item's first candidate above its bounds. Each axis keeps its own
    // cheapest candidate, the earliest among equals; the axes then compare
    // in order, so ties keep x before y before z.
    const double leaf_cost = 16.0 * count;
    const double area = box_area(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    const double inverse_area = 1.0 / area;
    scratch_t& space = *arena.scratch;
    axis_planes_t axes[3];
    for (int32_t a = 0; a < 3; ++a) {
        axis_planes_t& axis = axes[a];
        int32_t n = int32_t((hi[a] - lo[a]) / (box_max[a] - box_min[a]) * root_candidates);
        if (n < min_candidates) n = min_candidates;
        axis.n = n;
        axis.origin = lo[a];
        axis.extent = hi[a] - lo[a];
        axis.scale = axis.extent > 0 ? (n + 1) / axis.extent : 0;
        // The planes and the guess each round a few times, every rounding
        // within a unit in the last place of the root box's largest
        // coordinate.
        const double largest = std::max(std::fabs(box_min[a]), std::fabs(box_max[a]));
        axis.slack = axis.scale > 0 ? 0x1p-40 * (largest + std::fabs(axis.origin) + axis.extent) * axis.scale
                                    : HUGE_VAL;
        space.tally[a].reserve(n);
    }
    // The nodes at the top hold most of the scene while the other threads
    // have little to build: their items are shared out, each share counting
    // into tallies of its own, which add up to the same counts.
    const int32_t shares =
        count >= min_share_items ? std::clamp(build_threads() >> depth, 1, max_node_shares) : 1;
    std::vector<key_tally_t> share_tallies(size_t(shares - 1) * 3);
    const double* item_bounds = bounds.data();
    node_shares(*team, count, shares, [&](int32_t first, int32_t end, int32_t share) {
        key_tally_t* tallies = share ? &share_tallies[size_t(share - 1) * 3] : space.tally;
        for (int32_t a = 0; share && a < 3; ++a) tallies[a].reserve(axes[a].n);
        // A minimum's first candidate above it is never above its maximum's.
        int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {-1, -1, -1};
        for (int32_t k = first; k < end; ++k) {
            const double* b = item_bounds + size_t(list[k]) * 6;
            for (int32_t a = 0; a < 3; ++a) {
                const int32_t above_min = axes[a].first_above(b[a]), above_max = axes[a].first_above(b[3 + a]);
                tallies[a].add(above_min, above_max);
                low[a] = std::min(low[a], above_min);
                high[a] = std::max(high[a], above_max);
            }
        }
        for (int32_t a = 0; a < 3; ++a) tallies[a].widen(low[a], high[a]);
    });
    for (size_t k = 0; k < share_tallies.size(); ++k) space.tally[k % 3].take(share_tallies[k]);

    struct axis_best_t {
        bool found = false;
        double cost = 0, split = 0;
    };
    axis_best_t axis_best[3];
    for (int32_t a = 0; a < 3; ++a) {
        const axis_planes_t& axis = axes[a];
        const int32_t n = axis.n;
        axis_best_t& best = axis_best[a];
        double dims[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
        // Items with a minimum below the plane, and with a maximum below it.
        int32_t left_count = 0, gone_right = 0;
        auto evaluate = [&](int32_t j) {
            const double s = axis.plane(j);
            dims[a] = s - lo[a];
            const double left_area = box_area(dims[0], dims[1], dims[2]);
            dims[a] = hi[a] - s;
            const double right_area = box_area(dims[0], dims[1], dims[2]);
            const int32_t right_count = count - gone_right;
            // With products for the quotients the cost comes out within a
            // few units in the last place: one well above the cheapest so
            // far cannot win, and most candidates end here.
            const double beat = best.found ? best.cost : leaf_cost;
            if (16.0 * (left_area * inverse_area * left_count + right_area * inverse_area * right_count) + 1.0 >
                beat * (1 + 0x1p-30))
                return;
            const double cost = 16.0 * (left_area / area * left_count + right_area / area * right_count) + 1.0;
            if (cost < leaf_cost && (!best.found || cost < best.cost)) best = {true, cost, s};
        };
        // Runs start at 1 and at every candidate where a count changes.
        bool opened = false;
        int32_t start = 1;
        space.tally[a].drain([&](int32_t j, int32_t above_min, int32_t above_max) {
            if (j > n) return;  // above every plane: never counted
            if (j > 1) {
                if (!opened) evaluate(1);
                opened = true;
                if (j - 1 > start) evaluate(j - 1);
                start = j;
            }
            left_count += above_min;
            gone_right += above_max;
            if (j > 1) evaluate(j);
        });
        if (!opened) evaluate(1);
        if (n > start) evaluate(n);
    }
    int32_t best_axis = -1;
    double best_cost = 0, best_split = 0;
    for (int32_t a = 0; a < 3; ++a)
        if (axis_best[a].found && (best_axis < 0 || axis_best[a].cost < best_cost)) {
            best_axis = a;
            best_cost = axis_best[a].cost;
            best_split = axis_best[a].split;
        }
    if (best_axis < 0) return make_leaf(list, count, arena);

    // Straddling triangles and triangles in the plane go to both sides; a
    // triangle touching the plane from one side goes to that side only. A
    // corner farther than the tolerance below the plane lies left, above it
    // right: the lowest corner tells whether any lies left, the highest
    // whether any lies right, so the bounds decide.
    space.sides.resize(size_t(count));
    uint8_t* sides = space.sides.data();
    // Per share, its first left and right positions, then the totals.
    int32_t share_counts[2 * max_node_shares + 2] = {};
    node_shares(*team, count, shares, [&](int32_t first, int32_t end, int32_t share) {
        int32_t left_n = 0, right_n = 0;
        for (int32_t k = first; k < end; ++k) {
            const double* b = item_bounds + size_t(list[k]) * 6;
            const bool any_left = b[best_axis] - best_split < -split_plane_tolerance;
            const bool any_right = b[3 + best_axis] - best_split > split_plane_tolerance;
            const bool left = any_left || !any_right, right = any_right || !any_left;
            sides[k] = uint8_t(left | right << 1);
            left_n += left;
            right_n += right;
        }
        share_counts[2 * size_t(share) + 2] = left_n;
        share_counts[2 * size_t(share) + 3] = right_n;
    });
    for (size_t k = 2; k < 2 * size_t(shares) + 2; ++k) share_counts[k] += share_counts[k - 2];
    const int32_t left_n = share_counts[2 * shares], right_n = share_counts[2 * shares + 1];
    int32_t* left_list = left_n ? new int32_t[size_t(left_n)] : nullptr;
    int32_t* right_list = right_n ? new int32_t[size_t(right_n)] : nullptr;
    node_shares(*team, count, shares, [&](int32_t first, int32_t end, int32_t share) {
        int32_t li = share_counts[2 * size_t(share)], ri = share_counts[2 * size_t(share) + 1];
        for (int32_t k = first; k < end; ++k) {
            if (sides[k] & 1) left_list[li++] = list[k];
            if (sides[k] & 2) right_list[ri++] = list[k];
        }
    });
    owned_list.reset();  // the children's lists replace it

    double left_hi[3] = {hi[0], hi[1], hi[2]};
    double right_lo[3] = {lo[0], lo[1], lo[2]};
    left_hi[best_axis] = best_split;
    right_lo[best_axis] = best_split;

    // A side large enough is offered to the build's other threads while
    // this one builds the other side.
    subtree_t left, right;
    job_t job;
    const bool shared = left_n && right_n >= min_handoff_items;
    if (shared) {
        job.tree = this;
        std::copy(right_lo, right_lo + 3, job.lo);
        std::copy(hi, hi + 3, job.hi);
        job.list = right_list;
        job.count = right_n;
        job.depth = depth + 1;
        team->offer(job);
    }
    if (left_n) left = build_node(lo, left_hi, left_list, left_n, depth + 1, arena);
    if (shared && !team->withdraw(job)) {
        team->wait(job);
        right = job.result;
    } else if (right_n) {
        right = build_node(right_lo, hi, right_list, right_n, depth + 1, arena);
    }

    build_node_t node{};
    node.child_arena[0] = left.arena;
    node.child[0] = left.node;
    node.child_arena[1] = right.arena;
    node.child[1] = right.node;
    node.nodes = left.nodes + right.nodes + 1;
    node.items = left.items + right.items;
    node.axis_or_count = best_axis;
    node.split = best_split;
    arena.nodes.push_back(node);
    return {arena.index, int32_t(arena.nodes.size()) - 1, node.nodes, node.items};
}

// The node at its place, and its children's places: the left subtree
// first, the right after it, the node itself last.
kd_node_t lvx_kdtree_c::lay_out_node(const placement_t& at, placement_t children[2], int32_t& child_count) {
    const build_node_t& b = arenas[size_t(at.arena)]->nodes[size_t(at.node)];
    kd_node_t node{};
    child_count = 0;
    if (b.child[0] < 0 && b.child[1] < 0) {
        node.left = node.right = -1;
        node.axis_or_count = b.axis_or_count;
        node.first = at.item_base;
        const int32_t* list = arenas[size_t(at.arena)]->items.data() + b.first;
        for (int32_t k = 0; k < b.axis_or_count; ++k) {
            if (heightfield) static_cast<int32_t*>(items->buf())[at.item_base + k] = list[k];
            else static_cast<kd_prim_t*>(items->buf())[at.item_base + k] = prims[list[k]];
        }
        if (!heightfield) std::copy(list, list + b.axis_or_count, item_tris.begin() + at.item_base);
        return node;
    }
    int32_t node_base = at.node_base, item_base = at.item_base;
    int32_t* index[2] = {&node.left, &node.right};
    for (int32_t side = 0; side < 2; ++side) {
        *index[side] = -1;
        if (b.child[side] < 0) continue;
        const build_node_t& child = arenas[size_t(b.child_arena[side])]->nodes[size_t(b.child[side])];
        children[child_count++] = {b.child_arena[side], b.child[side], node_base, item_base};
        node_base += child.nodes;
        item_base += child.items;
        *index[side] = node_base - 1;
    }
    node.axis_or_count = b.axis_or_count;
    node.split = b.split;
    return node;
}

void lvx_kdtree_c::lay_out_subtree(const placement_t& at) {
    placement_t children[2];
    int32_t child_count;
    const kd_node_t node = lay_out_node(at, children, child_count);
    const int32_t nodes_below = arenas[size_t(at.arena)]->nodes[size_t(at.node)].nodes;
    std::memcpy(nodes->buf(at.node_base + nodes_below - 1), &node, sizeof node);
    for (int32_t k = 0; k < child_count; ++k) lay_out_subtree(children[k]);
}

void lvx_kdtree_c::lay_out(const subtree_t& root) {
    nodes->resize(root.nodes);
    items->resize(root.items);
    if (!heightfield) item_tris.resize(size_t(root.items));  // the triangles first, filled on the threads
    leaf_count = 0;
    for (const auto& arena : arenas) leaf_count += arena->leaves;
    // The top of the tree, node by node, until its subtrees are small
    // enough to share out among the threads.
    const int32_t threads = build_threads();
    const int32_t most_nodes = std::max(root.nodes / (threads * 16), 1024);
    std::vector<placement_t> pending{{root.arena, root.node, 0, 0}}, shares;
    while (!pending.empty()) {
        const placement_t at = pending.back();
        pending.pop_back();
        const int32_t nodes_below = arenas[size_t(at.arena)]->nodes[size_t(at.node)].nodes;
        if (nodes_below <= most_nodes || threads == 1) {
            shares.push_back(at);
            continue;
        }
        placement_t children[2];
        int32_t child_count;
        const kd_node_t node = lay_out_node(at, children, child_count);
        std::memcpy(nodes->buf(at.node_base + nodes_below - 1), &node, sizeof node);
        pending.insert(pending.end(), children, children + child_count);
    }
    std::atomic<size_t> next{0};
    team->run_shares(threads, threads, [&](int32_t, int32_t, int32_t) {
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < shares.size();)
            lay_out_subtree(shares[k]);
    });
    arenas.clear();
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
    walk_words = large_vector_t<int32_t>();
    walk_root = -1;
    mesh_infos.clear();
    shells_anywhere = false;
    memory_bytes = uint32_t(sizeof(kd_node_t));
}

bool lvx_kdtree_c::make_walk_words(const int32_t* record_of) {
    const auto* node_array = static_cast<const kd_node_t*>(nodes->buf());
    const int32_t count = nodes->cnt();
    auto record_words = [](const kd_node_t& node) -> int64_t {
        return node.left < 0 && node.right < 0 ? 3 + int64_t{node.axis_or_count}
                                               : int64_t{sizeof(kd_node_t) / sizeof(int32_t)};
    };
    // Each node's word offset: the words of each share's nodes, then their
    // running sum, on the build's threads.
    const int32_t shares = item_shares(count, build_threads());
    std::vector<int64_t> share_words(size_t(shares) + 1, 0);
    team->run_shares(count, shares, [&](int32_t first, int32_t end, int32_t share) {
        int64_t words = 0;
        for (int32_t i = first; i < end; ++i) words += record_words(node_array[i]);
        share_words[size_t(share) + 1] = words;
    });
    for (size_t share = 1; share < share_words.size(); ++share) share_words[share] += share_words[share - 1];
    const int64_t words = share_words.back();
    if (words > INT32_MAX) return false;
    large_vector_t<int32_t> offsets(static_cast<size_t>(count));
    team->run_shares(count, shares, [&](int32_t first, int32_t end, int32_t share) {
        for (int32_t i = first, at = int32_t(share_words[size_t(share)]); i < end; ++i) {
            offsets[size_t(i)] = at;
            at += int32_t(record_words(node_array[i]));
        }
    });
    walk_words.resize(size_t(words));
    team->run_shares(count, shares, [&](int32_t first, int32_t end, int32_t) {
        for (int32_t i = first; i < end; ++i) {
            const kd_node_t& node = node_array[i];
            int32_t* at = walk_words.data() + offsets[size_t(i)];
            if (node.left < 0 && node.right < 0) {
                at[0] = at[1] = -1;
                at[2] = node.axis_or_count;
                for (int32_t k = 0; k < node.axis_or_count; ++k)
                    at[3 + k] = record_of[item_tris[size_t(node.first + k)]];
                continue;
            }
            kd_node_t walked = node;
            walked.left = node.left < 0 ? -1 : offsets[size_t(node.left)];
            walked.right = node.right < 0 ? -1 : offsets[size_t(node.right)];
            std::memcpy(at, &walked, sizeof walked);
        }
    });
    walk_root = count ? offsets[size_t(count) - 1] : -1;
    return true;
}

void lvx_kdtree_c::take_material_rules(mesh_info_t& info) {
    info.one_sided = 0;
    info.opacity = nullptr;
    const material_c* material = info.mesh->material;
    if (!material) return;
    info.one_sided = material->blocks[MATERIAL_BLOCK_PARAMS].get_int(PARAMS_TWOSIDED) == 0;
    const pvalue_c* row = material->blocks[MATERIAL_BLOCK_PARAMS].value(PARAMS_OPACITY);
    if (row && row->custom == &custom_map) {
        const auto* map = static_cast<const lvx_map_c*>(row->custom_data);
        if (map && map->active()) info.opacity = map;
    }
}

void lvx_kdtree_c::update_mesh_material(const lvx_mesh_c* mesh) {
    for (mesh_info_t& info : mesh_infos)
        if (info.mesh == mesh && !info.shell) take_material_rules(info);
}

void lvx_kdtree_c::collect_mesh_info(lvx_mesh_c* mesh) {
    mesh_info_t info{mesh, mesh->geometry().faces, mesh->object, nullptr, 0, 0, 0};
    const lvx_object_c* object = mesh->object;
    const int32_t exclude = object ? object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE) : EXCLUDE_NONE;
    const bool ghost = object && (object->material_flags & MATERIAL_GHOST);
    if (ghost) info.classes = 1 | 4;
    else info.classes = uint8_t((exclude == EXCLUDE_CAMERA ? 0 : 1) | (exclude == EXCLUDE_GI ? 0 : 2 | 4));
    // A shell's triangles only lead the ray into it: the shell decides what
    // is hit.
    if (mesh->shell) {
        info.shell = 1;
        shells_anywhere = true;
    } else {
        take_material_rules(info);
    }
    classes_seen_everywhere = uint8_t((mesh_infos.empty() ? 7 : classes_seen_everywhere) & info.classes);
    mesh_infos.push_back(info);
}

bool lvx_kdtree_c::build_scene(trace_c* sink, lvx_scene_c* of, int32_t capacity) {
    trace = sink;
    scene = of;
    tris.clear();
    item_tris.clear();
    walk_words = large_vector_t<int32_t>();
    walk_root = -1;
    mesh_infos.clear();
    shells_anywhere = false;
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
    team = std::make_unique<task_team_c>(build_threads());
    delete[] prims;
    // Every entry the build reads is written below first.
    prims = new kd_prim_t[size_t(std::max(capacity, 1))];
    bounds.resize(size_t(n) * 6);
    struct mesh_span_t {
        lvx_mesh_c* mesh;
        mesh_geometry_t g;
        int32_t first, info;
    };
    std::vector<mesh_span_t> spans;
    for (int32_t p = 0; lvx_mesh_c* mesh : meshes) {
        const mesh_geometry_t g = mesh->geometry();
        if (!g.face_count) continue;
        spans.push_back({mesh, g, p, int32_t(mesh_infos.size())});
        collect_mesh_info(mesh);
        p += g.face_count;
    }
    // The triangles' records and each share's box, on the build's threads.
    const int32_t shares = item_shares(n, build_threads());
    std::vector<double> share_boxes(size_t(shares) * 6);
    // Calls visit(p, span, corners) for the triangles first .. end - 1 in
    // order, reading the meshes front to back.
    auto each_triangle = [&spans](int32_t first, int32_t end, auto&& visit) {
        auto span = std::upper_bound(spans.begin(), spans.end(), first,
                                     [](int32_t q, const mesh_span_t& s) { return q < s.first; }) - 1;
        for (int32_t p = first; p < end; ++p) {
            while (p >= span->first + span->g.face_count) ++span;
            const mesh_geometry_t& g = span->g;
            const int32_t* v = g.faces[p - span->first].vertex_index;
            const double* corners[3] = {g.vertices[v[0]].position, g.vertices[v[1]].position,
                                        g.vertices[v[2]].position};
            visit(p, *span, corners);
        }
    };
    team->run_shares(n, shares, [&](int32_t first, int32_t end, int32_t share) {
        double* box = &share_boxes[size_t(share) * 6];
        each_triangle(first, end, [&](int32_t p, const mesh_span_t& span, const double* const c[3]) {
            prims[p] = {span.mesh, nullptr, p - span.first};
            double* b = &bounds[size_t(p) * 6];
            corner_bounds(c, b);
            for (int32_t a = 0; a < 3; ++a) {
                box[a] = p == first ? b[a] : std::min(box[a], b[a]);
                box[3 + a] = p == first ? b[3 + a] : std::max(box[3 + a], b[3 + a]);
            }
        });
    });
    for (size_t share = 0; n && share < share_boxes.size() / 6; ++share)
        for (int32_t a = 0; a < 3; ++a) {
            const double* box = &share_boxes[share * 6];
            box_min[a] = share ? std::min(box_min[a], box[a]) : box[a];
            box_max[a] = share ? std::max(box_max[a], box[3 + a]) : box[3 + a];
        }
    for (int32_t a = 0; n && a < 3; ++a) {
        box_min[a] -= kd_root_padding;
        box_max[a] += kd_root_padding;
    }

    const int32_t elapsed = build_tree(n, int32_t(sizeof(kd_prim_t)));

    // Triangles in the order the leaves first use them, so that a leaf's
    // triangles mostly lie side by side: each triangle's first item, then
    // the rank of each first item among the first items, shares in order.
    const auto m = int32_t(item_tris.size());
    const int32_t item_threads = item_shares(m, build_threads());
    large_vector_t<int32_t> first_item(static_cast<size_t>(n)), order(static_cast<size_t>(n));
    team->run_shares(n, item_shares(n, build_threads()), [&](int32_t first, int32_t end, int32_t) {
        std::fill(&first_item[size_t(first)], &first_item[size_t(first)] + (end - first), INT32_MAX);
    });
    team->run_shares(m, item_threads, [&](int32_t first, int32_t end, int32_t) {
        for (int32_t k = first; k < end; ++k) {
            std::atomic_ref<int32_t> earliest(first_item[size_t(item_tris[size_t(k)])]);
            for (int32_t seen = earliest.load(std::memory_order_relaxed);
                 k < seen && !earliest.compare_exchange_weak(seen, k, std::memory_order_relaxed);) {
            }
        }
    });
    std::vector<int32_t> share_firsts(size_t(item_threads) + 1, 0);
    team->run_shares(m, item_threads, [&](int32_t first, int32_t end, int32_t share) {
        int32_t firsts = 0;
        for (int32_t k = first; k < end; ++k) firsts += first_item[size_t(item_tris[size_t(k)])] == k;
        share_firsts[size_t(share) + 1] = firsts;
    });
    for (size_t share = 1; share < share_firsts.size(); ++share) share_firsts[share] += share_firsts[share - 1];
    const int32_t used = share_firsts.back();
    team->run_shares(m, item_threads, [&](int32_t first, int32_t end, int32_t share) {
        for (int32_t k = first, rank = share_firsts[size_t(share)]; k < end; ++k) {
            const int32_t q = item_tris[size_t(k)];
            if (first_item[size_t(q)] == k) order[size_t(q)] = rank++;
        }
    });
    tris.resize(size_t(used));
    // Each record goes to its place from the meshes read in order.
    team->run_shares(n, item_shares(n, build_threads()), [&](int32_t first, int32_t end, int32_t) {
        each_triangle(first, end, [&](int32_t q, const mesh_span_t& span, const double* const c[3]) {
            if (first_item[size_t(q)] == INT32_MAX) return;  // in no leaf
            tri_t& t = tris[size_t(order[size_t(q)])];
            for (int32_t a = 0; a < 3; ++a) {
                t.p0[a] = c[0][a];
                t.e1[a] = c[1][a] - c[0][a];
                t.e2[a] = c[2][a] - c[0][a];
            }
            t.info = span.info;
            t.face = q - span.first;
        });
    });
    const bool walkable = make_walk_words(order.data());
    item_tris = large_vector_t<int32_t>();
    trace->end("Warm up time: %.1fs", elapsed / 1000.0);

    delete[] placed;
    placed = nullptr;
    delete[] prims;
    prims = nullptr;
    bounds = large_vector_t<double>();
    team.reset();
    if (!walkable) {
        trace->error("The scene's tree is too large to be searched; nothing will be hit");
        make_empty();
        return false;
    }
    return true;
}

// The build both kinds share, over items 0 .. n-1 inside the root box:
// the subtrees in their arenas, then their layout. Answers the milliseconds it
// took; the scene kind finds the triangle behind each item in item_tris.
int32_t lvx_kdtree_c::build_tree(int32_t n, int32_t item_size) {
    const int32_t t0 = get_tick_count();
    // Fresh pages cost most the first time they are written: the big
    // arrays are first written on the build's threads.
    auto* list = new int32_t[size_t(std::max(n, 1))];
    delete[] placed;
    placed = new uint8_t[size_t(std::max(n, 1))];
    team->run_shares(n, item_shares(n, build_threads()), [&](int32_t first, int32_t end, int32_t) {
        for (int32_t k = first; k < end; ++k) list[k] = k;
        std::fill(placed + first, placed + end, uint8_t{0});
    });
    delete nodes;
    delete items;
    // Large storage: the layout fills them with a page fault per 2 MB
    // rather than per 4 KB.
    nodes = new vector_c(int32_t(sizeof(kd_node_t)), vector_step, true);
    items = new vector_c(item_size, vector_step, true);
    progress_steps = 0;
    placed_count = 0;
    leaf_count = 0;
    prim_count = n;
    trace->start(100, "Warming up...");

    // A heightfield's triangle bounds, computed once for every node to read.
    if (heightfield) {
        bounds.resize(size_t(n) * 6);
        team->run_shares(n, item_shares(n, build_threads()), [&](int32_t first, int32_t end, int32_t) {
            for (int32_t p = first; p < end; ++p) {
                double c[3][3];
                for (int32_t k = 0; k < 3; ++k) heightfield_corner(c[k], p, k);
                const double* const corners[3] = {c[0], c[1], c[2]};
                corner_bounds(corners, &bounds[size_t(p) * 6]);
            }
        });
    }
    arenas.clear();
    arena_t& first = new_arena();
    const subtree_t root = build_node(box_min, box_max, list, n, 0, first);
    finish_arena(first);
    spare_scratch.clear();
    lay_out(root);
    if (heightfield) bounds = large_vector_t<double>();

    const int32_t t1 = get_tick_count();
    memory_bytes = uint32_t(nodes->cnt()) * uint32_t(sizeof(kd_node_t)) + uint32_t(items->cnt()) * uint32_t(item_size);
    return t1 - t0;
}
