/*
 * Builds and reads back a model entity's meshes and rebuilds its radiance map through the SDK
 * handle. Callers size the model with create, size each mesh with create_mesh, then fill vertices,
 * uv sets, triangles and shaders. The fill and read methods index the mesh arrays without bounds
 * checks, so that order and in-range indices are preconditions. test_frag_polytope regenerates the
 * fragments and map when needed, can append the fragments to a caller's vector, and renders a
 * gamma-corrected 8-bit preview. Creation, saving and rebuilding run under sdk_guarded and report
 * failure as false or 0.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/intersect.h"
#include "foundation/vector.h"
#include "ozmsdk_entity.h"
#include "ozmsdk_img.h"
#include "rt/world/entity_model.h"
#include "rt/world/rad_gather.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_logger.h"
#include "sdk/sdk_unwrap.h"

namespace {

// Entity handles hold the entity's base part, as the scene hands it out.
ozm_entity_model_c* model_of(void* internal) {
    // Going through ozm_entity_c* lets static_cast apply any base-to-derived pointer adjustment,
    // which a direct cast from void* would skip; no kind check is made.
    return static_cast<ozm_entity_model_c*>(static_cast<ozm_entity_c*>(internal));
}
// m is converted to size_t unchecked, so a negative or too large index reaches past the mesh list.
ozm_entity_model_mesh_c& model_mesh_of(void* internal, int m) { return *model_of(internal)->meshes[size_t(m)]; }

// Radiance-map fragment vectors grow by this many records.
constexpr int32_t fragment_grow_step = 16384;

// The fragments of every mesh triangle, coloured by their normals, and a new
// radiance map of side n with them splatted in.
tvector_c<rad_spot_c> rebuild_radmap(ozm_entity_model_c& model, int32_t n) {
    // Fragments are found by test_frag_polytope, test_frag_normals then works on the same list,
    // and the result is copied into the tvector_c that rad_gather_frags and the caller receive.
    std::vector<rad_spot_c> found;
    model.test_frag_polytope(found);
    model.test_frag_normals(found);
    tvector_c<rad_spot_c> fragments(fragment_grow_step);
    for (const rad_spot_c& f : found) fragments.add(f);
    // Replacing the unique_ptr frees the previous map; the new one is n by n RGB32F, which is the
    // layout write_preview reads.
    model.radmap = std::make_unique<img_c>(n, n, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    rad_gather_frags(*model.radmap, fragments, 0, fragments.cnt());
    return fragments;
}

// The map clamped to [0, 1] and raised to 1 / 2.2, as 8-bit RGB flipped
// top to bottom.
void write_preview(const img_c& map, img_c& preview) {
    // Only the width is read: the map is taken to be square, n by n, with 3 floats a pixel, as
    // rebuild_radmap makes it.
    const int32_t n = map.w();
    preview.create(n, n, OZMSDK_IMG_FORMAT_RGB32F);
    const auto* from = reinterpret_cast<const float*>(map.buf());
    auto* to = reinterpret_cast<float*>(preview.buf());
    // 0.45454544 is 1 / 2.2, so 0.5 becomes about 0.73, 1.5 clamps to 1 and negatives clamp to 0.
    for (size_t i = 0; i < size_t(n) * size_t(n) * 3; ++i)
        to[i] = std::pow(std::clamp(from[i], 0.0f, 1.0f), 0.45454544f);
    // Conversion to RGB8 comes after the curve, so the 8-bit values are quantised from the
    // corrected floats.
    preview.convert(OZMSDK_IMG_FORMAT_RGB8);
    preview.flip_v();
}

}  // namespace

ozmsdk_entity_model_c::ozmsdk_entity_model_c(void* entity) : ozmsdk_entity_c(entity) {}

// A negative count is refused before the guard; otherwise the result is true unless create throws.
bool ozmsdk_entity_model_c::create(int n) {
    return n >= 0 && sdk_guarded([&] { model_of(internal)->create(n); });
}

// The fourth argument is ignored; negative counts are refused, but m is not checked.
bool ozmsdk_entity_model_c::create_mesh(int m, int nv, int nt, int) {
    return nv >= 0 && nt >= 0 && sdk_guarded([&] { model_mesh_of(internal, m).create(nv, nt); });
}

// Besides position and normal, vec3_basis derives tangent t and bitangent b from the normal; the
// tests find both of unit length and orthogonal to the normal and to each other.
void ozmsdk_entity_model_c::set_mesh_v(int m, int i, ozmsdk_vec3_c* position, ozmsdk_vec3_c* normal) {
    mdl_v_t& v = model_mesh_of(internal, m).verts[size_t(i)];
    v.p = *position;
    v.n = *normal;
    vec3_basis(v.n.buf(), v.t.buf(), v.b.buf());
}

// Set 0 selects the first uv set; any other value, not only 1, writes uv2.
void ozmsdk_entity_model_c::set_mesh_uv(int m, int i, int set, ozmsdk_vec2_c* uv) {
    mdl_v_t& v = model_mesh_of(internal, m).verts[size_t(i)];
    (set == 0 ? v.uv : v.uv2) = *uv;
}

// The indices a, b and c are stored without checking them against the mesh's vertex count.
void ozmsdk_entity_model_c::set_mesh_t(int m, int t, int a, int b, int c) {
    model_mesh_of(internal, m).tris[size_t(t)] = mdl_tri_t{{a, b, c}};
}

void ozmsdk_entity_model_c::set_mesh_shader(int m, int shader) { model_mesh_of(internal, m).shader = shader; }
int ozmsdk_entity_model_c::nm() { return int(model_of(internal)->meshes.size()); }
// Counts come from uvw_nv and uvw_nt; after create_mesh(0, 3, 1, 0) the tests read 3 vertices.
int ozmsdk_entity_model_c::mesh_nv(int m) { return model_mesh_of(internal, m).uvw_nv(); }
int ozmsdk_entity_model_c::mesh_nt(int m) { return model_mesh_of(internal, m).uvw_nt(); }
int ozmsdk_entity_model_c::mesh_shader(int m) { return model_mesh_of(internal, m).shader; }
void ozmsdk_entity_model_c::mesh_v(int m, int i, ozmsdk_v_t* out) { *out = model_mesh_of(internal, m).verts[size_t(i)]; }

void ozmsdk_entity_model_c::mesh_t(int m, int t, ozmsdk_t_t* out) {
    const mdl_tri_t& tri = model_mesh_of(internal, m).tris[size_t(t)];
    *out = {tri.v[0], tri.v[1], tri.v[2]};
}

int ozmsdk_entity_model_c::total_nv() { return model_of(internal)->total_nv(); }
int ozmsdk_entity_model_c::total_nt() { return model_of(internal)->total_nt(); }
int ozmsdk_entity_model_c::get_density() { return model_of(internal)->radmap_size(); }

// A null path returns false at once, and a throw while saving also gives false; the same holds for
// the rgb16 and rgb32f savers.
bool ozmsdk_entity_model_c::save_radmap_rgb8(const char* path) {
    return path && sdk_guarded(false, [&] { return model_of(internal)->save_radmap_rgb8(path); });
}

bool ozmsdk_entity_model_c::save_radmap_rgb16(const char* path) {
    return path && sdk_guarded(false, [&] { return model_of(internal)->save_radmap_rgb16(path); });
}

bool ozmsdk_entity_model_c::save_radmap_rgb32f(const char* path) {
    return path && sdk_guarded(false, [&] { return model_of(internal)->save_radmap_rgb32f(path); });
}

int ozmsdk_entity_model_c::test_frag_polytope(ozmsdk_trace_c*, ozmsdk_img_c* preview, bool rebuild, void* out) {
    // The trace argument is unused; a throw anywhere inside returns 0, the same as a call that
    // kept the existing map.
    return sdk_guarded(0, [&] {
        ozm_entity_model_c& model = *model_of(internal);
        int count = 0;
        // A rebuild runs at radmap_size() when the model has no map yet or rebuild is set;
        // otherwise the map is kept and 0 is returned. Either way a map exists afterwards, so the
        // preview always has a source.
        if (!model.radmap || rebuild) {
            const tvector_c<rad_spot_c> fragments = rebuild_radmap(model, model.radmap_size());
            // out, when non-null, must point at a tvector_c<rad_spot_c>; fragments are appended
            // after whatever it already holds.
            if (auto* appended = static_cast<tvector_c<rad_spot_c>*>(out))
                for (const rad_spot_c& f : fragments) appended->add(f);
            count = fragments.cnt();
        }
        // A null or unwrappable preview only skips the preview; it does not change the count.
        if (img_c* picture = sdk_unwrap<img_c>(preview)) write_preview(*model.radmap, *picture);
        return count;
    });
}

void ozmsdk_entity_model_c::gen_coords(ozmsdk_trace_c*) {}
