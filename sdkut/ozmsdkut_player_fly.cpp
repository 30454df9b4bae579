/*
 * Free flight steered once per engine frame. The first process_mouse or process_keyboard of a
 * frame latches its time and the camera's angles and clears the key thrust. Mouse deltas then turn
 * pan_ and tilt_, and held keys add motion along the view and screen-right axes. update turns
 * motion into a velocity and a displacement of pos_, then places the camera at the eye.
 */
#include "ozmsdkut_player_fly.h"

#include <cmath>
#include <numbers>

namespace {

// DirectInput scan codes of the movement keys.
constexpr int key_w = 17, key_s = 31, key_a = 30, key_d = 32;
constexpr double speed_epsilon = 1e-6;

}  // namespace

// Qualified, so only the camera's own update runs, not thrust and sync.
ozmsdkut_player_fly_c::ozmsdkut_player_fly_c() { ozmsdk_camera_c::update(); }

void ozmsdkut_player_fly_c::latch(ozmsdk_engine_c* engine) {
    const int frame = engine->frame_cnt();
    // Later calls within the same frame return here, so process_mouse and process_keyboard add to
    // one frame's state.
    if (frame == frame_latch) return;
    frame_latch = frame;
    frame_dt = engine->frame_time();
    motion = ozmsdk_vec3_c(0, 0, 0);
    // Angles set on the camera from outside are taken over here.
    pan_ = get_pan();
    tilt_ = get_tilt();
    keys_down = false;
}

void ozmsdkut_player_fly_c::process_mouse(ozmsdk_engine_c* engine) {
    const int dx = engine->mouse_delta_x();
    // Without inversion, a mouse move up (dy -3) raises the tilt by 3 pi / 512.
    const int dy = mouse_inv_ ? engine->mouse_delta_y() : -engine->mouse_delta_y();
    latch(engine);
    const float pi = std::numbers::pi_v<float>;
    // With 512 counts per pi, dx 4 lowers pan by 4 pi / 512, which is a clockwise turn.
    if (dx != 0) pan_ -= float(dx) * pi / mouse_sens_;
    if (dy != 0) tilt_ += float(dy) * pi / mouse_sens_;
    fix_angles(pan_, tilt_);
}

void ozmsdkut_player_fly_c::process_keyboard(ozmsdk_engine_c* engine) {
    latch(engine);
    ozmsdk_vec3_c fwd, strf;
    get_vectors(fwd, strf);
    const struct {
        int code;
        const ozmsdk_vec3_c& axis;
        float sign;
    } keys[] = {{key_w, fwd, 1}, {key_s, fwd, -1}, {key_a, strf, -1}, {key_d, strf, 1}};
    for (const auto& key : keys) {
        if (!engine->is_pressed_key(key.code)) continue;
        motion += key.axis * key.sign;
        keys_down = true;
    }
    // W with Shift gives 192 along the view, which is 3.84 a frame at dt 0.02.
    motion *= engine->is_pressed_shift() ? speed_run_ : speed_walk_;
}

void ozmsdkut_player_fly_c::thrust(const ozmsdk_vec3_c* extra) {
    if (keys_down) {
        velocity = motion;
    } else {
        const double s = velocity.length();
        if (s > speed_epsilon) {
            // Friction takes friction_ times dt off the speed and keeps the direction. From 192 at
            // dt 0.02 that is 15.36 a frame: 7.68 is left after 12 frames, and the 13th frame
            // stops the player at 0.
            const double s2 = s - double(friction_) * frame_dt;
            velocity = s2 > speed_epsilon ? velocity * float(s2 / s) : ozmsdk_vec3_c(0, 0, 0);
        } else {
            velocity = ozmsdk_vec3_c(0, 0, 0);
        }
        motion = velocity;
    }
    if (extra) motion += *extra;
    motion *= frame_dt;
    pos_ += motion;
}

void ozmsdkut_player_fly_c::sync() {
    ozmsdk_vec3_c eye = pos_;
    // With the defaults the eye is raised 65.536 - 35.84 = 29.696 above the body.
    if (col_det_) eye.z += height_ - ellipsoid_.z;
    set_position(eye);
    set_pan(pan_);
    set_tilt(tilt_);
    ozmsdk_camera_c::update();
}

void ozmsdkut_player_fly_c::update() {
    thrust(nullptr);
    sync();
}

void ozmsdkut_player_fly_c::respawn(ozmsdk_scene_c* scene, int i) {
    ozmsdkut_player_c::respawn(scene, i);
    get_pos(pos_);
}
