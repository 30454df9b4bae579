#include "ozmsdkut_player_ve.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The heading of a direction in (-pi/2, 3 pi/2], as the camera's own aiming
// along a direction measures it.
float heading(const ozmsdk_vec3_c& d) {
    float pan = std::atan2(d.y, d.x);
    if (pan <= -pi / 2) pan += 2 * pi;
    return pan;
}

}  // namespace

ozmsdkut_player_ve_c::ozmsdkut_player_ve_c() {
    set_from_dir(ozmsdk_vec3_c(1, 0, 0));
    pan_ = get_pan();
    tilt_ = get_tilt();
}

void ozmsdkut_player_ve_c::init(const ozmsdk_vec3_c& position, const ozmsdk_vec3_c& direction, float target_distance,
                                float hfov) {
    mode_ = TRACK_FREE;
    set_from_dir(direction);
    pan_ = get_pan();
    tilt_ = get_tilt();
    pos_ = position;
    target_ = target_distance;
    hfov_ = hfov;
    orbit_center = ozmsdk_vec3_c(0, 0, 0);
    orbit_spot = ozmsdk_vec2_c(0, 0);
}

void ozmsdkut_player_ve_c::respawn(ozmsdk_scene_c* scene, int i) {
    ozmsdkut_player_c::respawn(scene, i);
    get_pos(pos_);
    pan_ = get_pan();
    tilt_ = get_tilt();
    hfov_ = get_hfov();
}

void ozmsdkut_player_ve_c::update() {
    set_position(pos_);
    set_hfov(hfov_);
    if (mode_ == TRACK_ORBIT) {
        // Searches the angles that keep the centre on its spot.
        set_from_spot(orbit_center, orbit_spot, 1, 1);
        return;
    }
    set_pan(pan_);
    set_tilt(tilt_);
    ozmsdk_camera_c::update();
}

void ozmsdkut_player_ve_c::orbit_fix() {
    orbit_dist = (pos_ - orbit_center).length();
    // The spot is left as it was while the centre is behind the camera;
    // outside the view it is written all the same, so the result does not
    // matter here.
    project(orbit_center, orbit_spot, 1, 1);
    const ozmsdk_vec3_c d = (orbit_center - pos_).unit();
    pan_ = heading(d);
    tilt_ = std::asin(d.z);
}

void ozmsdkut_player_ve_c::follow_orbit() {
    if (mode_ != TRACK_ORBIT) return;
    set_position(pos_);
    ozmsdk_camera_c::update();
    orbit_fix();
}

void ozmsdkut_player_ve_c::toggle_mode() {
    if (mode_ == TRACK_ORBIT) {
        // Free mode continues from the view the orbit left.
        mode_ = TRACK_FREE;
        pan_ = get_pan();
        tilt_ = get_tilt();
        return;
    }
    mode_ = TRACK_ORBIT;
    orbit_fix();
}

void ozmsdkut_player_ve_c::set_orbit_center(const ozmsdk_vec3_c* c) {
    orbit_center = *c;
    if (mode_ == TRACK_ORBIT) orbit_fix();
}

void ozmsdkut_player_ve_c::aim(const ozmsdk_vec3_c&, const ozmsdk_vec3_c& d, float pan0, float tilt0) {
    pan_ = pan0 - d.x;
    tilt_ = tilt0 - d.y;
}

void ozmsdkut_player_ve_c::orbit(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d, float pan0, float tilt0) {
    aim(start, d, pan0, tilt0);
    const float ct = std::cos(tilt_);
    const ozmsdk_vec3_c toward(std::cos(pan_) * ct, std::sin(pan_) * ct, std::sin(tilt_));
    pos_ = orbit_center - toward * orbit_dist;
}

void ozmsdkut_player_ve_c::pan(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d) {
    ozmsdk_vec3_c strf, lift;
    get_strf(strf);
    get_lift(lift);
    pos_ = start - strf * d.x + lift * d.y;
    follow_orbit();
}

void ozmsdkut_player_ve_c::dolly(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d) {
    ozmsdk_vec3_c fwd;
    get_wfwd(fwd);
    pos_ = start + fwd * d.z;
    follow_orbit();
}

void ozmsdkut_player_ve_c::dolly(float start_distance, const ozmsdk_vec3_c& d) {
    target_ = start_distance - d.z;
    if (target_ < 0) target_ = 0;
}

void ozmsdkut_player_ve_c::step(const ozmsdk_vec3_c& d) {
    ozmsdk_vec3_c fwd, strf, lift;
    get_wfwd(fwd);
    get_strf(strf);
    get_lift(lift);
    pos_ += fwd * d.z + strf * d.x - lift * d.y;
}
