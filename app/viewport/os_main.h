#pragma once
// The viewport's one engine section, "main": it draws the program's render
// scene (meshes by material colour, sky dome, focus plane, compass and the
// frame band) through the engine library's graphics family with three
// shaders of its own, moves the engine camera with a viewport-editor
// player, and drains the document's action queue once a frame. On an engine
// that does not run Direct3D 9 it hands the scene to the engine's
// ray-traced preview instead. Every callback runs on the viewport's engine
// thread; the GUI thread reaches the player only through player_copy and
// queued actions.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/viewport/viewport_link.h"
#include "ozmsdk_section.h"
#include "ozmsdkut_player_ve.h"

class lx_c;
class lx_viewport_c;
class lvx_mesh_c;
class lvx_object_c;
class lvx_scene_c;
class ozmsdk_hal_c;
class ozmsdk_scene_c;

class os_main_c : public ozmsdk_os_section_c {
public:
    // window: the 3D window whose engine runs the section; the section
    // follows the view it holds (sky, focus plane, selection, colours).
    os_main_c(lx_c* app, lx_viewport_c* window);
    ~os_main_c() override;

    void load() override;
    void unload() override;
    void begin_frame() override;
    void render_frame() override;
    void render_hud() override;
    // Runs the document's queued actions, holding the player's lock, then
    // hands the section to the window once a frame presented shows the
    // scene; cut off from the application, ends the engine.
    void transition() override;

    // fetch: the scene's active camera becomes the viewport camera (engine
    // thread: a queued action). hold: the viewport camera is written into
    // the active camera's rows (GUI thread, from a copy of the player).
    // False when a hold found no camera to write.
    bool exchange_camera(bool fetch);

    // The player as the engine thread last left it (GUI thread).
    ozmsdkut_player_ve_c player_copy();

    // Read on the engine thread only through link(); the GUI thread's
    // calls read it directly.
    lx_c* app;
    lx_viewport_c* window;
    // Written by the engine thread under player_lock; the GUI thread reads
    // it only through player_copy. Recursive: the queued actions run in
    // transition, which holds it, and may reach the section's own calls.
    ozmsdkut_player_ve_c player;
    std::recursive_mutex player_lock;

private:
    // The window's link to the application; without a window (tests of the
    // section alone) one of the section's own.
    viewport_link_c<lx_c>& link();
    // Window and render sizes and the player from the scene's active
    // camera; the caller holds player_lock.
    void camera_setup(const lvx_scene_c* scene);
    void draw_sky();
    void draw_objects(lvx_scene_c* scene, int clock);
    void draw_focus_plane();
    void draw_compass();
    // The shaded-mesh state every object starts from.
    void material_state(const lvx_scene_c* scene);
    // The textured-quad state of the focus plane and the compass, blended.
    void flat_state(ozmsdk_hal_c& hal, const ozmsdk_mat4_c& mvp, const ozmsdk_vec4_c& col, int32_t texture,
                    int32_t sampler);
    // The mesh's triangles in batches of the scratch buffers.
    void draw_triangles(const lvx_mesh_c& mesh);
    void draw_normals(const lvx_object_c& object, float length);

    int32_t tex_compass = -1, tex_crosshair = -1, tex_focus = -1;
    int32_t sh_shaded = -1, sh_linear = -1, sh_flat = -1;
    bool flat_textured = false;  // sh_flat samples its texture
    int32_t format_mesh = -1, format_colour = -1, format_quad = -1;
    int32_t wire_state = -1;
    int32_t window_size[2] = {1, 1};
    int32_t render_size[2] = {1, 1};
    std::vector<float> vertices;      // scratch, from load to unload
    std::vector<uint16_t> indices;
    // The ray-traced preview's own copy of the document's scene, for an
    // engine that does not run Direct3D 9.
    std::unique_ptr<ozmsdk_scene_c> preview;
    bool preview_rendering = false;  // its first frame handed it to the back end
    viewport_link_c<lx_c> own_link;
    bool exit_queued = false;
    bool handed_over = false;  // the window has the section
};
