#pragma once
// Free flight: the mouse turns the view, W/S/A/D move along the view and
// screen-right axes (Shift runs), and the player coasts to a stop under
// friction when no key is down. Per frame: process_mouse and
// process_keyboard (either order; the first call of an engine frame latches
// that frame's time and the camera's angles), then update.

#include "ozmsdkut_player.h"

class OZMSDKUT_API ozmsdkut_player_fly_c : public ozmsdkut_player_c {
public:
    ozmsdkut_player_fly_c();

    void process_keyboard(ozmsdk_engine_c* engine) override;
    void process_mouse(ozmsdk_engine_c* engine) override;
    // The base placement; the body follows the camera.
    void respawn(ozmsdk_scene_c* scene, int i) override;
    // Moves the body by this frame's velocity and places the camera.
    virtual void update();

    ozmsdk_vec3_c& pos() { return pos_; }
    void set_pos(const ozmsdk_vec3_c& p) { pos_ = p; }
    ozmsdk_vec3_c& ellipsoid() { return ellipsoid_; }
    void set_ellipsoid(const ozmsdk_vec3_c& e) { ellipsoid_ = e; }
    float height() const { return height_; }
    void set_height(float h) { height_ = h; }
    bool col_det() const { return col_det_; }
    void set_col_det(bool on) { col_det_ = on; }
    float friction() const { return friction_; }
    void set_friction(float f) { friction_ = f; }
    float speed_walk() const { return speed_walk_; }
    void set_speed_walk(float s) { speed_walk_ = s; }
    float speed_run() const { return speed_run_; }
    void set_speed_run(float s) { speed_run_ = s; }
    // Mouse counts per pi radians of turn; not zero.
    float mouse_sens() const { return mouse_sens_; }
    void set_mouse_sens(float s) { mouse_sens_ = s; }
    bool mouse_inv() const { return mouse_inv_; }
    void set_mouse_inv(bool on) { mouse_inv_ = on; }

protected:
    // The camera at the eye (raised when col_det is set) with the steered
    // angles.
    void sync();
    // The velocity and displacement step with an optional extra velocity.
    void thrust(const ozmsdk_vec3_c* extra);

    ozmsdk_vec3_c pos_{0, 0, 0};
    ozmsdk_vec3_c ellipsoid_{8.192f, 8.192f, 35.84f};
    float height_ = 65.536f;
    bool col_det_ = false;
    float friction_ = 768;
    float speed_walk_ = 96;
    float speed_run_ = 192;
    float mouse_sens_ = 512;
    bool mouse_inv_ = false;
    int frame_latch = -1;
    float frame_dt = 0;
    float pan_ = 0;
    float tilt_ = 0;
    ozmsdk_vec3_c motion{0, 0, 0};  // key thrust; after update, the frame's displacement
    ozmsdk_vec3_c velocity{0, 0, 0};
    bool keys_down = false;

private:
    void latch(ozmsdk_engine_c* engine);
};
