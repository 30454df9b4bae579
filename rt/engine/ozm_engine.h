#pragma once
// The real-time engine. One object owns the graphics window with its back
// end, the input and sound devices, the sections, the console, the engine
// camera, a random-number generator, the frame clock and the queue of
// pending console lines. Ignition brings it up from a start record or from
// a configuration file and runs the frame loop on the calling thread until
// "quit" or "exit"; every stage of a frame runs on that one thread. One
// engine object runs its loop once; its owner deletes it. The window, the
// devices and the loop are Win32; the drawing of the engine's own overlays
// (resources, helper lines, the heads-up display) is platform-neutral and
// draws through whatever back end `hal` is.

#include <deque>
#include <functional>
#include <string>

#include "rt/engine/console.h"
#include "rt/engine/engine_clock.h"
#include "rt/engine/engine_helper.h"
#include "rt/engine/engine_params.h"
#include "rt/engine/engine_resources.h"
#include "rt/engine/engine_shader_set.h"
#include "rt/engine/os_section.h"
#include "rt/engine/post_pipeline.h"
#include "rt/engine/scene_view.h"
#include "rt/hal/hal.h"
#include "rt/hal/input_state.h"
#include "rt/math/mersenne.h"
#include "rt/scene/camera.h"
#include "rt/world/sky_dome.h"

class ozm_shadeable_c;
class dinput_c;
class dsound_c;
class hal_wnd_c;
class lvx_scene_c;
class ozm_scene_c;
class trace_c;

// Fills the ray-traced back end's render scene from the real-time scene it
// is handed (the scene's own conversion to a render scene).
using engine_scene_convert_t = std::function<void(ozm_scene_c& scene, lvx_scene_c& render_scene, trace_c* log)>;

// The virtual screen of the heads-up display, y downwards.
constexpr int32_t hud_width = 1024;
constexpr int32_t hud_height = 768;
// Glyphs one text call draws at most (two triangles each).
constexpr int32_t hud_text_glyphs = 80;

class ozm_engine_c : public console_owner_c {
public:
    ozm_engine_c();
    ozm_engine_c(const ozm_engine_c&) = delete;
    ozm_engine_c& operator=(const ozm_engine_c&) = delete;
    // Shuts the window's device down and deletes everything create made;
    // safe after a create that failed half-way.
    ~ozm_engine_c() override;

    // Called once the devices are up, before the first frame; a client
    // engine adds its sections here. False stops the ignition.
    virtual bool init() { return true; }
    // Called once after the loop.
    virtual bool dispose() { return true; }

    // Brings the window and the devices up; the record's hal and spec are
    // settled and the controllers that failed cleared. False when a back
    // end asked for by name is missing.
    bool create(trace_c& log, ozmsdk_engine_params_t& params);
    // create, init, the frame loop from section 0 until a quit, then the
    // section unloaded and dispose. False, with an error line, when create
    // or init fails or no section was added; no frame runs then.
    bool ignition(trace_c& log, ozmsdk_engine_params_t& params);
    // The record read from the configuration file (engine_config_read),
    // its consoleDef lines queued, then ignition. The log goes to log_path,
    // or when it is null to the user's own log file (engine_log_path); it
    // is written anew by every run.
    // instance: the module handle for the record.
    bool ignition_config(const char* path, void* instance, int32_t controllers, const char* log_path = nullptr);
    // Ignition's second step: the engine's resources on `hal` (see
    // engine_create_resources), then the shader set and the sky box's
    // resources; false without a back end or at the first step that fails.
    bool create_resources();

    // The frame stages.
    void prc_time(uint64_t previous, uint64_t current);
    void prc_controllers();
    void prc_commands();

    // A copy of the line, run in the next frame's command stage.
    void add_pending_cmd(const char* text);
    // Starts the console's fade when its open state changes.
    void set_console_open(bool open);
    void freeze(bool on) { frozen = on; }
    void suspend();
    void resume();
    // Forgets the frame's scene and resets the back end's frame statistics.
    void reset_frame();
    // A copy of the camera becomes the engine camera, and the matrices
    // follow it for a w x h viewport.
    void set_camera(const ozm_camera_c& view, int32_t w, int32_t h);

    // The scene into the back buffer through the engine camera: as many
    // sub-frames as its "spfx" FSAA and DOF settings ask for, each jittered
    // by a fraction of a pixel (and moved across the lens once the camera
    // has rested for 500 ms) and run through render_pipeline, averaged onto
    // the screen; then the unjittered camera again. With the ray-traced
    // back end also render_scene_rtrt.
    void render_scene(ozm_scene_c& rendered);
    // Ray-traced back end only: the scene's ISO, burn, gamma and vignetting
    // become the render's, and the back end syncs the scene (converted on
    // its first call by to_lvx_scene, or by rtrt_convert when set, and
    // linked from the scene) and the engine camera (a change restarts the
    // render).
    void render_scene_rtrt(ozm_scene_c& rendered);
    // One sub-frame: pre-pass, occlusion, colour pass and helpers into the
    // scene target, the half-size chain, bloom, adaptation, and the tonemap
    // written (first) or added into the base target. False, drawing
    // nothing, when the pipeline's shaders or targets cannot be made (said
    // once on the console until they can).
    bool render_pipeline(ozm_scene_c& rendered, bool first);
    // Direct3D 10 only: the blurred occlusion into the first occlusion
    // target; false when its resources cannot be made (said once on the
    // console) or mvp cannot be inverted.
    bool render_ssao1(ozm_scene_c& rendered);
    // The scene colour times the occlusion, or the occlusion alone ("Put SSAO").
    void render_ssao2(ozm_scene_c& rendered);

    // The HUD stage of a frame: the current section's own HUD, then the
    // panels hud_flags ask for, the logo decals, the axis tripod and the
    // console; 2-D in the 1024 x 768 virtual screen.
    void render_hud();
    // One line of text from the font atlas, cells w x h HUD units, advancing
    // 3w/4 per character: first a black shadow one unit down and right,
    // then the text in the colour (null: white), both with its alpha. At
    // most 80 glyphs; spaces only advance. The ray-traced back end gets the
    // glyphs as its overlay instead.
    void render_text(int32_t x, int32_t y, const char* text, int32_t w, int32_t h, const float* rgba);
    // Black at the alpha over the rectangle left, top, right, bottom.
    void render_rect(const int32_t rect[4], float alpha);
    // 384 x 12 units at (x, y): a faint frame and a bar filled to fill from
    // green to red; full bars pulse between red and yellow.
    void draw_budget_bar(int32_t x, int32_t y, float fill);
    void set_hud_projection_window() { hal->set_hud_projection(0, 0, hal->viewport_width, hal->viewport_height); }
    void set_hud_projection_virtual() { hal->set_hud_projection(0, 0, hud_width, hud_height); }

    // One mesh of a model in a pass: type 0 the depth pre-pass, 1 the
    // colour pass as the current scene's shading "Mode" says, 2 the matte
    // pass, any other a wire-frame overlay in the colour. mvp places the
    // mesh on the screen, mvm turns its normals, ilcs is its model's
    // local-to-world matrix. Nothing without a current scene.
    void draw_mesh(int32_t type, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
                   const float ilcs[16], const float colour[4]);
    // The frame multiplied by the mesh's saturated radiance map.
    void draw_matte(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]);
    // The views that need no material: the radiance map alone, the UV grid
    // tinted by how far tangent and binormal are from square, the UV grid
    // tinted by the normal.
    void draw_radmap(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]);
    void draw_stretch(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]);
    void draw_uvgrid(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]);
    // The triangles' edges in one colour.
    void draw_flat(const ozm_shadeable_c& mesh, const float mvp[16], const float colour[4]);

    void console_changed(console_c& changed) override;
    void console_quit() override { quit = true; }

    hal_wnd_c* hal_wnd = nullptr;  // owned
    hal_c* hal = nullptr;          // the window's back end, borrowed once its device exists
    os_c* os = nullptr;            // owned
    console_c* console = nullptr;  // owned
    ozmsdk_engine_params_t params{};
    bool quit = false;
    bool frozen = false;
    ozm_scene_c* scene = nullptr;  // rendered this frame; not owned, cleared by reset_frame
    // The log create was given, borrowed until ignition ends; builds of what
    // the frames draw (the sky box) report their failures here.
    trace_c* running_log = nullptr;
    ozm_camera_c camera;
    // The view-projection matrix the helper lines are drawn through; with
    // proj, mvp0 (no translation) and mvpb (mvp with the line depth bias),
    // the engine camera's from set_camera.
    float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mvp0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mvpb[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ozm_sky_resources_t sky;  // the sky box's dome and shaders, made after the shader set
    ozm_engine_helper_c* helper = nullptr;  // owned, made by create
    ozm_engine_resources_t res;
    engine_shader_set_t shaders;  // built last among the resources
    engine_post_t post;           // the post pipeline's, made by its first sub-frame
    engine_scene_convert_t rtrt_convert;  // in place of to_lvx_scene, when set
    mersenne_c mt;  // seeded with 5489, then with the start time
    engine_clock_c clock;
    // Whether this engine's camera has rested long enough for depth of
    // field: each engine keeps its own, as engines run side by side on
    // threads of their own (a viewport engine left running beside a new one).
    still_camera_c still_camera;
    dsound_c* sound = nullptr;  // owned
    dinput_c* input = nullptr;  // owned
    key_state_t keys{};
    mouse_state_t mouse{};
    joystick_state_t joysticks[joysticks_max]{};
    std::deque<std::string> pending;

private:
    // The parts of the destructor common to every platform.
    void delete_owned();
    void render_stats();
    void render_scene_stats();
    void render_frame_stats();
    void render_hal_stats();
    void render_budgets();
    void render_decals();
    void render_axes();
    void render_console();
    void run_frame(uint64_t& previous);
    void profile(const char* name, int32_t kind, float ms);
    float ms_since(uint64_t start) const;

    // The HUD, present and transition of the last pass, profiled in the next.
    float last_hud = 0, last_present = 0, last_transition = 0;
    ozmsdk_hal_vt_t text_vertices[6 * hud_text_glyphs];
};

// The engine's log file of this user: "trace.txt" in the folder
// "lumivexon" of the local application data, made when missing; beside the
// program when there is no such folder.
std::string engine_log_path();
