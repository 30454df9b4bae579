// The outside client's scene checks: a scene built through the handles,
// saved as a package and read back into a second scene, hit tests, the
// selection and a tracker drag aimed through the camera's picking rays.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "client_check.h"
#include "ozmsdk.h"

namespace {

// Absolute difference against an inclusive bound, so two equal values always pass, and a zero
// tolerance needs exact equality.
bool close_to(float a, float b, float tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }
// Each of the three components must lie within the tolerance on its own; one component off by more
// fails the whole vector.
bool close_to(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance = 1e-4f) {
    return close_to(a.x, b.x, tolerance) && close_to(a.y, b.y, tolerance) && close_to(a.z, b.z, tolerance);
}

// The wall: a 20 x 20 square facing -Y in its frame, two triangles over
// four vertices with both UV sets, placed at (0, 20, 0) and turned a
// quarter about z (its X axis along world +Y).
const ozmsdk_vec3_c wall_at(0, 20, 0);
// The corners in the wall's frame, in winding order; y is 0 for all, so the square lies in the
// frame's XZ plane. Its uv is ((x + 10) / 20, (z + 10) / 20): (-10, 0, -10) gives (0, 0) and (10,
// 0, 10) gives (1, 1). Its uv2 is half that, so it reaches (0.5, 0.5).
const ozmsdk_vec3_c wall_corners[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};

// The model index comes back from add_entity, and all later edits go through a wrapper handle that
// must be handed back to the scene's destroy_entity_wrapper.
void build_wall(ozmsdk_scene_c& scene) {
    ozmsdk_vec3_c at = wall_at;
    check(scene.add_entity(OZMSDK_ENTITY_MODEL, "wall", &at) == 0, "the first model is model 0");
    auto* model = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    check(model->create(1) && model->create_mesh(0, 4, 2, 0), "the wall's mesh is made");
    ozmsdk_vec3_c normal(0, -1, 0);
    for (int i = 0; i < 4; ++i) {
        ozmsdk_vec3_c p = wall_corners[i];
        model->set_mesh_v(0, i, &p, &normal);
        ozmsdk_vec2_c uv((p.x + 10) / 20, (p.z + 10) / 20), uv2(uv.x / 2, uv.y / 2);
        model->set_mesh_uv(0, i, 0, &uv);
        model->set_mesh_uv(0, i, 1, &uv2);
    }
    // Triangles 0-1-2 and 0-2-3 share the diagonal 0-2 and cover the square once.
    model->set_mesh_t(0, 0, 0, 1, 2);
    model->set_mesh_t(0, 1, 0, 2, 3);
    // Shader 1 is the second default shader that build_scene adds before the wall, so that shader
    // must exist first.
    model->set_mesh_shader(0, 1);
    ozmsdk_scene_c::destroy_entity_wrapper(model);
}

// Indices are counted per entity kind, so the first model, light and camera are each index 0.
void build_scene(ozmsdk_scene_c& scene) {
    check(scene.add_default_shader() == 0 && scene.add_default_shader() == 1, "default shaders are 0 and 1");
    char name[32];
    check(scene.get_shader_name(0, name, sizeof name) && std::strcmp(name, "Mtl #001") == 0, "Mtl #001");
    check(scene.get_shader_name(1, name, sizeof name) && std::strcmp(name, "Mtl #002") == 0, "Mtl #002");
    build_wall(scene);
    ozmsdk_vec3_c lamp(5, -5, 30), eye(-40, -150, 40);
    check(scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", &lamp) == 0, "the first light is light 0");
    check(scene.add_entity(OZMSDK_ENTITY_CAMERA, "eye", &eye) == 0, "the first camera is camera 0");
    // The decal is refused with -1 and adds nothing, so each kind that the round trips count still
    // holds one entity.
    check(scene.add_entity(OZMSDK_ENTITY_DECAL, "decal", &eye) == -1, "a decal has no class");
    scene.compile(nullptr);
}

// Compares entity 0 of one kind in two scenes by name, origin, X axis and all sixteen
// world-to-local entries, each within 1e-4. The name check short-circuits, so strcmp never reads a
// buffer that a failed get_entity_name left unset.
void compare_entity(ozmsdk_scene_c& a, ozmsdk_scene_c& b, OZMSDK_ENTITY kind) {
    char name_a[256], name_b[256];
    check(a.get_entity_name(kind, 0, name_a, sizeof name_a) && b.get_entity_name(kind, 0, name_b, sizeof name_b) &&
               std::strcmp(name_a, name_b) == 0,
           "names survive the package");
    ozmsdk_entity_c* ea = a.create_entity_wrapper(kind, 0);
    ozmsdk_entity_c* eb = b.create_entity_wrapper(kind, 0);
    ozmsdk_vec3_c va, vb;
    ea->get_O(&va);
    eb->get_O(&vb);
    check(close_to(va, vb), "origins survive the package");
    ea->get_X(&va);
    eb->get_X(&vb);
    check(close_to(va, vb), "X axes survive the package");
    ozmsdk_mat4_c ma, mb;
    ea->get_lcs(&ma);
    eb->get_lcs(&mb);
    bool same = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) same = same && close_to(ma.row[r][c], mb.row[r][c]);
    check(same, "world-to-local matrices survive the package");
    ozmsdk_scene_c::destroy_entity_wrapper(ea);
    ozmsdk_scene_c::destroy_entity_wrapper(eb);
}

// Both loops stop at the smaller count, so a count mismatch, which is reported just above, never
// reads past the shorter mesh.
void compare_meshes(ozmsdk_scene_c& a, ozmsdk_scene_c& b) {
    auto* ma = static_cast<ozmsdk_entity_model_c*>(a.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    auto* mb = static_cast<ozmsdk_entity_model_c*>(b.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    check(ma->nm() == 1 && mb->nm() == 1, "one mesh each");
    check(ma->mesh_nv(0) == mb->mesh_nv(0) && ma->mesh_nt(0) == mb->mesh_nt(0), "mesh counts survive");
    check(mb->mesh_shader(0) == 1, "the mesh keeps shader 1");
    bool vertices = true, corners = true;
    for (int i = 0; i < mb->mesh_nv(0) && i < ma->mesh_nv(0); ++i) {
        ozmsdk_v_t va, vb;
        ma->mesh_v(0, i, &va);
        mb->mesh_v(0, i, &vb);
        // memcmp compares the whole struct, padding included, so this holds only if the loader
        // fills every byte as the first scene did.
        vertices = vertices && std::memcmp(&va, &vb, sizeof va) == 0;
        // Every vertex is still one of the wall's corners, uv and uv2 its own.
        bool corner = false;
        for (const ozmsdk_vec3_c& c : wall_corners)
            corner = corner || (close_to(vb.p, c) && close_to(vb.uv.x, (c.x + 10) / 20) && close_to(vb.uv.y, (c.z + 10) / 20));
        corners = corners && corner && close_to(vb.n, ozmsdk_vec3_c(0, -1, 0));
    }
    check(vertices, "vertices survive the package byte for byte");
    check(corners, "the read vertices are the wall's corners with their normal and uv");
    bool triangles = true;
    for (int t = 0; t < mb->mesh_nt(0) && t < ma->mesh_nt(0); ++t) {
        ozmsdk_t_t ta, tb;
        ma->mesh_t(0, t, &ta);
        mb->mesh_t(0, t, &tb);
        triangles = triangles && ta.a == tb.a && ta.b == tb.b && ta.c == tb.c;
    }
    check(triangles, "triangles survive the package");
    ozmsdk_scene_c::destroy_entity_wrapper(ma);
    ozmsdk_scene_c::destroy_entity_wrapper(mb);
}

// The process id in the file name keeps runs that overlap from sharing one package.
void package_round_trip(ozmsdk_scene_c& scene) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ozmsdk_client_" + std::to_string(GetCurrentProcessId()) + ".ozm"))
            .string();
    check(scene.save(nullptr, path.c_str(), false), "the package is saved");
    ozmsdk_scene_c loaded;
    check(loaded.load(nullptr, path.c_str()), "the package is loaded");
    // The file is removed right after the load, so the last check below loads a path that no
    // longer exists.
    std::filesystem::remove(path);
    for (OZMSDK_ENTITY kind : {OZMSDK_ENTITY_MODEL, OZMSDK_ENTITY_LIGHT, OZMSDK_ENTITY_CAMERA}) {
        check(loaded.ne(kind) == scene.ne(kind) && loaded.ne(kind) == 1, "entity counts survive the package");
        // Entities are compared only when exactly one came back, so index 0 is there in both
        // scenes.
        if (loaded.ne(kind) == 1) compare_entity(scene, loaded, kind);
    }
    check(loaded.ns() == 2, "both shaders survive the package");
    char name[32];
    check(loaded.get_shader_name(1, name, sizeof name) && std::strcmp(name, "Mtl #002") == 0,
           "shader names survive the package");
    if (loaded.ne(OZMSDK_ENTITY_MODEL) == 1) compare_meshes(scene, loaded);
    // A failed load must return false and keep what the scene already held; the model count still
    // being 1 shows this.
    check(!loaded.load(nullptr, path.c_str()) && loaded.ne(OZMSDK_ENTITY_MODEL) == 1,
           "a missing package fails and leaves the scene");
}

// Through a render scene file and back: the model, its mesh on the second
// material, the shaders by name and the cameras (the view first) cross;
// lights have no counterpart there. The scene's folder (its frames go
// beside it) is removed afterwards.
void render_scene_round_trip(ozmsdk_scene_c& scene) {
    // The folder is removed with an error_code, so a leftover frame file or a failed removal never
    // throws out of the client.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ozmsdk_client_" + std::to_string(GetCurrentProcessId()) + "_lvx");
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "scene.lvx").string();
    ozmsdk_camera_c view;
    // The camera passed here is saved as the view, and it comes back as a second camera next to
    // the camera entity.
    check(scene.save_lvx(nullptr, path.c_str(), &view), "the render scene is saved");
    ozmsdk_scene_c imported;
    check(imported.load_lvx(nullptr, path.c_str()), "the render scene is imported");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    check(imported.ne(OZMSDK_ENTITY_MODEL) == 1 && imported.ne(OZMSDK_ENTITY_LIGHT) == 0, "the model crosses, the light not");
    check(imported.ne(OZMSDK_ENTITY_CAMERA) == 2, "the view and the camera entity cross");
    char name[32];
    check(imported.ns() == 2 && imported.get_shader_name(1, name, sizeof name) && std::strcmp(name, "Mtl #002") == 0,
           "the materials come back as the shaders");
    // Without exactly one model, the wrapper for model 0 below could not be made.
    if (imported.ne(OZMSDK_ENTITY_MODEL) != 1) return;
    auto* model = static_cast<ozmsdk_entity_model_c*>(imported.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    check(model->nm() == 1 && model->mesh_nt(0) == 2 && model->mesh_shader(0) == 1,
           "the wall's two triangles on shader 1");
    ozmsdk_scene_c::destroy_entity_wrapper(model);
    check(!imported.load_lvx(nullptr, path.c_str()) && imported.ne(OZMSDK_ENTITY_MODEL) == 1,
           "a missing render scene fails and leaves the scene");
}

// This must run after the round trips, because the drag moves the wall and the hit test here
// expects it at wall_at.
void pick_select_and_drag(ozmsdk_scene_c& scene) {
    // The view from (0, -100, 0) along +Y.
    ozmsdk_camera_c camera;
    camera.set_position(ozmsdk_vec3_c(0, -100, 0));
    camera.set_pan(1.5707964f);
    // The pan only reaches the camera's axes at update (see camera_cases), so without this the ray
    // would still run along +X and miss the wall.
    camera.update();
    ozmsdk_ray3_c ray;
    camera.get_hit_ray(ray);
    ozmsdk_hit_t hit;
    // The wall's plane is y = 20 and the eye is at y = -100, so the central ray meets it 120 ahead
    // at the wall's origin.
    scene.hit_test(&hit, &ray, nullptr);
    check(hit.hit && hit.kind == OZMSDK_ENTITY_MODEL && hit.index == 0 && close_to(hit.dist, 120, 1e-3f) &&
               close_to(hit.point, wall_at),
           "the central ray meets the wall 120 ahead");
    // The kind list ends at OZMSDK_ENTITY(-1); because it names only lights, models are left out
    // of the test.
    OZMSDK_ENTITY lights[] = {OZMSDK_ENTITY_LIGHT, OZMSDK_ENTITY(-1)};
    scene.hit_test(&hit, &ray, lights);
    check(!hit.hit, "a list of lights leaves the wall out");

    scene.sel_set(OZMSDK_ENTITY_MODEL, 0, 0);
    OZMSDK_ENTITY kind;
    int index;
    scene.sel_cur(kind, index);
    check(kind == OZMSDK_ENTITY_MODEL && index == 0 && scene.sel_cnt() == 1, "the wall is selected");

    // The move tracker's X ball: 0.9 of the size 0.18432 x depth out along x.
    scene.tracker_set_mode(OZMSDK_TRACKER_MOVE);
    // 0.9 x 0.18432 x 120 = 19.90656 units out along x from the wall's origin, at the distance
    // where the ray met it.
    const float ball = 0.9f * 0.18432f * 120;
    const int w = 800, h = 600;
    ozmsdk_vec2_c pixel;
    check(camera.project(ozmsdk_vec3_c(ball, 20, 0), pixel, w, h), "the X ball is in view");
    camera.get_hit_ray(ray, pixel, w, h);
    ozmsdk_sel_hit_t handle;
    scene.hit_test_tracker(&handle, &ray, &camera);
    check(handle.hit && handle.bits == 1 && handle.item == 0, "the ray through the X ball picks the X handle");
    scene.tracker_set_hit(&handle, &ray);
    // The drag's end is the ball moved 10 along x, so the origin should go from (0, 20, 0) to (10,
    // 20, 0). It is reached through projection and a picking ray, and it is checked within 0.05
    // rather than 1e-4.
    check(camera.project(ozmsdk_vec3_c(ball + 10, 20, 0), pixel, w, h), "the drag's end is in view");
    camera.get_hit_ray(ray, pixel, w, h);
    // Order matters: the hit found by hit_test_tracker starts the drag, tracker_set_end finishes
    // it with the end ray, and clr_hit then drops the handle.
    scene.tracker_set_end(true, &ray);
    scene.tracker_clr_hit();
    ozmsdk_entity_c* wall = scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0);
    ozmsdk_vec3_c o;
    wall->get_O(&o);
    check(close_to(o, ozmsdk_vec3_c(10, 20, 0), 0.05f), "the drag moved the wall 10 along x");
    ozmsdk_scene_c::destroy_entity_wrapper(wall);
}

void entity_cases(ozmsdk_scene_c& scene) {
    auto* camera = static_cast<ozmsdk_entity_camera_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_CAMERA, 0));
    // The default lens: 35 mm across a 36 mm wide frame.
    check(close_to(camera->get_hfov(), 2 * std::atan(18.0f / 35)), "a 35 mm lens sees 2 atan(18 / 35) across");
    ozmsdk_scene_c::destroy_entity_wrapper(camera);
    check(scene.create_uvwable_wrapper(OZMSDK_ENTITY_LIGHT, 0, 0) == nullptr, "lights have no meshes");
    ozmsdk_uvwable_c* mesh = scene.create_uvwable_wrapper(OZMSDK_ENTITY_MODEL, 0, 0);
    // The wall's four shared vertices become six, three for each of its two triangles.
    check(mesh->create_uvwmapper_structs(OZMSDK_UVW_GRAPH_UNWELD) && mesh->uvw_nt() == 2 &&
               mesh->uvw_nv() == 3 * mesh->uvw_nt(),
           "unwelding gives three vertices per triangle");
    ozmsdk_scene_c::destroy_uvwable_wrapper(mesh);
}

// A camera handle on its own, tied to no scene; 1.5707964f is the float nearest a quarter turn.
void camera_cases() {
    ozmsdk_camera_c camera;
    ozmsdk_vec3_c forward, strafe, lift;
    camera.get_wfwd(forward);
    camera.get_strf(strafe);
    camera.get_lift(lift);
    check(close_to(forward, ozmsdk_vec3_c(1, 0, 0)) && close_to(strafe, ozmsdk_vec3_c(0, -1, 0)) &&
               close_to(lift, ozmsdk_vec3_c(0, 0, 1)) && camera.get_hfov() == 70,
           "a new camera looks along +X, right is -Y, up +Z, 70 degrees across");
    camera.set_pan(1.5707964f);
    camera.get_wfwd(forward);
    check(close_to(forward, ozmsdk_vec3_c(1, 0, 0)), "pan reaches the axes only at update");
    // The copy carries the pan that is still pending, and only its own update applies it; the
    // source is left facing +X.
    ozmsdk_camera_c copy(camera);
    copy.update();
    copy.get_wfwd(forward);
    check(close_to(forward, ozmsdk_vec3_c(0, 1, 0)), "the copy, updated, looks along +Y");
    camera.get_wfwd(forward);
    check(close_to(forward, ozmsdk_vec3_c(1, 0, 0)) && copy.get_internal() != camera.get_internal(),
           "a copy holds a camera of its own");
}

}  // namespace

// The order is needed: both round trips see the wall as built, and the drag, which moves it, comes
// after them.
void client_scene_checks() {
    ozmsdk_scene_c scene;
    build_scene(scene);
    package_round_trip(scene);
    render_scene_round_trip(scene);
    pick_select_and_drag(scene);
    entity_cases(scene);
    camera_cases();
}
