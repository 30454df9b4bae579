#pragma once
// A real-time scene: packages, entities reached through entity handles, the
// shaders (renderer materials) with their editor, the selection with its
// transform tracker, ray hit tests and radiance-map baking. The engine
// draws it through ozmsdk_engine_c::render_scene. The handle owns the
// scene and cannot be copied. Entity and mesh handles it hands out borrow
// the scene's objects: give them back before the scene is loaded again or
// destroyed. Loggers may be null; their lines are then discarded.

#include <windows.h>

#include "ozmsdk_entity.h"
#include "ozmsdk_uvwable.h"
#include "ozmsdk_wrapper.h"
#include "rt/math/ray3.h"
#include "rt/math/vec.h"
#include "rt/world/entity_kind_id.h"
#include "rt/world/hit.h"
#include "rt/world/tracker_kind.h"

class ozmsdk_camera_c;
class ozmsdk_img_c;
class ozmsdk_trace_c;
class ozmsdk_win32_automation_c;

class OZMSDK_API ozmsdk_scene_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_scene_c();
    ozmsdk_scene_c(const ozmsdk_scene_c&) = delete;
    ozmsdk_scene_c& operator=(const ozmsdk_scene_c&) = delete;
    ~ozmsdk_scene_c() override;

    // The ".OZM" package. A failed load leaves the scene as it was; a failed
    // save keeps the old file, and its error names the file and the
    // system's reason. radmaps also stores the models' radiance maps.
    bool load(ozmsdk_trace_c* trace, const char* path);
    bool save(ozmsdk_trace_c* trace, const char* path, bool radmaps);
    // Render scene files ".lvx": load_lvx appends what the file holds (a
    // failed read leaves the scene as it was); save_lvx writes the scene with
    // the camera's own camera, when given, as its first view.
    bool load_lvx(ozmsdk_trace_c* trace, const char* path);
    bool save_lvx(ozmsdk_trace_c* trace, const char* path, ozmsdk_camera_c* camera);
    // Every model as Wavefront OBJ: positions times scale, a group per mesh
    // when groups is set, the first UVs instead of the radiance-map UVs
    // when first_uv is set. False without a model.
    bool save_obj(ozmsdk_trace_c* trace, const char* path, float scale, bool groups, bool first_uv);
    void compile(ozmsdk_trace_c* trace);
    // An environment file of first level size from an image read with the
    // warp (0 latitude-longitude, 1 mirror ball, 2 light probe).
    static bool generate_env(int size, const char* image, const char* output, int warp);

    // Entities, by kind and index in the kind's list.
    int ne(OZMSDK_ENTITY kind);
    // The new entity's index; -1 for a kind without a class. Names are
    // kept to 255 characters.
    int add_entity(OZMSDK_ENTITY kind, const char* name, ozmsdk_vec3_c* position);
    // A new handle on entity i, of the kind's class (models, surfaces,
    // cameras and lights have their own); null when there is no such
    // entity. Give it back with destroy_entity_wrapper.
    ozmsdk_entity_c* create_entity_wrapper(OZMSDK_ENTITY kind, int i);
    static void destroy_entity_wrapper(ozmsdk_entity_c* wrapper);
    // A new handle on a mesh of model or surface i; null for other kinds
    // and for a place without a mesh.
    ozmsdk_uvwable_c* create_uvwable_wrapper(OZMSDK_ENTITY kind, int i, int mesh);
    static void destroy_uvwable_wrapper(ozmsdk_uvwable_c* wrapper);
    // The entity's name as text into out of size bytes; false when there is
    // no such entity or the name had to be cut.
    bool get_entity_name(OZMSDK_ENTITY kind, int i, char* out, int size);
    void get_entity_info(OZMSDK_ENTITY kind, int i, ozmsdk_trace_c* trace);
    // The entity's parameter panel, every block, scrollable, as a child of
    // parent; false without such an entity or when it shows one already.
    bool create_panel_ent(OZMSDK_ENTITY kind, int i, HWND parent);
    void destroy_panel_ent(OZMSDK_ENTITY kind, int i);

    // The panel becomes an editing panel on one of the scene's blocks: ton
    // "tonemapping", sfx "spfx", lns "lens", vsf "vis_f", vse "vis_e", shd
    // "shd", lvx "lvx" (the renderer output), ter and fog the terrain's
    // "terrain" and "fog", sky, env and bkg the sky box's "sky", "env" and
    // "bkg", oce the ocean's "ocean". False when the panel cannot be made.
    bool create_automation_ton(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_sfx(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_lns(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_vsf(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_vse(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_shd(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_lvx(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_ter(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_fog(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_sky(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_env(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_bkg(ozmsdk_win32_automation_c* panel, HWND parent);
    bool create_automation_oce(ozmsdk_win32_automation_c* panel, HWND parent);

    // The sky box's environment and backplate blocks (internal parameter
    // blocks) and their use switches; the renderer output size and quality.
    void* pblock_env();
    void* pblock_bkg();
    bool get_use_env();
    bool get_use_bkg();
    int get_lvx_width();
    int get_lvx_height();
    int get_lvx_quality();

    // Shaders: the scene's copies of renderer materials (internal material
    // objects), by index.
    int ns();
    // Appends a copy of the material; its index, -1 for a null material.
    int add_shader(void* material);
    // A basic material named "Mtl #001", "Mtl #002" ... by the new count.
    int add_default_shader();
    void* get_shader(int i);
    bool get_shader_name(int i, char* out, int size);
    void get_shader_thumbnail(int i, ozmsdk_img_c* image);
    // A copy of shader i's material, for destroy_material_clone.
    void* get_material_clone(int i);
    // Shader i's material becomes a copy of the given one.
    void set_material_clone(int i, void* material);
    static void destroy_material_clone(void* material);
    // A material editor window in its compact layout under parent; null
    // when the window cannot be made.
    void* create_material_editor(HINSTANCE instance, HWND parent, void* material);
    void* create_material_editor(HINSTANCE instance, HWND parent, int i);
    static void destroy_material_editor(void* editor);
    // Gives shader i to the entity of the hit record (every mesh of a model
    // or surface; other kinds take none) and, when the ray-traced back end
    // has made a render scene of this scene, a copy of its material to the
    // hit mesh of the render object made of that entity. Call it on the
    // engine's thread while such a render runs. A material that would make
    // the mesh begin or stop emitting light does not reach the running
    // render, whose lights were gathered at its start: the entity takes it,
    // the render keeps the old one until it is started again.
    void drop_shader(ozmsdk_hit_t* hit, int i);

    // The selection.
    void sel_clr();
    void sel_add(OZMSDK_ENTITY kind, int i);
    // Selects that entity alone; clock is the engine clock (ms) that the
    // selection's highlight is timed from.
    void sel_set(OZMSDK_ENTITY kind, int i, int clock);
    // Selects the first mesh of the first model, placed at the hit.
    void sel_set(ozmsdk_hit_t* hit, int clock);
    bool sel_empty();
    int sel_cnt();
    // The only selected entity, else -1 and -1.
    void sel_cur(OZMSDK_ENTITY& kind, int& i);
    void sel_center(ozmsdk_vec3_c* out);
    // The nearest visible entity on the ray, among the kinds of the list
    // (ended by -1) when one is given; a miss clears the record.
    void hit_test(ozmsdk_hit_t* out, ozmsdk_ray3_c* ray, OZMSDK_ENTITY* kinds);
    // The nearest tracker handle, the trackers sized for the camera.
    void hit_test_tracker(ozmsdk_sel_hit_t* out, ozmsdk_ray3_c* ray, ozmsdk_camera_c* camera);
    // A drag of the selection: set_mode, then set_hit with the picked
    // handle and the start ray, set_end with each later ray (commit makes
    // the result the start of the next), clr_hit to end.
    void tracker_set_mode(OZMSDK_TRACKER mode);
    void tracker_set_hit(ozmsdk_sel_hit_t* hit, ozmsdk_ray3_c* ray);
    void tracker_set_end(bool commit, ozmsdk_ray3_c* ray);
    void tracker_clr_hit();

    // Radiance-map baking. fragments is an internal vector of radiance
    // fragments as the models' test_frag_polytope append them, model by
    // model in the scene's order; frame an internal frame buffer holding
    // one pixel per fragment, row by row. Each fragment takes its colour
    // from the frame's channel (0 to 9 light layers, 11 normals, 12 object
    // ids, 13 material ids, 17 velocity, 18 ambient occlusion; another
    // channel, or a pixel past the frame, reads black) or, with normals,
    // from its normal; normals and channels 11, 12, 13 and 18 are clamped
    // to [0, 1] and raised to 2.2. Then each model's run of fragments is
    // splatted into its radiance map.
    void test_frag_gather(void* fragments, void* frame, int channel, bool normals);
};
