#pragma once
// The environment map as a light the bidirectional kernel can sample: the
// sphere of directions covered by the 20 faces of an icosahedron, each split
// into spherical triangles where the map's luminance varies (at most five
// levels), with a distribution over the leaves in proportion to the light
// each brings. Built on the render thread at render start; afterwards every
// worker reads it without locks, and sampling allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/engine/rqmc.h"
#include "render/material/spectrum.h"

class lvx_map_c;
class lvx_scene_c;
class lvx_thread_c;
class trace_c;
struct path_vertex_t;

// One leaf of the subdivision: a spherical triangle, sampled through its
// flat (chord) triangle.
struct ibl_triangle_t {
    double a[3];  // unit directions of the corners
    double b[3];
    double c[3];
    double area;      // of the flat triangle A B C
    double cdf_low;   // running total of the weights before this leaf
    double cdf_high;  // the running total including it; while building, the leaf's own weight
};

// A plane through the origin's side of an edge: d is inside when
// normal . d - offset >= -1e-10.
struct ibl_plane_t {
    double normal[3];
    double offset;
};

// One node of a face's subdivision tree.
struct ibl_node_t {
    ibl_plane_t edges[3];  // A-B, B-C, C-A; normals point into the triangle
    ibl_plane_t inner[3];  // the middle child's edges, facing it; only when split
    // A-corner, B-corner, C-corner and middle child; none for a leaf.
    std::unique_ptr<ibl_node_t> children[4];
    int32_t first_leaf = 0;  // the node's first leaf record; a leaf's own
};

class lvx_ibl_c {
public:
    lvx_ibl_c();  // empty
    virtual ~lvx_ibl_c() = default;
    lvx_ibl_c(const lvx_ibl_c&) = delete;
    lvx_ibl_c& operator=(const lvx_ibl_c&) = delete;

    // Discards the old map and builds one from the scene's "environment"
    // block, only when "Use" is on, "IBL" is "Importance Sampling" and its
    // "Map" is active; writes "- IBL map  : <count>" then. Reads the scene's
    // bbox (centre and radius), so call it once that is final. A map without
    // positive luminance leaves it empty.
    void build(trace_c* trace, const lvx_scene_c& scene);
    void clear();  // count becomes 0

    // Fills a light start vertex of kind 'B': incoming, throughput (radiance
    // divided by the density of the choice), hit position on the escape
    // sphere, hit normal and light_factor. Its scatter, density, brdf, mesh
    // and face are the caller's. False, leaving start alone, when the map
    // is empty.
    bool sample(lvx_thread_c* thread, path_vertex_t& start) const;
    // For a vertex at the far end of an environment path (a light start
    // vertex, or the escape point of an eye ray): the radiance from the
    // direction of vertex.hit.position seen from the scene's centre, that
    // radiance divided by the density with which sample picks the
    // direction (0 where it never does), and the connection factor R^2.
    // All 0 when the map is empty.
    void evaluate(lvx_thread_c* thread, const path_vertex_t& vertex, spectrum_t& radiance, spectrum_t& weighted,
                  double& factor) const;

    // The parts of sample and evaluate, by unit direction w from the centre.
    //
    // The density of sample's choice of w per unit solid angle; 0 when the
    // map is empty.
    double density(const double w[3]) const;
    // Only with count > 0:
    // Picks a leaf by u1 and a direction w in it by u2, u3, all in [0, 1].
    const ibl_triangle_t& sample_direction(double u1, double u2, double u3, double w[3]) const;
    // The map at w times 2 x "Power": what an escaping ray sees.
    void radiance(const double w[3], spectrum_t& out) const;
    // The leaf holding w; record 0 when rounding puts w outside every face.
    const ibl_triangle_t& find_leaf(const double w[3]) const;

    // The leaf node below node holding d; with test_first, null when d is
    // outside node's own triangle.
    static const ibl_node_t* locate(const ibl_node_t* node, const double d[3], bool test_first);

    double total = 0;  // sum of the leaf weights
    float angle = 0;   // the environment's "Angle" in degrees
    int32_t count = 0;  // leaf records
    std::vector<ibl_triangle_t> records;  // in the order the subdivision made them
    std::unique_ptr<ibl_node_t> roots[20];  // one tree per icosahedron face

private:
    std::unique_ptr<ibl_node_t> subdivide(const double a[3], const double b[3], const double c[3], int32_t depth);

    // Build-time state: the map's own Halton sequence and its index, which
    // restarts at every build so an environment always splits alike.
    rqmc_c sequence;
    uint64_t index = 0;
    float max_luminance = 1;

    // Read at build, so no worker looks at the scene's blocks.
    const lvx_map_c* map = nullptr;  // the environment block's; not owned
    double power = 0;                // "Power"
    double centre[3] = {};           // of the scene's bbox
    double radius = 0;               // half its diagonal
};
