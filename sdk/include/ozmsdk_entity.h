#pragma once
// Handles on one entity of a real-time scene, made by
// ozmsdk_scene_c::create_entity_wrapper and given back with
// destroy_entity_wrapper: the transform, name and box of every kind, the
// lens values of cameras, the meshes and radiance map of models and the
// patches of NURBS surfaces. They borrow the entity (a copy shares it) and
// must go before the entity does: before it is removed, the scene is loaded
// again or destroyed. Indices are not checked; callers keep within the
// counts that the handles report.

#include <cstdint>

#include "ozmsdk_wrapper.h"
#include "rt/math/box3.h"
#include "rt/math/mat4.h"
#include "rt/math/vec.h"
#include "rt/world/entity_kind_id.h"
#include "rt/world/mesh_vertex.h"
#include "rt/world/tracker_kind.h"

class ozmsdk_img_c;
class ozmsdk_trace_c;

// A mesh vertex (64 bytes): position, uv, normal, tangent, bitangent, uv2.
using ozmsdk_v_t = mdl_v_t;

// A mesh triangle: three vertex indices.
struct ozmsdk_t_t {
    int32_t a, b, c;
};
static_assert(sizeof(ozmsdk_t_t) == 12);

class OZMSDK_API ozmsdk_entity_c : public ozmsdk_wrapper_c {
public:
    explicit ozmsdk_entity_c(void* entity);

    void get_O(ozmsdk_vec3_c* out);
    void get_X(ozmsdk_vec3_c* out);
    void get_Y(ozmsdk_vec3_c* out);
    void get_Z(ozmsdk_vec3_c* out);
    // World to local with and without the translation, and their inverses.
    void get_lcs(ozmsdk_mat4_c* out);
    void get_lcs0(ozmsdk_mat4_c* out);
    void get_ilcs(ozmsdk_mat4_c* out);
    void get_ilcs0(ozmsdk_mat4_c* out);
    void set_O(ozmsdk_vec3_c* origin);
    void set_XY(ozmsdk_vec3_c* x, ozmsdk_vec3_c* y);
    // The bounding box in the entity's own frame.
    void get_obb(ozmsdk_box3_c* out);
    // The name as text (a number as the parameter blocks write it) in out,
    // which holds size bytes; false when it had to be cut to fit.
    bool get_name(char* out, int size);
    // A null logger discards the progress lines.
    void compile(ozmsdk_trace_c* trace);

    // Per kind: display name ("Model"), plural key ("models"), the 32 x 32
    // icon (RGB8; locked blends the padlock over it; false for a kind
    // without one) and the editor flags.
    static const char* ve_name(int kind);
    static const char* ve_short_name(int kind);
    static bool ve_icon(int kind, ozmsdk_img_c* image, bool locked);
    static bool ve_resource(int kind);
    static bool ve_draggable(int kind);
    static int ve_protection(int kind);
};

class OZMSDK_API ozmsdk_entity_camera_c : public ozmsdk_entity_c {
public:
    explicit ozmsdk_entity_camera_c(void* entity);

    // Radians across the width, height and diagonal of a 36 x 27 mm frame
    // at the lens's focal length.
    float get_hfov();
    float get_vfov();
    float get_dfov();
    // The axes of the camera the entity holds (they follow the entity's
    // frame at compile): screen right, screen up, viewing direction.
    void get_strf(ozmsdk_vec3_c* out);
    void get_lift(ozmsdk_vec3_c* out);
    void get_wfwd(ozmsdk_vec3_c* out);
    void set_autofocus(bool on);
    void set_targetdist(float cm);
    void set_use_zclip(bool on);
    void set_zclip(float cm);
    // Aims the entity along the direction.
    void set_from_dir(ozmsdk_vec3_c* dir);
};

class OZMSDK_API ozmsdk_entity_light_c : public ozmsdk_entity_c {
public:
    explicit ozmsdk_entity_light_c(void* entity);
};

class OZMSDK_API ozmsdk_entity_model_c : public ozmsdk_entity_c {
public:
    explicit ozmsdk_entity_model_c(void* entity);

    // Building: create, then create_mesh for each mesh, the setters, and a
    // compile of the entity or the scene. create and create_mesh answer
    // false, changing nothing, for negative counts or when memory runs out.
    bool create(int n);
    bool create_mesh(int m, int nv, int nt, int reserved);
    // The tangent and bitangent become unit vectors perpendicular to the
    // normal and to each other.
    void set_mesh_v(int m, int i, ozmsdk_vec3_c* position, ozmsdk_vec3_c* normal);
    // Set 0: uv; any other: uv2.
    void set_mesh_uv(int m, int i, int set, ozmsdk_vec2_c* uv);
    void set_mesh_t(int m, int t, int a, int b, int c);
    void set_mesh_shader(int m, int shader);

    int nm();
    int mesh_nv(int m);
    int mesh_nt(int m);
    int mesh_shader(int m);
    void mesh_v(int m, int i, ozmsdk_v_t* out);
    void mesh_t(int m, int t, ozmsdk_t_t* out);
    int total_nv();
    int total_nt();

    // The side of the radiance map: 2^(Density + 5), 128 .. 512.
    int get_density();
    // The radiance map saved by the path's extension; true without writing
    // when the model has none.
    bool save_radmap_rgb8(const char* path);
    bool save_radmap_rgb16(const char* path);
    bool save_radmap_rgb32f(const char* path);
    // Without a radiance map, or with rebuild: a new one coloured by the
    // fragments' normals, the fragments appended to out when given (an
    // internal vector of radiance fragments) and their count; otherwise 0.
    // Either way the preview becomes the map as 8-bit RGB, gamma 2.2,
    // flipped top to bottom.
    int test_frag_polytope(ozmsdk_trace_c* trace, ozmsdk_img_c* preview, bool rebuild, void* out);
    void gen_coords(ozmsdk_trace_c* trace);
};

class OZMSDK_API ozmsdk_entity_surface_c : public ozmsdk_entity_c {
public:
    explicit ozmsdk_entity_surface_c(void* entity);

    // Building: create, create_patch for each patch (and create_patch_trim
    // for its trims), the setters, then a compile, which tessellates patch
    // p into mesh p. The create operations answer false, changing nothing,
    // for negative counts or when memory runs out.
    bool create(int n);
    bool create_patch(int p, int nu, int nv, int ku, int kv, int ntrims, bool reversed);
    // Control vertex (i, j) of the (nu + 1) x (nv + 1) net.
    void set_patch_cv(int p, int i, int j, ozmsdk_vec3_c* point, float w);
    void set_patch_ku(int p, int m, float k);
    void set_patch_kv(int p, int m, float k);
    bool create_patch_trim(int p, int t, int n, int k);
    // Trim points in the patch's knot units.
    void set_patch_trim_cv(int p, int t, int i, ozmsdk_vec2_c* point, float w);
    void set_patch_trim_ku(int p, int t, int m, float k);
    int patch_num_trim_loops(int p);
    bool patch_rev(int p);

    // Evaluation at knot parameters (u, v) and at unit parameters (s, t);
    // zeros for a patch that cannot be evaluated.
    void patch_evalp(int p, ozmsdk_vec3_c* out, float u, float v);
    void patch_evalN(int p, ozmsdk_vec3_c* out, float u, float v);
    void patch_evalp_01(int p, ozmsdk_vec3_c* out, float s, float t);
    void patch_evalN_01(int p, ozmsdk_vec3_c* out, float s, float t);
    void patch_evalt_01(int p, ozmsdk_vec2_c* out, float s, float t);
    void patch_trim_evalp_01(int p, int t, ozmsdk_vec2_c* out, float s);

    int np();
    // The mesh generated for patch p, read as a model's meshes are.
    int patch_nv(int p);
    int patch_nt(int p);
    int patch_shader(int p);
    void patch_v(int p, int i, ozmsdk_v_t* out);
    void patch_t(int p, int t, ozmsdk_t_t* out);
};
