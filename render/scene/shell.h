#pragma once
// Displacement shells: every face of a displaced mesh enclosed in a prism
// between an inner and an outer offset of the mesh, cut into three
// tetrahedra whose faces stand in the scene tree for the mesh's own. A ray
// that crosses a tetrahedron is carried into the face's texture space and
// traced against the material's heightfield there. Instance boxes
// (instance.cpp) share the shell record and its dispatch.

#include <cstdint>

class lvx_mesh_c;
class trace_c;

// Prism vertices 0..2 are the inner offsets of base corners 0..2, 3..5
// their outer offsets. Per split configuration 1..6 (bit k set: the side
// quad of edge k is cut from inner corner k to outer corner k + 1), the
// three tetrahedra of the prism.
extern const uint8_t shell_tetrahedra[7][3][4];
// The facets of tetrahedron (A, B, C, D) as positions within it.
extern const uint8_t shell_facets[4][3];

// Split passes before the configurations are settled another way.
constexpr int32_t shell_split_pass_limit = 256;
// How many instance boxes deep one ray may follow.
constexpr int32_t instance_depth_limit = 16;

// The split configuration of every face of the mesh (config holds one per
// face): passes that make the two bits of each shared edge differ, at most
// pass_limit of them; should they not settle, every edge is cut by vertex
// order instead, with a warning. True when the passes settled.
bool shell_split_configurations(const lvx_mesh_c& mesh, uint8_t* config, int32_t pass_limit, trace_c* trace);

// a := a x b for 4 x 4 matrices, row-major, acting on column vectors.
void mat4d_multiply(double a[16], const double b[16]);

// Length factor of the "Scale" row: scene units per displacement unit.
float displacement_scale(int32_t scale);

// The parameter range of the ray inside the tetrahedron p[0..3], from the
// smallest to the largest distance of the facets it crosses (either may be
// negative); false when it crosses none.
bool ray_tetrahedron_range(const double* const p[4], const double origin[3], const double direction[3],
                           double& entry, double& exit);
