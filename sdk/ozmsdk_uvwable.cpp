/*
 * Exposes a mesh held as ozm_uvwable_c through the SDK handle ozmsdk_uvwable_c. The handle keeps
 * the mesh pointer in internal and forwards each call, converting between the SDK's vertex,
 * triangle and vector types and the mesh's own types. Triangle centres and unit normals are
 * computed here from the three corner positions. Adjacency reads -1 until a graph that builds it
 * is made. Building the mapper structures and drawing run under sdk_guarded, so a failure there
 * stays inside the library.
 */
#include "ozmsdk_uvwable.h"

#include "ozmsdk_img.h"
#include "rt/world/uvwable.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"
#include "ui/theme.h"

namespace {

ozm_uvwable_c* uvwable_of(void* internal) { return static_cast<ozm_uvwable_c*>(internal); }

// Packs the three channels of theme colour n into one rgb8_t.
rgb8_t theme_rgb(int32_t n) { return {theme_color_r(n), theme_color_g(n), theme_color_b(n)}; }

}  // namespace

// Every method below casts this pointer back to the mesh, so it must point at an ozm_uvwable_c for
// as long as the handle is used.
ozmsdk_uvwable_c::ozmsdk_uvwable_c(void* mesh) { internal = mesh; }

bool ozmsdk_uvwable_c::create_uvwmapper_structs(OZMSDK_UVW_GRAPH graph) {
    // The bool result is sdk_guarded's report on whether the build finished.
    return sdk_guarded([&] { uvwable_of(internal)->create_uvwmapper_structs(graph); });
}

void ozmsdk_uvwable_c::destroy_uvwmapper_structs() { uvwable_of(internal)->destroy_uvwmapper_structs(); }
int ozmsdk_uvwable_c::uvw_nv() { return uvwable_of(internal)->uvw_nv(); }
int ozmsdk_uvwable_c::uvw_nt() { return uvwable_of(internal)->uvw_nt(); }
// i must be a valid vertex index of the current graph. The same holds for t in the triangle calls
// below.
void ozmsdk_uvwable_c::uvw_v(int i, ozmsdk_v_t* out) { *out = uvwable_of(internal)->uvw_v(i); }

void ozmsdk_uvwable_c::uvw_t(int t, ozmsdk_t_t* out) {
    const mdl_tri_t& tri = uvwable_of(internal)->uvw_t(t);
    *out = {tri.v[0], tri.v[1], tri.v[2]};
}

void ozmsdk_uvwable_c::uvw_set_uv(int i, ozmsdk_vec2_c* uv) { uvwable_of(internal)->uvw_set_uv(i, *uv); }

void ozmsdk_uvwable_c::uvw_tc(int t, ozmsdk_vec3_c* out) {
    const ozm_uvwable_c& mesh = *uvwable_of(internal);
    const mdl_tri_t& tri = mesh.uvw_t(t);
    *out = (mesh.uvw_v(tri.v[0]).p + mesh.uvw_v(tri.v[1]).p + mesh.uvw_v(tri.v[2]).p) / 3.0f;
}

bool ozmsdk_uvwable_c::uvw_tN(int t, ozmsdk_vec3_c* out) {
    const ozm_uvwable_c& mesh = *uvwable_of(internal);
    const mdl_tri_t& tri = mesh.uvw_t(t);
    const ozmsdk_vec3_c &a = mesh.uvw_v(tri.v[0]).p, &b = mesh.uvw_v(tri.v[1]).p, &c = mesh.uvw_v(tri.v[2]).p;
    // The cross product of edge a→b and edge b→c. For (0,0,0), (3,3,0), (0,3,0) the edges are
    // (3,3,0) and (-3,0,0), giving (0,0,9), which has length 9 and normalises to (0,0,1).
    const ozmsdk_vec3_c n = (b - a) ^ (c - b);
    const float length = n.length();
    // Collinear or coincident corners give a near-zero length. The method then reports +z and
    // false rather than dividing by that length.
    if (double(length) < 1e-6) {
        *out = ozmsdk_vec3_c(0, 0, 1);
        return false;
    }
    *out = n / length;
    return true;
}

int ozmsdk_uvwable_c::uvw_ta(int t, int k) {
    const ozm_uvwable_c& mesh = *uvwable_of(internal);
    // adjacency holds three entries per triangle, and entry 3t+k is the triangle across edge k.
    // With no adjacency array every query gives -1.
    return mesh.adjacency ? mesh.adjacency[size_t(3 * t + k)] : -1;
}

void ozmsdk_uvwable_c::display_uvw(ozmsdk_img_c* image, int set, bool fill) {
    img_c* picture = sdk_unwrap<img_c>(image);
    // An image handle that wraps no img_c leaves the drawing undone.
    if (!picture) return;
    // Background, wire and grid in the colours of the interface's theme.
    const uvw_colors_t colors{theme_rgb(11), theme_rgb(12), theme_rgb(7)};
    // Whatever sdk_guarded reports is dropped, so a failed draw just leaves the image as it was.
    sdk_guarded([&] { uvwable_of(internal)->display_uvw(*picture, set, fill, colors); });
}
