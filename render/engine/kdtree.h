#pragma once
// The renderer's ray-acceleration structure: an axis-aligned kd-tree over
// the scene's triangles, split by surface-area cost, built in parallel and
// then laid out depth-first in post-order. Built once, then read by every
// render worker at once without locks.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/thread.h"
#include "foundation/large_allocator.h"
#include "render/material/dirt_occlusion.h"

class img_c;
class lvx_map_c;
class lvx_mesh_c;
class lvx_object_c;
class lvx_scene_c;
class task_team_c;
class trace_c;
class vector_c;
struct mesh_face_t;
struct ray_hit_t;

#pragma pack(push, 1)
// Interior node: children (-1 for an empty side), split axis and position.
// Leaf: both children -1, item count and the index of its first item.
struct kd_node_t {
    int32_t left;
    int32_t right;
    int32_t axis_or_count;
    union {
        double split;
        int32_t first;
    };
};

// One scene triangle: the face of the mesh's (or its shell's) face array.
struct kd_prim_t {
    lvx_mesh_c* mesh;
    lvx_mesh_c* instance_mesh;  // null in the tree; set in hits through an instance
    int32_t face;
};
#pragma pack(pop)

static_assert(sizeof(kd_node_t) == 20, "nodes are packed 20-byte records");
static_assert(sizeof(kd_prim_t) == 2 * sizeof(void*) + 4, "triangles are packed records");

// One scene query as the shells see it: they examine their own geometry
// along the ray and write the hit record themselves when they find a
// closer surface.
struct kd_ray_t {
    double origin[3];
    double direction[3];
    ray_hit_t* hit;
    double max_distance;  // negative: none
    const lvx_object_c* only_object;
    int32_t mode;
    // The displacement prism's tetrahedron examined last, so that one
    // crossed through several facets is examined once.
    const lvx_mesh_c* shell_mesh;
    int32_t shell_face;
    int32_t shell_tetra;
    const lvx_mesh_c* last_instance_mesh;  // likewise for instance boxes
    // The query whose instance box led into this one, null at the top.
    const kd_ray_t* outer;
    int32_t instance_depth;
    bool found;
    double distance;  // of the closest hit so far; infinite without one
};

// Ray classes of a query: 0 camera rays, > 0 later eye and light segments,
// < 0 probes (focus, auxiliary channels, material probes).
constexpr double kd_min_distance = 4.096e-5;  // nearer hits are the surface itself
constexpr double kd_root_padding = 0.004096;
constexpr int32_t kd_stack_size = 100;

// [entry, exit] of the ray's parameter inside the box; entry > exit is a
// miss, and either may be negative.
void ray_box_range(const double origin[3], const double direction[3], const double box_min[3],
                   const double box_max[3], double& entry, double& exit);

class lvx_kdtree_c : public ray_query_c {
public:
    lvx_kdtree_c();
    lvx_kdtree_c(const lvx_kdtree_c&) = delete;
    lvx_kdtree_c& operator=(const lvx_kdtree_c&) = delete;
    ~lvx_kdtree_c() override;

    // Builds over the included objects of the scene's current frame.
    // capacity is the triangle count that preparation counted; a frame
    // holding more is refused with an error and leaves an empty tree
    // (false).
    bool build_scene(trace_c* trace, lvx_scene_c* scene, int32_t capacity);

    // Whether a node of count items at depth (the root 0) may split.
    bool may_split(int32_t count, int32_t depth) const {
        return count > split_min_items && (depth < depth_limit || (count > deep_min_items && depth < deep_depth_limit));
    }

    // The closest visible triangle from origin along direction between the
    // distances (each ignored when negative, never nearer than
    // kd_min_distance) for the ray class mode; with only_object set, other
    // objects are not seen.
    void intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t mode,
                   double min_distance, double max_distance, const lvx_object_c* only_object) const override;
    // The same inside an instance: outer is the query whose box was hit.
    void intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t mode,
                   double min_distance, double max_distance, const lvx_object_c* only_object,
                   const kd_ray_t* outer) const;
    // Whether intersect would find a triangle up to max_distance (negative:
    // none) for the ray class: the answer of a shadow ray, which ends at
    // the first surface in the way and writes no hit record.
    bool occluded(const double origin[3], const double direction[3], int32_t mode, double max_distance) const;

    // The mesh's sidedness and cut-out map read again from its material,
    // for a mesh given another material after the build. No query may run
    // meanwhile.
    void update_mesh_material(const lvx_mesh_c* mesh);

    // The heightfield form: a displacement map sampled into refine x refine
    // heights over the unit square, two triangles per cell, repeating in u
    // and v. Texture-space points are (u, v, height), heights within
    // [0, 1].
    void build_heightfield(trace_c* trace, const lvx_map_c* map, int32_t refine);
    // The closest heightfield triangle along origin + s direction, s in
    // [0, 1], crossing tile borders, never below water_level. hit.distance
    // is s; uv the map coordinates of the hit point; face the triangle;
    // tangent_u and tangent_v its two edges; normal[0..1] the barycentric
    // pair.
    void intersect_periodic(ray_hit_t& hit, const double origin[3], const double direction[3],
                            const float* water_level) const;
    // Corner k of heightfield triangle t.
    void heightfield_corner(double out[3], int32_t t, int32_t k) const;
    // (c1 - c0) x (c2 - c0) of the triangle of that cell (wrapped) and
    // parity (even 0, odd 1); it points toward -height.
    void heightfield_face_normal(double out[3], int32_t column, int32_t row, int32_t parity) const;
    // Area-weighted unit normal at the grid vertex of corner k.
    void heightfield_vertex_normal(double out[3], int32_t t, int32_t k) const;
    int32_t heightfield_refine() const { return refine; }

    // Root box (scene units), padded.
    double box_min[3] = {};
    double box_max[3] = {};
    vector_c* nodes = nullptr;  // kd_node_t, post-order: the root is last
    vector_c* items = nullptr;  // kd_prim_t copies; leaves own consecutive ranges
    trace_c* trace = nullptr;   // of the current build; not owned
    kd_prim_t* prims = nullptr;  // the build's triangles; build only
    uint8_t* placed = nullptr;   // per triangle, once written into a leaf; build only
    int32_t progress_steps = 0;
    std::atomic<int32_t> placed_count{0};
    int32_t prim_count = 0;
    uint32_t memory_bytes = 0;  // nodes and items after the build
    int32_t leaf_count = 0;
    // Build threads that may run beside the building one; negative: the
    // logical processor count.
    int32_t spawn_limit = -1;
    mutex_c mutex;  // new arenas and progress during a build
    lvx_scene_c* scene = nullptr;  // not owned
    img_c* heightfield = nullptr;  // refine x refine R32F heights; owned
    const int32_t split_min_items = 1;
    const int32_t deep_min_items = 20;
    const int32_t depth_limit = 20;
    const int32_t deep_depth_limit = 24;

    // What the scene queries read: per triangle its corners in the form the
    // hit test wants (in the order the leaves first use them), the tree in
    // the form they walk and per mesh the visibility rules. Their bytes are
    // not in memory_bytes.
    struct tri_t {
        double p0[3];
        double e1[3];  // p1 - p0
        double e2[3];  // p2 - p0
        int32_t info;  // into mesh_infos
        int32_t face;
    };
    struct mesh_info_t {
        const lvx_mesh_c* mesh;
        const mesh_face_t* faces;  // the mesh's face array, which the hit record reads
        const lvx_object_c* object;
        const lvx_map_c* opacity;  // active cut-out map, or null
        uint8_t classes;           // bit 0 camera, 1 secondary, 2 probe rays see it
        uint8_t one_sided;         // back faces are skipped
        uint8_t shell;             // the mesh's shell finishes hits on these triangles
    };
    // Filled on the build's threads after one resize.
    large_vector_t<tri_t> tris;
    // The nodes in their order as 4-byte words, a node's index being the
    // offset of its first word: an interior node as its kd_node_t with the
    // offsets of its children; a leaf as -1, -1, its count and its
    // triangles, which so come in with the leaf rather than one fetch after
    // it. walk_root is the root's offset, -1 when nothing can be hit.
    large_vector_t<int32_t> walk_words;
    int32_t walk_root = -1;
    std::vector<mesh_info_t> mesh_infos;
    uint8_t classes_seen_everywhere = 0;  // the classes bits every mesh has
    bool shells_anywhere = false;         // some mesh's shell finishes hits
    size_t query_bytes() const;

private:
    struct scratch_t;
    // A side of a split that another thread may build.
    struct job_t;
    struct leaf_best_t;
    struct query_t;
    // Each subtree another thread takes up writes its nodes and leaf items
    // into an arena of its own, so that threads never wait for each other
    // while building; the final layout gathers the arenas into the tree's
    // arrays.
    struct arena_t;
    struct placement_t;
    // A built subtree: its root in an arena, and its node and item counts.
    struct subtree_t {
        int32_t arena = -1;
        int32_t node = -1;  // -1 for an empty side
        int32_t nodes = 0;
        int32_t items = 0;
    };

    subtree_t build_node(const double lo[3], const double hi[3], int32_t* list, int32_t count, int32_t depth,
                         arena_t& arena);
    subtree_t make_leaf(const int32_t* list, int32_t count, arena_t& arena);
    arena_t& new_arena();
    // Adds the arena's newly placed triangles to the progress.
    void report_placed(arena_t& arena);
    // A thread's subtree is built: its progress is reported and its search
    // space goes to the next thread.
    void finish_arena(arena_t& arena);
    // Threads of the build: the building one and those beside it.
    int32_t build_threads() const;
    // The arenas' subtree in post-order into nodes, items and (a scene's)
    // item_tris, the triangle behind each item.
    void lay_out(const subtree_t& root);
    // walk_words from nodes and item_tris, naming each triangle by its
    // record, record_of[triangle]; false when the tree has more words than
    // an index can name.
    bool make_walk_words(const int32_t* record_of);
    void lay_out_subtree(const placement_t& at);
    kd_node_t lay_out_node(const placement_t& at, placement_t children[2], int32_t& child_count);
    void make_empty();
    int32_t build_tree(int32_t n, int32_t item_size);
    double height_at(int32_t column, int32_t row) const;
    void traverse_heightfield(kd_ray_t& ray, double tmin, double tmax, double lowest) const;
    void collect_mesh_info(lvx_mesh_c* mesh);
    // Sidedness and cut-out map from the mesh's material: a mesh without
    // one shows both faces and cuts nothing out.
    static void take_material_rules(mesh_info_t& info);

    // Fills the query and its range [tmin, tmax]; false when the ray can
    // meet nothing, with blocked set when the camera's clipping plane lies
    // past the end of the segment.
    bool start_query(query_t& ray, const double origin[3], const double direction[3], int32_t mode, double min_distance,
                     double max_distance, const lvx_object_c* only_object, const kd_ray_t* outer, double& tmin,
                     double& tmax, bool& blocked) const;
    void traverse(query_t& ray, double& tmin, double& tmax) const;
    void intersect_leaf(const int32_t* leaf, int32_t count, query_t& ray, double tmax) const;
    int32_t intersect_packs(const int32_t* leaf, int32_t k, query_t& ray, double limit) const;
    [[gnu::always_inline]] static bool sees(const query_t& ray, const mesh_info_t& info);
    void accept_hit(query_t& ray, const tri_t& tri, const mesh_info_t& info, int32_t tri_index, double limit, double b1,
                    double b2, double t) const;
    void fill_hit(const query_t& ray) const;

    // Build only: bounds (min x y z, max x y z) per triangle, and per item
    // the triangle it is.
    large_vector_t<double> bounds;
    large_vector_t<int32_t> item_tris;
    std::vector<std::unique_ptr<arena_t>> arenas;
    // Search spaces of finished arenas, all zero, for the next ones:
    // fresh pages cost more than the search on them.
    std::vector<std::unique_ptr<scratch_t>> spare_scratch;
    std::unique_ptr<task_team_c> team;  // the build's threads, while it lasts
    int32_t refine = 0;  // heightfield cells per side
    std::vector<double> heights;  // corner heights of the heightfield, per texel
};
