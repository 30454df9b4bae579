/*
 * Gives the SDK handle access to a surface entity's NURBS patches. create sets the patch count and
 * create_patch sizes one patch, and the setters then fill its control vertices, u and v knots and
 * trim curves. The evaluators return a point, normal or texture coordinate at a parameter pair,
 * the _01 variants taking values across the patch from 0 to 1. The tessellated result is read
 * through the model interface; the tests find those meshes filled only after compile. Patch and
 * trim indices are used unchecked throughout.
 */
#include "ozmsdk_entity.h"
#include "rt/world/entity_surface.h"
#include "sdk/sdk_guard.h"

namespace {

// Entity handles hold the entity's base part, as the scene hands it out.
ozm_entity_surface_c* surface_of(void* internal) {
    // The cast passes through ozm_entity_c* so static_cast can adjust from the base pointer the
    // handle holds.
    return static_cast<ozm_entity_surface_c*>(static_cast<ozm_entity_c*>(internal));
}
// patch_of and trim_of index unchecked, so p must be below the count given to create and t below
// the patch's trim count.
ozm_entity_surface_nurbs_c& patch_of(void* internal, int p) { return *surface_of(internal)->patches[size_t(p)]; }
ozm_entity_surface_nurbs_trim_c& trim_of(void* internal, int p, int t) {
    return *patch_of(internal, p).trims[size_t(t)];
}

// A knot vector created with no knots has nothing to write.
void set_knot(knots_c* knots, int m, float k) {
    // m is not range-checked against the knot count.
    if (knots) knots->K[size_t(m)] = k;
}

}  // namespace

ozmsdk_entity_surface_c::ozmsdk_entity_surface_c(void* entity) : ozmsdk_entity_c(entity) {}

// A negative count is refused before the guard.
bool ozmsdk_entity_surface_c::create(int n) {
    return n >= 0 && sdk_guarded([&] { surface_of(internal)->create(n); });
}

bool ozmsdk_entity_surface_c::create_patch(int p, int nu, int nv, int ku, int kv, int ntrims, bool reversed) {
    // The patch's own create decides the result; a throw gives false.
    return sdk_guarded(false, [&] { return patch_of(internal, p).create(nu, nv, ku, kv, ntrims, reversed); });
}

void ozmsdk_entity_surface_c::set_patch_cv(int p, int i, int j, ozmsdk_vec3_c* point, float w) {
    // The point and its weight w are stored together as one four-component vertex (x, y, z, w).
    patch_of(internal, p).vertex(i, j) = ozmsdk_vec4_c(point->x, point->y, point->z, w);
}

// Both knot setters go through set_knot, so a patch with no knots in one direction ignores writes
// for that direction.
void ozmsdk_entity_surface_c::set_patch_ku(int p, int m, float k) { set_knot(patch_of(internal, p).u_knots(), m, k); }
void ozmsdk_entity_surface_c::set_patch_kv(int p, int m, float k) { set_knot(patch_of(internal, p).v_knots(), m, k); }

bool ozmsdk_entity_surface_c::create_patch_trim(int p, int t, int n, int k) {
    // The trim's own create decides the result; a throw gives false.
    return sdk_guarded(false, [&] { return trim_of(internal, p, t).create(n, k); });
}

void ozmsdk_entity_surface_c::set_patch_trim_cv(int p, int t, int i, ozmsdk_vec2_c* point, float w) {
    // The 2D point and its weight are stored together as (x, y, w).
    trim_of(internal, p, t).points[size_t(i)] = ozmsdk_vec3_c(point->x, point->y, w);
}

void ozmsdk_entity_surface_c::set_patch_trim_ku(int p, int t, int m, float k) {
    set_knot(trim_of(internal, p, t).knots(), m, k);
}

int ozmsdk_entity_surface_c::patch_num_trim_loops(int p) { return patch_of(internal, p).trim_count(); }
bool ozmsdk_entity_surface_c::patch_rev(int p) { return patch_of(internal, p).is_reversed(); }

void ozmsdk_entity_surface_c::patch_evalp(int p, ozmsdk_vec3_c* out, float u, float v) {
    patch_of(internal, p).evalp(*out, u, v);
}

void ozmsdk_entity_surface_c::patch_evalN(int p, ozmsdk_vec3_c* out, float u, float v) {
    patch_of(internal, p).evalN(*out, u, v);
}

void ozmsdk_entity_surface_c::patch_evalp_01(int p, ozmsdk_vec3_c* out, float s, float t) {
    // On the tests' flat square over 0 to 10, evalp_01 at (0.25, 0.5) gives (2.5, 5, 0), and
    // evalN_01 there has |z| = 1.
    patch_of(internal, p).evalp_01(*out, s, t);
}

void ozmsdk_entity_surface_c::patch_evalN_01(int p, ozmsdk_vec3_c* out, float s, float t) {
    patch_of(internal, p).evalN_01(*out, s, t);
}

void ozmsdk_entity_surface_c::patch_evalt_01(int p, ozmsdk_vec2_c* out, float s, float t) {
    patch_of(internal, p).evalt_01(*out, s, t);
}

void ozmsdk_entity_surface_c::patch_trim_evalp_01(int p, int t, ozmsdk_vec2_c* out, float s) {
    // A trim is a curve, so its evaluator takes one parameter s and returns a 2D point.
    trim_of(internal, p, t).evalp_01(*out, s);
}

// A surface is a model whose meshes the patches generate.
int ozmsdk_entity_surface_c::np() { return ozmsdk_entity_model_c(internal).nm(); }
// Each call builds a temporary model handle over the same pointer; it owns nothing, so discarding
// it leaves the entity alone. Before compile the tests read 0 vertices for a patch, and after it 4
// vertices and 2 triangles for a flat square.
int ozmsdk_entity_surface_c::patch_nv(int p) { return ozmsdk_entity_model_c(internal).mesh_nv(p); }
int ozmsdk_entity_surface_c::patch_nt(int p) { return ozmsdk_entity_model_c(internal).mesh_nt(p); }
int ozmsdk_entity_surface_c::patch_shader(int p) { return ozmsdk_entity_model_c(internal).mesh_shader(p); }
void ozmsdk_entity_surface_c::patch_v(int p, int i, ozmsdk_v_t* out) { ozmsdk_entity_model_c(internal).mesh_v(p, i, out); }
void ozmsdk_entity_surface_c::patch_t(int p, int t, ozmsdk_t_t* out) { ozmsdk_entity_model_c(internal).mesh_t(p, t, out); }
