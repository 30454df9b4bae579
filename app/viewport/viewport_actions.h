#pragma once
// The work the GUI thread hands to the viewport's engine thread through the
// document's queue: camera moves, the Fetch camera exchange and console
// lines. Each is made with new on the GUI thread for one 3D window and
// executed and deleted on that window's engine thread, in the section's
// transition, while the document's queue and the player are held. Windows
// only.

#include <cstdint>
#include <string>

#include "app/doc.h"
#include "rt/math/vec.h"

class lx_c;
class lx_viewport_c;
class ozmsdkut_player_ve_c;

// Kinds of camera move.
enum LX_CAMERA_MOVE : int32_t {
    LX_CAMERA_AIM = 0,    // turn from the press angles by delta / 512 rad
    LX_CAMERA_PAN = 1,    // slide from the press position by delta / 8
    LX_CAMERA_STEP = 2,   // step by delta / 2 along the camera's axes
    LX_CAMERA_DOLLY = 3,  // move from start_pos by delta.z along the view
    LX_CAMERA_FOCUS = 4,  // target distance start_target - delta.z / 8, not below 0
};

class lx_action_camera_c : public lx_action_c {
public:
    lx_action_camera_c(lx_c* app, lx_viewport_c* window, int32_t kind);

    void get_name(char* out, int32_t size) const override;  // empty
    // The move on the window's player, then the application's observers
    // hear 1.
    void execute() override;
    // The move on the player.
    void apply(ozmsdkut_player_ve_c& player) const;

    lx_c* app;
    lx_viewport_c* window;
    int32_t kind;
    float start_target = 0;
    float start_pan = 0;
    float start_tilt = 0;
    ozmsdk_vec3_c start_pos{0, 0, 0};
    ozmsdk_vec3_c delta{0, 0, 0};  // window pixels, or key and wheel steps
};

// The scene's active camera becomes the viewport camera.
class lx_action_fetch_c : public lx_action_c {
public:
    explicit lx_action_fetch_c(lx_viewport_c* window) : window(window) {}
    void get_name(char* out, int32_t size) const override;  // empty
    void execute() override;

    lx_viewport_c* window;
};

// A line for the window's engine console ("exit" ends its loop).
class lx_action_console_c : public lx_action_c {
public:
    lx_action_console_c(lx_c* app, lx_viewport_c* window, const char* command);
    void get_name(char* out, int32_t size) const override;  // empty
    void execute() override;

    lx_c* app;
    lx_viewport_c* window;
    std::string command;
};
