#pragma once
// The real-time engine. A client derives from ozmsdk_engine_c for its init
// and dispose hooks and calls one ignition form on the thread that is to
// run the engine: ignition builds the engine, calls init (where the client
// adds its sections), runs the frame loop until the console line "exit" or
// "quit" and returns. From init until the engine is deleted, the operations
// below reach the running engine; they belong on the engine's thread,
// normally inside section callbacks. The handle owns the engine that its
// last ignition made, and with it every section added to that engine:
// destroying the handle, or the next ignition, deletes them.

#include <windows.h>

#include "ozmsdk_enums.h"
#include "ozmsdk_wrapper.h"
#include "rt/engine/engine_params.h"
#include "rt/math/mat4.h"
#include "rt/math/vec.h"

class ozmsdk_camera_c;
class ozmsdk_os_section_c;
class ozmsdk_scene_c;

class OZMSDK_API ozmsdk_engine_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_engine_c();
    ozmsdk_engine_c(const ozmsdk_engine_c&) = delete;
    ozmsdk_engine_c& operator=(const ozmsdk_engine_c&) = delete;
    ~ozmsdk_engine_c() override;

    // Once per ignition, when the engine, its windows and its resources
    // exist and before the first frame; false fails the ignition.
    virtual bool init();
    // Once after the loop, when the current section has been unloaded; the
    // result is not used.
    virtual bool dispose();

    // Each form deletes the engine held so far, makes a new one and blocks
    // until its loop ends: OZMSDK_IGNITION_OK, or OZMSDK_IGNITION_FAILED at
    // once when the start-up fails. While an ignition of this handle runs
    // (called from init or a section), another one fails and changes
    // nothing. The engine logs its start-up to the
    // user's own "trace.txt" (under the local application data, folder
    // "lumivexon"), written anew by every ignition.
    // From a start record; the record's own instance is used.
    int ignition(HINSTANCE instance, ozmsdk_engine_params_t* params);
    // Inside the parent window, at the size of its window rectangle, with
    // the console key disabled. controllers: 1 keyboard, 2 mouse, 4 joysticks.
    int ignition(HINSTANCE instance, int controllers, OZMSDK_HAL hal, OZMSDK_SPEC spec, OZMSDK_MSAA msaa,
                 HWND parent);
    // From "config.ini" in the current folder.
    int ignition(HINSTANCE instance, int controllers);

    // Display names and "config.ini" tags; null for a value outside the enum.
    static const char* get_str_hal(OZMSDK_HAL hal);
    static const char* get_tag_hal(OZMSDK_HAL hal);
    static const char* get_str_msaa(OZMSDK_MSAA msaa);
    static const char* get_tag_msaa(OZMSDK_MSAA msaa);
    static const char* get_str_spec(OZMSDK_SPEC spec);
    static const char* get_tag_spec(OZMSDK_SPEC spec);
    static const char* get_str_display(OZMSDK_DISPLAY display);
    static const char* get_tag_display(OZMSDK_DISPLAY display);
    // The engine's about box over the parent, its first line "name - Build:
    // [build]"; returns when it is closed.
    static void about(HINSTANCE instance, HWND parent, const char* name, const char* build);

    // The running engine takes the section (allocated with new) and deletes
    // it with itself; the first section added becomes current when the loop
    // starts. False, taking nothing, without a running engine or for a
    // section that an engine has already taken.
    bool add_section(ozmsdk_os_section_c* section);
    // The first added section of that name (case ignored) becomes current.
    void set_section(const char* name);
    // A copy of the console line, run at the next frame's command stage.
    void add_pending_cmd(const char* line);
    void freeze(bool frozen);
    void suspend();
    void resume();

    // The camera's own camera becomes the engine's view for a w x h
    // viewport, with the matrices read below.
    void set_camera(ozmsdk_camera_c* camera, int w, int h);
    // The scene through the engine's view (with the ray-traced back end,
    // handed to the path tracer); call from a section's render_frame.
    void render_scene(ozmsdk_scene_c* scene);

    // The engine's view-projection, the same without the camera's
    // translation, and the depth-biased one for lines over surfaces.
    void get_mvp(ozmsdk_mat4_c& m);
    void get_mvp0(ozmsdk_mat4_c& m);
    void get_mvpb(ozmsdk_mat4_c& m);

    // Text in the heads-up display's space with w x h cells; null colour:
    // white.
    void render_text(int x, int y, const char* text, int w, int h, const ozmsdk_vec4_c* color);
    // A black panel at alpha 0.25 over the rectangle; the colour is not used.
    void render_rect(const RECT* rect, const ozmsdk_vec4_c* color);

    HWND hwnd();
    int viewport_w();
    int viewport_h();
    bool running_dx9();
    bool running_dx10();
    int tex_uvgrid();
    int clk();           // engine clock, milliseconds (its low 32 bits: compare by difference)
    float frame_time();  // seconds
    int frame_cnt();     // +1 after every presented frame (its low 32 bits)
    // Whether the frame presented last shows the scene: every frame on
    // Direct3D, and on the ray-traced back end once its image holds enough
    // of the render's first samples (four for each of its 16 x 16 blocks,
    // on average).
    bool shows_scene();

    // Keys by DirectInput scan code (0-255); false for any other code.
    bool is_pressed_key(int code);
    bool is_pressed_shift();
    bool is_pressed_ctrl();
    bool is_pressed_alt();
    int mouse_delta_x();
    int mouse_delta_y();
    int mouse_delta_z();  // the wheel
    bool is_lbutton_down();
    bool is_rbutton_down();
    // Joystick j below num_joysticks(); axes in -512..512, buttons 0-15.
    int num_joysticks();
    int joystick_x1(int j);
    int joystick_y1(int j);
    int joystick_z1(int j);
    int joystick_x2(int j);
    int joystick_y2(int j);
    int joystick_z2(int j);
    bool is_jbutton_down(int j, int b);
};
